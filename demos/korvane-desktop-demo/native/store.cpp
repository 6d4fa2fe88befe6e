#include "store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "shell/core/app_context.hpp"
#include "shell/core/json_read.hpp"

namespace korvane {
namespace {

std::string os_error_text(int error) {
  return std::system_category().message(error);
}

// The file's name as a quoted string, as the store's messages show it.
std::string quoted_name(std::string_view name) {
  return nlohmann::json(name).dump();
}

// A settings file is a few dozen bytes; anything this large is not one.
constexpr std::size_t MAX_FILE_SIZE = std::size_t{1} << 20;

// The whole content of the regular file `path`, or the text for the failure:
// the operating system's, or why the file is not one to read. A FIFO or a
// device at the path would block start-up or never end, so the file is opened
// without blocking and read only when it is a regular file of sane size.
bool read_file(const std::filesystem::path& path, std::string& out, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = os_error_text(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = os_error_text(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > MAX_FILE_SIZE) {
    error = fmt::format("larger than {} bytes", MAX_FILE_SIZE);
  }
  char buffer[65536];
  while (error.empty()) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = os_error_text(errno);
    } else if (n == 0) {
      break;
    } else if (out.size() + static_cast<std::size_t>(n) > MAX_FILE_SIZE) {
      error = fmt::format("larger than {} bytes", MAX_FILE_SIZE);  // grew while read
    } else {
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return error.empty();
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

const std::string* string_member(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() || !found->is_string() ? nullptr
                                                    : found->get_ptr<const std::string*>();
}

// Why `values` cannot stand in for the defaults: a member that has a default
// but holds a value of another kind ("" when every one fits). The program
// relies on the kind of each value it declares (the hotkey is a text), so a
// file with a number there is as broken as one that is not JSON. Null reads
// as an absent member, which is allowed; a member without a default, or one
// whose default is null, may hold anything.
std::string wrong_kind(const nlohmann::json& defaults, const nlohmann::json& values) {
  for (const auto& [key, fallback] : defaults.items()) {
    auto found = values.find(key);
    if (found == values.end() || found->is_null() || fallback.is_null()) continue;
    const bool fits = fallback.is_number() ? found->is_number() : found->type() == fallback.type();
    if (!fits) {
      return fmt::format("the value of {} must be {}, but is {}", quoted_name(key),
                         fallback.type_name(), found->type_name());
    }
  }
  return {};
}

}  // namespace

StoreBuilder store_builder_new(std::string path) {
  return {std::move(path)};
}

StoreBuilder& store_builder_default(StoreBuilder& builder, std::string key, nlohmann::json value) {
  builder.defaults[std::move(key)] = std::move(value);
  return builder;
}

Store store_builder_build(StoreBuilder builder) {
  nlohmann::json values = builder.defaults;
  return {std::move(builder.path), std::move(builder.defaults), std::move(values)};
}

std::optional<std::filesystem::path> roaming_data_dir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] == '\0') return std::nullopt;
  return std::filesystem::path(home) / ".config";
}

StorePlugin::StorePlugin(std::vector<Store> stores) : stores_(std::move(stores)) {}

std::unique_ptr<StorePlugin> store_plugin_build(std::vector<Store> stores) {
  return std::make_unique<StorePlugin>(std::move(stores));
}

void StorePlugin::setup(const AppContext& context) {
  std::optional<std::filesystem::path> root = roaming_data_dir();
  load(root ? std::optional(*root / context.identifier) : std::nullopt);
}

void StorePlugin::load(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
  for (Store& store : stores_) {
    std::string text, error;
    if (!folder_) {
      error = "the application data folder is unknown";
    } else if (read_file(*folder_ / store.path, text, error)) {
      // Read with a depth limit: a file nested too deep to copy or save is
      // as broken as one that is not JSON.
      shell::JsonRead read = shell::read_json(text);
      if (read && read.value.is_object()) {
        read.error = wrong_kind(store.defaults, read.value);
        if (read.error.empty()) {
          store.values = std::move(read.value);
          continue;
        }
      } else if (read) {
        // The reader's own text for a value of the wrong kind.
        try {
          read.value.get<nlohmann::json::object_t>();
        } catch (const nlohmann::json::exception& e) {
          read.error = e.what();
        }
      }
      error = "Failed to deserialize store. " + read.error;
    }
    spdlog::warn("Failed to load store {} from disk: {}. Falling back to default values.",
                 quoted_name(store.path), error);
  }
}

