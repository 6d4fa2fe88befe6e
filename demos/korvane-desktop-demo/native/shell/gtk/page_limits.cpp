#include "shell/gtk/page_limits.hpp"

#include <spdlog/spdlog.h>

#include <vector>

namespace korvane::shell {
namespace {

// The editing items of a text field. Everything else the view offers (going
// back, forward or reloading, which starts the page over; opening or saving a
// link or an image; the inspector; input methods) has no place in the app.
bool editing(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  spdlog::warn("refused a download of {}", uri == nullptr ? "an unknown address" : uri);
  webkit_download_cancel(download);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer) {
  const bool editable = hit != nullptr && webkit_hit_test_result_context_is_editable(hit);
  return trim_context_menu(menu, editable) ? FALSE : TRUE;  // TRUE: show no menu
}

}  // namespace

void trim_context_menus(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

bool trim_context_menu(WebKitContextMenu* menu, bool editable) {
  if (!editable) {
    webkit_context_menu_remove_all(menu);
    return false;
  }
  // Keeps the editing items and the separators between them: none at either
  // end, never two in a row.
  std::vector<WebKitContextMenuItem*> drop;
  WebKitContextMenuItem* separator = nullptr;  // the last one kept, while no item follows it
  bool any = false;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    if (webkit_context_menu_item_is_separator(entry)) {
      if (!any || separator != nullptr) {
        drop.push_back(entry);
      } else {
        separator = entry;
      }
    } else if (editing(webkit_context_menu_item_get_stock_action(entry))) {
      any = true;
      separator = nullptr;
    } else {
      drop.push_back(entry);
    }
  }
  if (separator != nullptr) drop.push_back(separator);
  for (WebKitContextMenuItem* entry : drop) webkit_context_menu_remove(menu, entry);
  return any;
}

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace korvane::shell
