#pragma once

#include "shell/core/app_handle.hpp"
#include "shell/core/builder.hpp"

namespace korvane {

// The tray's listener: "quit" ends the process with code 0; a left click brings
// the window "main" back to the front; right and double clicks only say so.
void handle_tray_event(shell::AppHandle& app, const shell::TrayEvent& event);

}  // namespace korvane
