// The desktop program: sets everything up, then hands the main thread to the
// window shell, whose event loop runs until the tray's "Quit" ends the process.

#include <fmt/format.h>

#include <optional>
#include <utility>
#include <vector>

#include "app_context.hpp"
#include "dispatch.hpp"
#include "fatal.hpp"
#include "logging/logging.hpp"
#include "print.hpp"
#include "shell/builder.hpp"
#include "state.hpp"
#include "store.hpp"
#include "tray.hpp"

int main() {
  using namespace korvane;

  // The logger comes first so that the shell's and the store's messages,
  // such as the store's load warning, are written.
  if (std::optional<LoggerError> error = setup_logger(std::nullopt)) {
    fatal(fmt::format("failed to set up the logger: {}", error->message));
  }

  print_stdout("Hello, world!");

  shell::TrayMenu tray_menu = shell::shell_tray_menu_new();
  shell::shell_tray_menu_add_item(tray_menu, shell::shell_menu_item_new("quit", "Quit"));

  StoreBuilder store_builder = store_builder_new("korvane-demo-settings.json");
  store_builder_default(store_builder, "mainHotkey", "CmdOrCtrl+Shift+Space");
  Store store = store_builder_build(std::move(store_builder));

  AppContext context = app_context();

  shell::Builder builder = shell::shell_builder_new();
  shell::shell_manage_state<DbStateContainer>(builder);
  shell::shell_manage_state<SettingsStateContainer>(builder);
  shell::shell_set_invoke_handler(builder, handle_invoke);
  shell::shell_set_system_tray(builder, shell::shell_tray_new(std::move(tray_menu)));
  shell::shell_on_tray_event(builder, handle_tray_event);

  std::vector<Store> stores;
  stores.push_back(std::move(store));
  shell::shell_add_plugin(builder, store_plugin_build(std::move(stores)));

  if (std::optional<std::string> error = shell::shell_run(std::move(builder), context)) {
    fatal(fmt::format("error while running the application: {}", *error));
  }
  return 0;
}
