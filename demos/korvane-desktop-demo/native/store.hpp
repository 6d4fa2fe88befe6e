#pragma once

// The settings store: a plug-in of the window shell that keeps small JSON
// files of key/value pairs in the application's data folder.

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/plugin.hpp"

namespace korvane {

// The declaration of one store: its file name and default values.
struct StoreBuilder {
  std::string path;
  nlohmann::json defaults = nlohmann::json::object();
};

// One store: its file name, the declared defaults, and the current values
// that get, set and save work on (a JSON object).
struct Store {
  std::string path;
  nlohmann::json defaults;
  nlohmann::json values;
};

StoreBuilder store_builder_new(std::string path);
// Adds a default; it is also a current value from the start.
StoreBuilder& store_builder_default(StoreBuilder& builder, std::string key, nlohmann::json value);
Store store_builder_build(StoreBuilder builder);

// The user's roaming application-data folder: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config; nothing when neither can be determined.
std::optional<std::filesystem::path> roaming_data_dir();

// The store plug-in, registered as "store", over a closed collection of
// stores: a request for any other file is refused.
class StorePlugin : public shell::Plugin {
 public:
  explicit StorePlugin(std::vector<Store> stores);

  std::string_view name() const override { return "store"; }
  // Reads every store from roaming_data_dir()/identifier.
  void setup(const AppContext& context) override;
  // Page commands "get" {path, key}, "set" {path, key, value}, "save" {path}.
  shell::PluginReply handle(std::string_view command, const nlohmann::json& args,
                            shell::ShellWindow& window) override;
  // Saves every store; a failure goes to standard error.
  void on_exit() override;

  // Reads every store from `folder` (nothing when the folder is unknown). A
  // good file replaces the current values entirely; a bad one is logged and
  // leaves the defaults. Bad is also a file that is not a regular one, one
  // over 1 MiB, JSON nested deeper than shell::JSON_MAX_DEPTH, and one whose
  // member for a declared default holds a value of another kind.
  void load(std::optional<std::filesystem::path> folder);

  shell::PluginReply get(std::string_view file, std::string_view key);
  shell::PluginReply set(std::string_view file, std::string key, nlohmann::json value);
  // Writes the current values as compact JSON to a temporary file beside the
  // store's file and renames it over the file, so a failed save leaves the old
  // file whole. Creates the folders first.
  shell::PluginReply save(std::string_view file);

 private:
  shell::PluginReply handle_request(std::string_view command, const nlohmann::json& args,
                                    shell::ShellWindow& window);
  Store* find(std::string_view file);
  std::optional<std::string> save_locked(const Store& store);

  std::mutex mutex_;  // get, set and save act one at a time
  std::vector<Store> stores_;
  std::optional<std::filesystem::path> folder_;
};

std::unique_ptr<StorePlugin> store_plugin_build(std::vector<Store> stores);

}  // namespace korvane
