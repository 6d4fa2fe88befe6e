#pragma once

#include <string_view>

namespace korvane::shell {

// The window operations that native handlers use. Each reports whether the
// shell could carry it out (false once the window has been closed).
class AppWindow {
 public:
  virtual ~AppWindow() = default;
  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool unminimize() = 0;
  virtual bool set_focus() = 0;
};

// The running application as handlers see it.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // The window with this label, or nullptr when there is none (any more).
  virtual AppWindow* get_window(std::string_view label) = 0;
};

}  // namespace korvane::shell
