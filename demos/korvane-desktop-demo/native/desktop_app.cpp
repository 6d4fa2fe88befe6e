/*
 * Declares everything the shell is started with: a tray whose menu has one "quit" item, a settings
 * store that defaults mainHotkey, both state containers, the invoke and tray-event handlers, and
 * the store plugin.
 */
#include "desktop_app.hpp"

#include <utility>
#include <vector>

#include "dispatch.hpp"
#include "state.hpp"
#include "store.hpp"
#include "tray.hpp"

namespace korvane {

shell::Builder desktop_builder() {
  shell::TrayMenu tray_menu = shell::shell_tray_menu_new();
  shell::shell_tray_menu_add_item(tray_menu, shell::shell_menu_item_new("quit", "Quit"));

  StoreBuilder store_builder = store_builder_new("korvane-demo-settings.json");
  store_builder_default(store_builder, "mainHotkey", "CmdOrCtrl+Shift+Space");
  Store store = store_builder_build(std::move(store_builder));

  shell::Builder builder = shell::shell_builder_new();
  // The commands fetch DbStateContainer through the invocation's state, so it has to be registered
  // here.
  shell::shell_manage_state<DbStateContainer>(builder);
  shell::shell_manage_state<SettingsStateContainer>(builder);
  shell::shell_set_invoke_handler(builder, handle_invoke);
  shell::shell_set_system_tray(builder, shell::shell_tray_new(std::move(tray_menu)));
  shell::shell_on_tray_event(builder, handle_tray_event);

  std::vector<Store> stores;
  stores.push_back(std::move(store));
  shell::shell_add_plugin(builder, store_plugin_build(std::move(stores)));
  return builder;
}

}  // namespace korvane
