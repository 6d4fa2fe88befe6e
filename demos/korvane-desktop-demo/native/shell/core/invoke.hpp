#pragma once

// The display-free half of the window shell: what an invoke handler sees of an
// invocation from the page and how it answers. Nothing here touches GTK, so the
// command layer is built and tested without a display.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "window/window.hpp"

namespace korvane::shell {

// A window the page lives in. Both members may be called from any thread; the
// shell carries them out on its main thread.
class ShellWindow : public korvane::Window {
 public:
  virtual std::string label() const = 0;
  // Settles the page's pending call `callback`/`error` with a success or a failure value.
  virtual void reply(std::uint64_t callback, std::uint64_t error, bool ok,
                     const nlohmann::json& value) = 0;
};

// Process-wide values registered once per type before the run and looked up by
// type for the rest of the process. Registration happens on the main thread
// before any invocation; lookups are read-only and safe from any thread.
class StateRegistry {
 public:
  // Registers a `T` built from `args`. A second value of the same type stops
  // the process: two registrations would leave it unclear which one a lookup means.
  template <typename T, typename... Args>
  T& manage(Args&&... args) {
    auto value = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *value;
    insert(typeid(T), std::move(value));
    return ref;
  }

  // The registered `T`, or nullptr when none is.
  template <typename T>
  T* try_get() const {
    auto found = values_.find(typeid(T));
    return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

  // The registered `T`; stops the process when none is.
  template <typename T>
  T& get() const {
    return *static_cast<T*>(require(typeid(T)));
  }

 private:
  void insert(std::type_index type, std::shared_ptr<void> value);
  void* require(std::type_index type) const;

  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// One call of the page that the shell does not serve itself.
struct Invocation {
  std::string cmd;
  nlohmann::json args;  // normally an object, one member per argument key
  ShellWindow* window;  // the window the call came from; lives for the whole run
  const StateRegistry* state;
  std::uint64_t callback, error;
};

// The one invoke handler. It answers the invocation exactly once (through
// shell_reply) before it returns, or throws, unanswered, when not even its
// rejection could be made; the shell then rejects the call. The shell calls
// it on its dispatch thread, one invocation at a time, in arrival order.
using InvokeHandler = void (*)(Invocation& invocation);

// An argument read from an invocation: the value, or the full rejection text.
template <typename T>
struct ArgResult {
  std::optional<T> value;
  std::string error;

  explicit operator bool() const { return value.has_value(); }
};

// "command {cmd} missing required key {key}"
std::string shell_missing_key_text(std::string_view cmd, std::string_view key);
// "invalid args `{key}` for command `{cmd}`: {inner}"
std::string shell_invalid_args_text(std::string_view key, std::string_view cmd,
                                    std::string_view inner);

// The member `key` of the invocation's argument object, or nullptr when the
// arguments are not an object or have no such member (keys compare by bytes).
const nlohmann::json* shell_command_arg(const Invocation& invocation, std::string_view key);

// The string argument `key`. Fails with the invalid-args text whose inner text
// is the missing-key text, or the JSON reader's own text for any non-string
// value (null included).
ArgResult<std::string> shell_command_arg_string(const Invocation& invocation, std::string_view key);

// The window the invocation came from.
ShellWindow& shell_command_arg_window(const Invocation& invocation);

// Settles the page's pending call: resolves it with `value` when `ok`, else
// rejects it with `value` (a rejection is the JSON string of its text).
void shell_reply(ShellWindow& window, bool ok, const nlohmann::json& value, std::uint64_t callback,
                 std::uint64_t error);
// The same for the invocation's own window and callbacks.
void shell_reply(const Invocation& invocation, bool ok, const nlohmann::json& value);

}  // namespace korvane::shell
