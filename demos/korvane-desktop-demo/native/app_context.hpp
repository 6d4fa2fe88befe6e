#pragma once

// The program's own application context: what start-up hands to the window
// shell, filled in from the files embedded at build time.

#include <span>

#include "shell/core/app_context.hpp"
#include "shell/core/embedded_file.hpp"

namespace korvane {

// The raw window (48 x 48) and tray (512 x 512) images, embedded at build time.
std::span<const EmbeddedFile> app_images();

// The embedded page: "/index.html" and its script, stylesheet and icon.
std::span<const EmbeddedFile> page_assets();

// Assembles the context. The fixed development address and version always
// parse; a failure would stop the process.
AppContext app_context();

}  // namespace korvane
