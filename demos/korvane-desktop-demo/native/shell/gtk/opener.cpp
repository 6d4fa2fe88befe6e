#include "shell/gtk/opener.hpp"

#include <dirent.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "text/utf8.hpp"

namespace korvane::shell {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The one entry of `folder` whose name reads as `shown` once its invalid
// UTF-8 is replaced as the scanner replaces it; none when no entry or more
// than one does.
std::optional<std::string> entry_shown_as(const std::string& folder, std::string_view shown) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (is_valid_utf8(name) || sanitize_utf8(name) != shown) continue;
    if (++matches > 1) break;
    found = std::string(name);
  }
  closedir(dir);
  return matches == 1 ? found : std::nullopt;
}

}  // namespace

std::string names_on_disk(const std::string& path) {
  if (path.find(REPLACEMENT) == std::string::npos) return path;
  std::string resolved;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view piece = std::string_view(path).substr(start, end - start);
    const std::string folder = start == 0 ? "." : resolved.empty() ? "/" : resolved;
    if (start > 0) resolved += '/';
    struct stat status;
    if (piece.find(REPLACEMENT) != std::string_view::npos &&
        lstat((resolved + std::string(piece)).c_str(), &status) != 0) {
      const std::optional<std::string> name = entry_shown_as(folder, piece);
      resolved += name ? *name : std::string(piece);
    } else {
      resolved += piece;
    }
    start = end + 1;
  }
  return resolved;
}

std::optional<std::string> open_with_default_program(const std::string& path) {
  // The C call below would cut the path at a NUL and open a shorter path,
  // some other file or folder. No file name holds a NUL.
  if (path.find('\0') != std::string::npos) return "the path holds a NUL character";
  const std::string on_disk = names_on_disk(path);
  // For a path gone since the scan (or below one), GIO's error wraps the
  // reason in a longer text that names the path again; the page names the
  // path itself and wants the reason alone.
  struct stat status;
  if (stat(on_disk.c_str(), &status) != 0)
    return std::error_code(errno, std::generic_category()).message();
  GError* error = nullptr;
  char* uri = g_filename_to_uri(on_disk.c_str(), nullptr, &error);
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
