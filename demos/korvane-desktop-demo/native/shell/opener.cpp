#include "shell/opener.hpp"

#include <gio/gio.h>

namespace korvane::shell {

std::optional<std::string> open_with_default_program(const std::string& path) {
  // The C call below would cut the path at a NUL and open a shorter path,
  // some other file or folder. No file name holds a NUL.
  if (path.find('\0') != std::string::npos) return "the path holds a NUL character";
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri != nullptr) {
    g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
  }
  if (error == nullptr) return std::nullopt;
  std::string text = error->message;
  g_error_free(error);
  return text;
}

}  // namespace korvane::shell
