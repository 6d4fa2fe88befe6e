#pragma once

// Global shortcuts: key combinations that reach the program wherever the
// keyboard focus is (X11, through keybinder).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::shell {

inline constexpr std::string_view SHORTCUT_UNAVAILABLE = "shortcut unavailable: ";

class Shortcuts {
 public:
  // Called on the main thread with the accelerator text as it was registered.
  using Pressed = std::function<void(const std::string& accelerator)>;

  // Needs GTK to be initialised.
  explicit Shortcuts(Pressed pressed);
  ~Shortcuts();
  Shortcuts(const Shortcuts&) = delete;
  Shortcuts& operator=(const Shortcuts&) = delete;

  // Gives the error's text for an accelerator that cannot be parsed (it
  // begins with INVALID_ACCELERATOR), or for a combination that cannot be
  // taken, registered already or held by another program (it begins with
  // SHORTCUT_UNAVAILABLE). `owner` names whoever asked (a window's page), for
  // remove_all().
  std::optional<std::string> add(const std::string& accelerator, const void* owner);
  // Succeeds also when the combination is not registered (or not valid).
  void remove(const std::string& accelerator);
  // Removes every combination that `owner` added.
  void remove_all(const void* owner);

 private:
  static void on_key(const char* keystring, void* self);

  struct Bound {
    std::string accelerator;  // the page's text
    const void* owner;
  };

  Pressed pressed_;
  std::map<std::string, Bound> bound_;  // by GTK keystring
};

}  // namespace korvane::shell
