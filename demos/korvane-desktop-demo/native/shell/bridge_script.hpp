#pragma once

#include <string>
#include <string_view>

namespace korvane::shell {

// The name of the script message handler the bridge posts to.
inline constexpr std::string_view BRIDGE_HANDLER = "korvane";

// The script injected into the top frame of the window `label` before the
// page's own scripts run. It defines window.__KORVANE__ and nothing else, and
// signs every message with `token`.
std::string bridge_script(std::string_view label, std::string_view token);

}  // namespace korvane::shell
