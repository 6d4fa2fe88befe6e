#pragma once

// Keyboard and focus input of a top-level window, made to mean for the page
// what it means to a user.

#include <gtk/gtk.h>

#include <functional>

namespace korvane::shell {

// Key events reach `view` with the Meta modifier whenever Super is held.
// Super is the Windows key of a PC keyboard, the platform's Cmd key; WebKit
// reports it in no modifier of a key event, so without this "Cmd+Enter"
// would look like a plain Enter to the page.
void report_super_as_meta(GtkWidget* view);

// Calls `activated` (main thread) each time `window` becomes the active
// window after it was not. A keyboard grab, which the X server starts for
// every press of a global shortcut (ours or another program's), is no change:
// GTK reports its start and end as a focus-out and focus-in pair although the
// window keeps the input focus throughout.
void watch_activation(GtkWindow* window, std::function<void()> activated);

}  // namespace korvane::shell
