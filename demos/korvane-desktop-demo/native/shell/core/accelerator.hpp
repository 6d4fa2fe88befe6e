#pragma once

#include <cstddef>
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

// Every error text begins with this, so that the page can tell a text that is
// no accelerator from a combination that cannot be taken; the rest says why.
inline constexpr std::string_view INVALID_ACCELERATOR = "invalid accelerator: ";

// The longest accelerator text taken, in characters; the longest real one,
// every modifier once and a named key, is under 50.
inline constexpr std::size_t MAX_ACCELERATOR_CHARACTERS = 100;

// Modifiers and one key joined by "+", names compared without regard to case.
// Modifiers: CmdOrCtrl, CommandOrControl, Ctrl, Control (Control); Cmd,
// Command, Super, Meta (Super); Alt, Option; Shift. Keys: letters, digits,
// F1..F24, Space, Enter, Tab, the arrows and the usual named keys (the
// keypad's keys have no names here). A key that typing needs needs Ctrl, Alt
// or Super: with no modifier but Shift it is refused. Those are the keys that
// type text (a letter, a digit, space, punctuation) and those that edit text
// or move through it (Enter, Tab, BackSpace, Delete, Escape, Insert, Home,
// End, Page Up and Down, the arrows). F1..F24 and the other keys that type
// nothing are taken bare.
ParsedAccelerator parse_accelerator(std::string_view text);

}  // namespace korvane::shell
