/*
 * Tests trim_context_menu, which prunes a WebKit context menu in place and returns whether it is
 * still shown. Outside a text field it empties every menu and returns false. In a text field it
 * keeps only cut, copy, paste, delete and select-all, drops separators that would lead, trail or
 * stand next to another, and returns false with an empty menu when no editing item is left. The
 * helpers build a menu from a list of actions, with NO_ACTION meaning a separator, and read the
 * actions back.
 */
#include "shell/gtk/page_limits.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace korvane::shell {
namespace {

// Separators read back as NO_ACTION, which is why expected lists can hold SEPARATOR.
std::vector<WebKitContextMenuAction> actions(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> result;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    result.push_back(
        webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(item->data)));
  }
  return result;
}

// The caller owns the new menu and unrefs it.
WebKitContextMenu* menu_of(const std::vector<WebKitContextMenuAction>& items) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (WebKitContextMenuAction action : items) {
    webkit_context_menu_append(menu, action == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(action));
  }
  return menu;
}

constexpr WebKitContextMenuAction SEPARATOR = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

TEST(TrimContextMenu, ShowsNothingOutsideATextField) {
  // The menus of the page's background (its navigation), of selected text and
  // of a link in selected text, as the view builds them.
  const std::vector<std::vector<WebKitContextMenuAction>> menus = {
      {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
       WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
       WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
       WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, SEPARATOR,
       WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
  };
  for (const auto& items : menus) {
    WebKitContextMenu* menu = menu_of(items);
    // Each of these menus ends empty and hidden, not merely with fewer items.
    EXPECT_FALSE(trim_context_menu(menu, false));
    EXPECT_EQ(webkit_context_menu_get_n_items(menu), 0u);
    g_object_unref(menu);
  }
}

TEST(TrimContextMenu, KeepsOnlyTheEditingItemsOfATextField) {
  struct Case {
    std::vector<WebKitContextMenuAction> built;  // as the view builds it
    std::vector<WebKitContextMenuAction> shown;
  };
  const Case cases[] = {
      // A search field's menu: the trailing separators go with what they set apart.
      {{WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
        SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, SEPARATOR,
        WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE, SEPARATOR,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_DELETE, SEPARATOR,
        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}},
      // Spelling guesses and navigation before the editing items, and a separator
      // that only sets two dropped items apart.
      {{WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
        SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_RELOAD, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
        SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
       {WEBKIT_CONTEXT_MENU_ACTION_COPY, SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}},
  };
  for (const Case& c : cases) {
    WebKitContextMenu* menu = menu_of(c.built);
    EXPECT_TRUE(trim_context_menu(menu, true));
    EXPECT_EQ(actions(menu), c.shown);
    g_object_unref(menu);
  }
  // A text field's menu holding no editing item is not shown.
  WebKitContextMenu* menu =
      menu_of({SEPARATOR, WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, SEPARATOR});
  // Emoji is not an editing item, so removing it leaves only separators, which go too.
  EXPECT_FALSE(trim_context_menu(menu, true));
  EXPECT_EQ(webkit_context_menu_get_n_items(menu), 0u);
  g_object_unref(menu);
}

}  // namespace
}  // namespace korvane::shell
