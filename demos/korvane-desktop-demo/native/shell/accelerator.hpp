#pragma once

#include <string>
#include <string_view>

namespace korvane::shell {

// An accelerator text such as "CmdOrCtrl+Shift+Space" in GTK's own form
// ("<Control><Shift>space"), or the text that says why it cannot be one.
struct ParsedAccelerator {
  std::string gtk;
  std::string error;

  bool ok() const { return error.empty(); }
};

// Modifiers and one key joined by "+", names compared without regard to case.
// Modifiers: CmdOrCtrl, CommandOrControl, Ctrl, Control (Control); Cmd,
// Command, Super, Meta (Super); Alt, Option; Shift. Keys: letters, digits,
// F1..F24, Space, Enter, Tab, the arrows and the usual named keys.
ParsedAccelerator parse_accelerator(std::string_view text);

}  // namespace korvane::shell
