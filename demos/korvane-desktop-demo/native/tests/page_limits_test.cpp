#include "shell/page_limits.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::shell {
namespace {

std::vector<WebKitContextMenuAction> actions(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> result;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    result.push_back(
        webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(item->data)));
  }
  return result;
}

WebKitContextMenu* menu_of(const std::vector<WebKitContextMenuAction>& items) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (WebKitContextMenuAction action : items) {
    webkit_context_menu_append(menu, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(action));
  }
  return menu;
}

TEST(TrimContextMenu, DropsLinkDownloadAndInspectItemsAndKeepsEditing) {
  // The menu of a link in selected text, as the view builds it.
  WebKitContextMenu* menu = menu_of({
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
  });
  EXPECT_TRUE(trim_context_menu(menu));
  EXPECT_EQ(actions(menu),
            (std::vector{WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                         WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));
  g_object_unref(menu);

  // A plain link's menu: nothing but a separator is left, so none is shown.
  menu = menu_of({WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
                  WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK});
  EXPECT_FALSE(trim_context_menu(menu));
  g_object_unref(menu);
}

}  // namespace
}  // namespace korvane::shell
