#pragma once

#include "shell/core/builder.hpp"

namespace korvane {

// Everything start-up declares before it hands the main thread to the window
// shell: the managed state, the invoke handler, the tray with its menu and
// listener, and the settings store.
shell::Builder desktop_builder();

}  // namespace korvane
