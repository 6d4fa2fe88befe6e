#include "tray.hpp"

#include "print.hpp"

namespace korvane {
namespace {

template <typename... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};

}  // namespace

void handle_tray_event(shell::AppHandle& app, const shell::TrayEvent& event) {
  std::visit(
      Overloaded{
          [](const shell::TrayMenuItemClick& click) {
            if (click.id == "quit") process_exit(0);
          },
          [&app](const shell::TrayLeftClick&) {
            print_stdout("system tray received a left click");
            // Each step is made whatever became of the one before; a
            // failure has nothing to tell the user.
            if (shell::AppWindow* window = app.get_window("main")) {
              window->show();
              window->unminimize();
              window->set_focus();
            }
          },
          [](const shell::TrayRightClick&) { print_stdout("system tray received a right click"); },
          [](const shell::TrayDoubleClick&) {
            print_stdout("system tray received a double click");
          },
      },
      event);
}

}  // namespace korvane
