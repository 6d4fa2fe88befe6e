/*
 * Thin wrappers over GLib's path helpers that return owned std::string values and free the buffers
 * GLib allocates.
 */
#include "shell/gtk/paths.hpp"

#include <glib.h>

namespace korvane::shell {

std::string document_dir() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  return documents != nullptr ? documents : g_get_home_dir();
}

std::string dirname(const std::string& path) {
  // GLib gives "." for a path with no separator.
  char* dir = g_path_get_dirname(path.c_str());
  std::string out = dir;
  g_free(dir);
  return out;
}

}  // namespace korvane::shell
