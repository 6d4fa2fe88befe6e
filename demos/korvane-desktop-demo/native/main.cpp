// The desktop program: sets everything up, then hands the main thread to the
// window shell, whose event loop runs until the tray's "Quit" ends the process.

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "app_context.hpp"
#include "desktop_app.hpp"
#include "fatal.hpp"
#include "logging/logging.hpp"
#include "print.hpp"

int main() {
  using namespace korvane;

  // The logger comes first so that the shell's and the store's messages,
  // such as the store's load warning, are written.
  if (std::optional<LoggerError> error = setup_logger(std::nullopt)) {
    fatal(fmt::format("failed to set up the logger: {}", error->message));
  }

  print_stdout("Hello, world!");

  shell::Builder builder = desktop_builder();
  AppContext context = app_context();
  if (std::optional<std::string> error = shell::shell_run(std::move(builder), context)) {
    fatal(fmt::format("error while running the application: {}", *error));
  }
  return 0;
}
