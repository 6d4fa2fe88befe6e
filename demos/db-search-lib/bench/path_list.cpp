#include "bench/path_list.hpp"

#include <deque>
#include <limits>
#include <string>
#include <unordered_map>

#include "bench/lines.hpp"
#include "text/utf8.hpp"

namespace korvane::bench {
namespace {

constexpr FileId NOT_ADDED = std::numeric_limits<FileId>::max();

// One line as a path: "/" between components, none at either end. A line
// with empty components inside is rewritten into `owned`, so that every
// prefix of a path is a prefix of its text.
std::string_view normalized(std::string_view line, std::deque<std::string>& owned,
                            bool& is_folder) {
  while (line.starts_with('/')) line.remove_prefix(1);
  is_folder = line.ends_with('/');
  while (line.ends_with('/')) line.remove_suffix(1);
  if (line.find("//") == std::string_view::npos) return line;
  std::string& copy = owned.emplace_back();
  for (const char c : line) {
    if (c != '/' || copy.back() != '/') copy.push_back(c);
  }
  return copy;
}

// Calls `fn(prefix)` for every path that ends at a "/" of `path`: the paths of
// the folders it goes through.
template <typename Fn>
void for_each_folder_prefix(std::string_view path, Fn&& fn) {
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    fn(path.substr(0, slash));
  }
}

}  // namespace

std::size_t add_path_list(FileDb& db, std::string_view root_name, std::string_view text) {
  std::deque<std::string> owned;
  std::vector<std::pair<std::string_view, bool>> paths;
  for_each_line(text, [&](std::string_view line) {
    bool is_folder = false;
    const std::string_view path = normalized(line, owned, is_folder);
    if (!path.empty()) paths.emplace_back(path, is_folder);
  });

  // Every folder, known before the first entry is added, since the database
  // cannot turn a file into a folder later.
  std::unordered_map<std::string_view, FileId> folders;
  for (const auto& [path, is_folder] : paths) {
    for_each_folder_prefix(path,
                           [&](std::string_view prefix) { folders.emplace(prefix, NOT_ADDED); });
    if (is_folder) folders.emplace(path, NOT_ADDED);
  }

  db.add_root(0, root_name);
  FileId last_id = 1;
  auto add = [&](std::string_view path, std::size_t name_start, FileId parent, bool is_folder) {
    const std::string_view name = path.substr(name_start);
    const FileId id = ++last_id;
    if (is_valid_utf8(name)) {
      db.add_file(id, static_cast<std::int32_t>(parent), name, is_folder);
    } else {
      db.add_file(id, static_cast<std::int32_t>(parent), sanitize_utf8(name), is_folder);
    }
    return id;
  };
  for (const auto& entry : paths) {
    const std::string_view path = entry.first;
    FileId parent = 0;
    std::size_t name_start = 0;
    auto step = [&](std::string_view prefix) {
      FileId& id = folders.find(prefix)->second;
      if (id == NOT_ADDED) id = add(prefix, name_start, parent, true);
      parent = id;
      name_start = prefix.size() + 1;
    };
    for_each_folder_prefix(path, step);
    if (folders.contains(path)) {
      step(path);
    } else {
      add(path, name_start, parent, false);
    }
  }
  return last_id;
}

}  // namespace korvane::bench
