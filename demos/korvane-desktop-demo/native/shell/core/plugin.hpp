#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/core/app_context.hpp"
#include "shell/core/invoke.hpp"

namespace korvane::shell {

// A plug-in's answer to one page request: the success value, or the failure
// value (the JSON string of the error's text).
struct PluginReply {
  bool ok;
  nlohmann::json value;

  static PluginReply success(nlohmann::json value) { return {true, std::move(value)}; }
  static PluginReply failure(std::string text) { return {false, nlohmann::json(std::move(text))}; }
};

// A plug-in of the window shell. The page reaches its commands as
// "plugin:<name>|<command>"; they run on the shell's plug-in thread, one at a
// time, so they never wait behind a long command of the invoke handler.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Called once on the main thread when the application is built, before the
  // event loop runs.
  virtual void setup(const AppContext& context) = 0;
  virtual PluginReply handle(std::string_view command, const nlohmann::json& args,
                             ShellWindow& window) = 0;
  // Called once when the shell's event loop ends normally.
  virtual void on_exit() = 0;
};

}  // namespace korvane::shell
