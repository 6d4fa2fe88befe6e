/*
 * Implements the out-of-line half of the state registry and the argument and reply helpers that
 * invoke handlers use. The registry's insert and require stop the process through fatal on a
 * duplicate or missing type, so the manage and get templates never hand back an ambiguous or null
 * value. Argument readers look a member up only when the arguments are an object, and replies go
 * to the invocation's own window with its two call ids.
 */
#include "shell/core/invoke.hpp"

#include <fmt/format.h>

#include "fatal.hpp"

namespace korvane::shell {

void StateRegistry::insert(std::type_index type, std::shared_ptr<void> value) {
  // emplace leaves the map unchanged when the type is already present and reports false, so the
  // first registration is the one that stays.
  if (!values_.emplace(type, std::move(value)).second) {
    fatal(fmt::format("state for type {} is already managed", type.name()));
  }
}

void* StateRegistry::require(std::type_index type) const {
  auto found = values_.find(type);
  if (found == values_.end()) fatal(fmt::format("state for type {} is not managed", type.name()));
  // The pointer is untyped here; get casts it back to T, which matches because insert was keyed by
  // typeid(T).
  return found->second.get();
}

std::string shell_missing_key_text(std::string_view cmd, std::string_view key) {
  return fmt::format("command {} missing required key {}", cmd, key);
}

std::string shell_invalid_args_text(std::string_view key, std::string_view cmd,
                                    std::string_view inner) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, cmd, inner);
}

const nlohmann::json* shell_command_arg(const Invocation& invocation, std::string_view key) {
  const nlohmann::json& args = invocation.args;
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

ArgResult<std::string> shell_command_arg_string(const Invocation& invocation,
                                                std::string_view key) {
  const nlohmann::json* value = shell_command_arg(invocation, key);
  if (value == nullptr) {
    // For cmd "scan" and a missing key "path", the text is "invalid args `path` for command
    // `scan`: command scan missing required key path".
    return {std::nullopt, shell_invalid_args_text(key, invocation.cmd,
                                                  shell_missing_key_text(invocation.cmd, key))};
  }
  try {
    // get<std::string> throws for any non-string value, null included, and the catch below turns
    // that into the rejection text.
    return {value->get<std::string>(), {}};
  } catch (const nlohmann::json::exception& e) {
    return {std::nullopt, shell_invalid_args_text(key, invocation.cmd, e.what())};
  }
}

ShellWindow& shell_command_arg_window(const Invocation& invocation) {
  return *invocation.window;
}

void shell_reply(ShellWindow& window, bool ok, const nlohmann::json& value, std::uint64_t callback,
                 std::uint64_t error) {
  window.reply(callback, error, ok, value);
}

void shell_reply(const Invocation& invocation, bool ok, const nlohmann::json& value) {
  shell_reply(*invocation.window, ok, value, invocation.callback, invocation.error);
}

}  // namespace korvane::shell
