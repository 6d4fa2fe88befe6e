#pragma once

namespace korvane::shell {

// Sends every GLib, GTK and WebKit log message of this process through the
// process-wide logger. Debug messages pass only where G_MESSAGES_DEBUG asks
// for them, as GLib's own writer does.
void route_glib_logs();

}  // namespace korvane::shell
