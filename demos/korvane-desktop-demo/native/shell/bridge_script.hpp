#pragma once

#include <string>
#include <string_view>

namespace korvane::shell {

// The name of the script message handler the bridge posts to.
inline constexpr std::string_view BRIDGE_HANDLER = "korvane";

// The script injected into the page of the window `label` before the page's
// own scripts run. It defines window.__KORVANE__ and nothing else.
std::string bridge_script(std::string_view label);

}  // namespace korvane::shell
