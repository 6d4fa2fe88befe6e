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
  // SHORTCUT_UNAVAILABLE).
  std::optional<std::string> add(const std::string& accelerator);
  // Succeeds also when the combination is not registered (or not valid).
  void remove(const std::string& accelerator);

 private:
  static void on_key(const char* keystring, void* self);

  Pressed pressed_;
  std::map<std::string, std::string> bound_;  // GTK keystring -> the page's text
};

}  // namespace korvane::shell
