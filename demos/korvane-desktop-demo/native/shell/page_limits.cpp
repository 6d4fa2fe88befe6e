/*
 * Keeps the web view from offering, outside the bridge, actions that load or save addresses.
 * trim_context_menus hooks a view so each context menu passes through trim_context_menu, which
 * strips the refused stock actions and reports whether any item other than a separator is left;
 * that answer decides whether the menu shows. refuse_downloads hooks a web context so each
 * download is logged and cancelled as it starts. The handlers keep no state and take no user data.
 */
#include "shell/page_limits.hpp"

#include <spdlog/spdlog.h>

#include <vector>

namespace korvane::shell {
namespace {

// Any other action stays, including items with no refused stock action.
bool refused(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return true;
    default:
      return false;
  }
}

// The address is logged when the download has a request and URI; otherwise a placeholder is
// logged.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  spdlog::warn("refused a download of {}", uri == nullptr ? "an unknown address" : uri);
  webkit_download_cancel(download);
}

// A handled signal stops WebKit from showing the trimmed menu.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return trim_context_menu(menu) ? FALSE : TRUE;  // TRUE: show no menu
}

}  // namespace

void trim_context_menus(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

bool trim_context_menu(WebKitContextMenu* menu) {
  // Items are gathered first and removed afterwards, so the loop never walks a list it is
  // changing.
  std::vector<WebKitContextMenuItem*> drop;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    if (refused(webkit_context_menu_item_get_stock_action(entry))) drop.push_back(entry);
  }
  for (WebKitContextMenuItem* entry : drop) webkit_context_menu_remove(menu, entry);
  // Nothing but separators left: no menu to show.
  bool any = false;
  // Example: Open Link, separator, Copy Link leaves one separator, so any stays false and no menu
  // shows.
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    any = any || !webkit_context_menu_item_is_separator(entry);
  }
  return any;
}

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace korvane::shell
