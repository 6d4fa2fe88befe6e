#include "scanner/scanner.hpp"

#include <fmt/format.h>

#include <vector>

#include "output/print_stdout.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

// One folder of the path being walked: its listing, read whole, the next
// item of it to add, and where its path ends in the walk's one path.
struct Frame {
  Listing listing;
  FileId id = 0;
  std::size_t next = 0;
  std::size_t path_length = 0;
};

}  // namespace

void to_json(nlohmann::json& json, const MessagePayload& payload) {
  json = nlohmann::json{{"message", payload.message}};
}

Scanner::Scanner(FileDb& db)
    : db(db), own_lister_(std::make_unique<PosixLister>()), lister_(*own_lister_) {}

Scanner::Scanner(FileDb& db, DirectoryLister& lister) : db(db), lister_(lister) {}

FileId Scanner::next_id() {
  return ++last_id;
}

void Scanner::scan(std::string_view root, Window& window) {
  std::string_view stored = root;
  if (!stored.empty() && stored.back() == '/') stored.remove_suffix(1);
  // "/" itself is stored as the empty name, so that full paths read "/usr";
  // the walk still lists "/".
  const std::string listed(stored.empty() && !root.empty() ? root : stored);
  db.add_root(0, is_valid_utf8(stored) ? std::string(stored) : sanitize_utf8(stored));
  // The walk reports no failure: an unlistable root leaves the root alone.
  (void)scan_dir(listed, 0, window);
}

int Scanner::scan_dir(const std::string& path, FileId parent, Window& window) {
  // frames[0 .. depth) is the path being walked. Frames above `depth` are
  // kept for their buffers, which the next folder at that depth reuses.
  // The path of the folder being listed grows and shrinks with the walk, so a
  // deep tree costs its depth in memory, not its depth squared.
  std::string folder_path = path;
  std::vector<Frame> frames(1);
  if (const int error = lister_.list(folder_path, 0, frames[0].listing); error != 0) return error;
  frames[0].id = parent;
  frames[0].path_length = folder_path.size();
  std::size_t depth = 1;
  while (depth > 0) {
    Frame& frame = frames[depth - 1];
    if (frame.next == frame.listing.size()) {
      --depth;
      continue;
    }
    const std::size_t item = frame.next++;
    const ItemKind kind = frame.listing.kind(item);
    if (kind == ItemKind::failed) continue;
    const FileId id = next_id();
    const std::string_view name = frame.listing.name(item);
    add_item(id, frame.id, name, kind == ItemKind::folder);
    if (id % PROGRESS_STEP == 0) report_progress(id, window);
    if (kind != ItemKind::folder) continue;

    if (depth == frames.size()) frames.emplace_back();
    Frame& parent_frame = frames[depth - 1];  // emplace_back may have moved it
    Frame& child = frames[depth];
    folder_path.resize(parent_frame.path_length);
    append_to_path(folder_path, parent_frame.listing.name(item));
    // A folder that cannot be listed keeps its entry, without children.
    if (lister_.list(folder_path, depth, child.listing) != 0) continue;
    child.id = id;
    child.next = 0;
    child.path_length = folder_path.size();
    ++depth;
  }
  return 0;
}

void Scanner::add_item(FileId id, FileId parent, std::string_view raw_name, bool is_folder) {
  const auto parent_id = static_cast<std::int32_t>(parent);
  // Linux names are bytes; the database holds UTF-8 only, so each invalid
  // sequence becomes U+FFFD. Opening such an entry later may fail.
  if (is_valid_utf8(raw_name)) {
    db.add_file(id, parent_id, raw_name, is_folder);
  } else {
    db.add_file(id, parent_id, sanitize_utf8(raw_name), is_folder);
  }
}

void Scanner::report_progress(FileId id, Window& window) {
  // The page only shows the text; a window that cannot take it changes nothing.
  (void)window.emit("loading-message", MessagePayload{fmt::format("Indexing {} files...", id)});
  print_stdout(fmt::format("Adding files: {}", id));
}

}  // namespace korvane
