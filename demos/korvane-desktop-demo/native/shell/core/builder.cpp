/*
 * Fills in Builder and its tray description as plain data. Nothing here starts a window or a loop;
 * shell_run reads the result.
 */
#include "shell/core/builder.hpp"

#include <fmt/format.h>

namespace korvane::shell {

void default_invoke_handler(Invocation& invocation) {
  shell_reply(invocation, false, fmt::format("command {} not found", invocation.cmd));
}

MenuItem shell_menu_item_new(std::string id, std::string caption) {
  return {std::move(id), std::move(caption)};
}

TrayMenu shell_tray_menu_new() {
  return {};
}

void shell_tray_menu_add_item(TrayMenu& menu, MenuItem item) {
  menu.items.push_back(std::move(item));
}

TrayDescription shell_tray_new(TrayMenu menu) {
  return {std::move(menu)};
}

Builder shell_builder_new() {
  return {};
}

void shell_set_invoke_handler(Builder& builder, InvokeHandler handler) {
  // The builder holds one handler, so a later call replaces the earlier one.
  builder.invoke_handler = handler;
}

void shell_set_system_tray(Builder& builder, TrayDescription tray) {
  builder.tray = std::move(tray);
}

void shell_on_tray_event(Builder& builder, TrayEventHandler handler) {
  // Listeners are appended in the order given, and adding the same handler twice adds it twice.
  builder.tray_listeners.push_back(handler);
}

void shell_add_plugin(Builder& builder, std::unique_ptr<Plugin> plugin) {
  // The builder takes ownership of the plugin, and the caller's pointer is left empty.
  builder.plugins.push_back(std::move(plugin));
}

}  // namespace korvane::shell
