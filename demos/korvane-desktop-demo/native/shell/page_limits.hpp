#pragma once

// What the web view offers on its own, beside the bridge, trimmed to what the
// page needs: its context menu and its downloads.

#include <webkit2/webkit2.h>

namespace korvane::shell {

// Removes from `menu` every item that opens, saves or copies a link, an image,
// a frame or a medium, and the inspector: those load or save addresses past
// the navigation policy. Editing items (copy, paste, select all...) stay.
// Gives whether anything is left to show.
bool trim_context_menu(WebKitContextMenu* menu);

// Trims every context menu of `view` as above before it shows.
void trim_context_menus(WebKitWebView* view);

// Cancels every download of `context` as it starts: the page saves nothing,
// and a link the user saves must not write into the home folder.
void refuse_downloads(WebKitWebContext* context);

}  // namespace korvane::shell