Store* StorePlugin::find(std::string_view file) {
  for (Store& store : stores_) {
    if (store.path == file) return &store;
  }
  return nullptr;
}

shell::PluginReply StorePlugin::get(std::string_view file, std::string_view key) {
  std::lock_guard lock(mutex_);
  Store* store = find(file);
  if (store == nullptr)
    return shell::PluginReply::failure(fmt::format("Store {} not found", quoted_name(file)));
  auto found = store->values.find(key);
  return shell::PluginReply::success(found == store->values.end() ? nlohmann::json() : *found);
}

shell::PluginReply StorePlugin::set(std::string_view file, std::string key, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  Store* store = find(file);
  if (store == nullptr)
    return shell::PluginReply::failure(fmt::format("Store {} not found", quoted_name(file)));
  store->values[std::move(key)] = std::move(value);
  return shell::PluginReply::success(nullptr);
}

shell::PluginReply StorePlugin::save(std::string_view file) {
  std::lock_guard lock(mutex_);
  Store* store = find(file);
  if (store == nullptr)
    return shell::PluginReply::failure(fmt::format("Store {} not found", quoted_name(file)));
  if (std::optional<std::string> error = save_locked(*store)) {
    return shell::PluginReply::failure(std::move(*error));
  }
  return shell::PluginReply::success(nullptr);
}

std::optional<std::string> StorePlugin::save_locked(const Store& store) {
  if (!folder_) return "the application data folder is unknown";
  std::error_code ec;
  std::filesystem::create_directories(*folder_, ec);
  if (ec) return fmt::format("cannot create {}: {}", folder_->string(), ec.message());
  const std::filesystem::path target = *folder_ / store.path;
  std::string temp = (*folder_ / ("." + store.path + ".XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fmt::format("cannot write {}: {}", target.string(), os_error_text(errno));
  // The values came from the JSON reader or the page's JSON, so they are valid
  // UTF-8 and dump() does not throw.
  const std::string text = store.values.dump();
  bool written = write_all(fd, text) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temp.c_str(), target.c_str()) == 0) return std::nullopt;
  if (written) error = errno;
  ::unlink(temp.c_str());
  return fmt::format("cannot write {}: {}", target.string(), os_error_text(error));
}

shell::PluginReply StorePlugin::handle(std::string_view command, const nlohmann::json& args,
                                       shell::ShellWindow& window) {
  // Nothing the page sends may end the program: a request that fails (out of
  // memory, say) is refused with the failure's text.
  try {
    return handle_request(command, args, window);
  } catch (const std::exception& e) {
    return shell::PluginReply::failure(
        fmt::format("store command {} failed: {}", command, e.what()));
  }
}

shell::PluginReply StorePlugin::handle_request(std::string_view command, const nlohmann::json& args,
                                               shell::ShellWindow& window) {
  const std::string* file = string_member(args, "path");
  if (file == nullptr) return shell::PluginReply::failure("the store request names no file");
  if (command == "save") return save(*file);
  const std::string* key = string_member(args, "key");
  if (key == nullptr) return shell::PluginReply::failure("the store request names no key");
  if (command == "get") return get(*file, *key);
  if (command == "set") {
    nlohmann::json value = args.contains("value") ? args["value"] : nlohmann::json();
    shell::PluginReply reply = set(*file, *key, value);
    if (reply.ok) {
      window.emit("store://change", {{"path", *file}, {"key", *key}, {"value", value}});
    }
    return reply;
  }
  return shell::PluginReply::failure(fmt::format("store command {} not found", command));
}

void StorePlugin::on_exit() {
  std::lock_guard lock(mutex_);
  for (const Store& store : stores_) {
    if (std::optional<std::string> error = save_locked(store)) {
      std::fprintf(stderr, "failed to save store %s with error %s\n",
                   quoted_name(store.path).c_str(), error->c_str());
    }
  }
}

}  // namespace korvane
