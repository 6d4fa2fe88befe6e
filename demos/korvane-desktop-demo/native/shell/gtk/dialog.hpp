#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace korvane::shell {

struct ChooserOptions {
  std::string title;
  bool directory = true;
  std::string default_path;
};

// Shows a modal file or folder chooser over `parent` without blocking the
// event loop; `done` gets the chosen path, or nothing when the user cancels.
void open_chooser(GtkWindow* parent, const ChooserOptions& options,
                  std::function<void(std::optional<std::string>)> done);

}  // namespace korvane::shell
