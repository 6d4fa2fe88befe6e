#pragma once

// What the web view offers on its own, beside the bridge, trimmed to what the
// page needs: its context menu and its downloads.

#include <webkit2/webkit2.h>

namespace korvane::shell {

// Leaves in `menu` only the editing items of a text field (cut, copy, paste,
// delete, select all) when it is the menu of one (`editable`), and nothing
// otherwise. Whatever else the view offers either leaves the page (back,
// forward, reload, opening or saving a link or an image: past the navigation
// policy, or starting the page over) or is no use to it. Gives whether
// anything is left to show.
bool trim_context_menu(WebKitContextMenu* menu, bool editable);

// Trims every context menu of `view` as above before it shows; a menu left
// empty is not shown.
void trim_context_menus(WebKitWebView* view);

// Cancels every download of `context` as it starts: the page saves nothing,
// and a link the user saves must not write into the home folder.
void refuse_downloads(WebKitWebContext* context);

}  // namespace korvane::shell
