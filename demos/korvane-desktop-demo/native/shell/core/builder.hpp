#pragma once

// What start-up declares before it hands the thread to the window shell. The
// declarations are plain data; shell_run (in the GTK half) turns them into
// the running application.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shell/core/app_context.hpp"
#include "shell/core/app_handle.hpp"
#include "shell/core/hooks.hpp"
#include "shell/core/invoke.hpp"
#include "shell/core/plugin.hpp"

namespace korvane::shell {

struct MenuItem {
  std::string id;
  std::string caption;
};

struct TrayMenu {
  std::vector<MenuItem> items;
};

// A tray holding a menu; its image is the application context's tray image.
struct TrayDescription {
  TrayMenu menu;
};

// Tray events, in this order: a menu item chosen (its id), then left, right
// and double click on the icon with the click position and the icon's size.
struct TrayMenuItemClick {
  std::string id;
};
struct TrayClickPlace {
  double x = 0, y = 0, width = 0, height = 0;
};
struct TrayLeftClick : TrayClickPlace {};
struct TrayRightClick : TrayClickPlace {};
struct TrayDoubleClick : TrayClickPlace {};
using TrayEvent = std::variant<TrayMenuItemClick, TrayLeftClick, TrayRightClick, TrayDoubleClick>;

// Called on the main thread for every tray event.
using TrayEventHandler = void (*)(AppHandle& app, const TrayEvent& event);

// Rejects every invocation with "command {} not found": what the page gets
// until an invoke handler is set.
void default_invoke_handler(Invocation& invocation);

struct Builder {
  StateRegistry state;
  InvokeHandler invoke_handler = default_invoke_handler;
  std::optional<TrayDescription> tray;
  std::vector<TrayEventHandler> tray_listeners;
  std::vector<std::unique_ptr<Plugin>> plugins;
  // Set by measuring tools only (see hooks.hpp).
  std::shared_ptr<const ShellHooks> hooks;
};

MenuItem shell_menu_item_new(std::string id, std::string caption);
TrayMenu shell_tray_menu_new();
void shell_tray_menu_add_item(TrayMenu& menu, MenuItem item);
TrayDescription shell_tray_new(TrayMenu menu);

Builder shell_builder_new();

// Registers one managed value of type T, built in place from `args`; a second
// value of one type stops the process.
template <typename T, typename... Args>
T& shell_manage_state(Builder& builder, Args&&... args) {
  return builder.state.manage<T>(std::forward<Args>(args)...);
}

void shell_set_invoke_handler(Builder& builder, InvokeHandler handler);
// Replaces whatever tray the builder held.
void shell_set_system_tray(Builder& builder, TrayDescription tray);
void shell_on_tray_event(Builder& builder, TrayEventHandler handler);
void shell_add_plugin(Builder& builder, std::unique_ptr<Plugin> plugin);

// Builds the application from `context` and runs the event loop on this
// thread. Gives the error's description when the application cannot be built
// or run, and nothing when the loop ends normally (the last window closed).
std::optional<std::string> shell_run(Builder builder, const AppContext& context);

}  // namespace korvane::shell
