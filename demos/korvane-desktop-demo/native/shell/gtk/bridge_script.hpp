#pragma once

#include <string>
#include <string_view>

namespace korvane::shell {

// The name of the script message handler the bridge posts to.
inline constexpr std::string_view BRIDGE_HANDLER = "korvane";
// The one global the bridge defines in the page.
inline constexpr std::string_view BRIDGE_GLOBAL = "__KORVANE__";

// The script injected into the top frame of the window `label` before the
// page's own scripts run. It defines window[BRIDGE_GLOBAL] and nothing else,
// and signs every message with `token`.
std::string bridge_script(std::string_view label, std::string_view token);

// A script that calls the bridge's hidden member `member` (__emit or
// __shortcut) with `arguments`, JavaScript text; it does nothing in a page
// that has no bridge.
std::string bridge_call(std::string_view member, std::string_view arguments);

}  // namespace korvane::shell
