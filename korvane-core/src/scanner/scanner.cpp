#include "scanner/scanner.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "output/print_stdout.hpp"
#include "scanner/folder_prefetch.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

// One folder of the path being walked: its listing, the next item of it to
// add and the next of its subfolders to enter.
struct Frame {
  PrefetchFolder* folder;
  FileId id;
  std::size_t next = 0;
  std::size_t next_subfolder = 0;
};

// A path as one line of the log can show it: valid UTF-8, with each control
// character (a name may hold a line feed) written as \xNN.
std::string loggable(std::string_view path) {
  const std::string text = is_valid_utf8(path) ? std::string(path) : sanitize_utf8(path);
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      line += fmt::format("\\x{:02x}", byte);
    } else {
      line += c;
    }
  }
  return line;
}

// The warnings of one walk for the folders it could not list: a line for each
// of the first MAX_NAMED_UNLISTED, then, at the end, one with the count of the
// others, so that a tree of thousands of locked folders cannot flood the log.
class UnlistedFolders {
 public:
  UnlistedFolders() = default;
  UnlistedFolders(const UnlistedFolders&) = delete;
  UnlistedFolders& operator=(const UnlistedFolders&) = delete;
  ~UnlistedFolders() {
    if (unnamed_ == 0) return;
    spdlog::warn("left out the contents of {} more folder{} that could not be listed", unnamed_,
                 unnamed_ == 1 ? "" : "s");
  }

  void add(const std::string& path, int error) {
    if (named_ == MAX_NAMED_UNLISTED) {
      ++unnamed_;
      return;
    }
    ++named_;
    // Descriptors ran short even with no other folder open: say so, since
    // the folder itself may be fine.
    const bool descriptors = error == EMFILE || error == ENFILE;
    spdlog::warn("left out the contents of folder {}: {}{}", loggable(path), std::strerror(error),
                 descriptors ? ", with no other folder open" : "");
  }

 private:
  std::size_t named_ = 0;
  std::size_t unnamed_ = 0;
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
  UnlistedFolders unlisted;  // its last warning goes out once the walk is over
  const auto root = std::make_unique<PrefetchFolder>(path);
  FolderPrefetcher prefetcher(lister_, workers);
  if (const int error = prefetcher.listed(*root).error; error != 0) {
    unlisted.add(path, error);
    return error;
  }
  // frames is the path being walked. Only the ids, the numbering and the
  // database are this thread's; listing goes on ahead of it on the workers.
  std::vector<Frame> frames{Frame{root.get(), parent}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    PrefetchFolder& folder = *frame.folder;
    if (frame.next == folder.listing.size()) {
      frames.pop_back();
      // Done with the folder and all below it: its listings go.
      if (!frames.empty())
        frames.back().folder->subfolders[frames.back().next_subfolder - 1].reset();
      continue;
    }
    const std::size_t item = frame.next++;
    const ItemKind kind = folder.listing.kind(item);
    if (kind == ItemKind::failed) continue;
    const FileId id = next_id();
    add_item(id, frame.id, folder.listing.name(item), kind == ItemKind::folder);
    if (id % PROGRESS_STEP == 0) report_progress(id, window);
    if (kind != ItemKind::folder) continue;

    std::unique_ptr<PrefetchFolder>& child = folder.subfolders[frame.next_subfolder++];
    // A folder that cannot be listed keeps its entry, without children.
    if (const int error = prefetcher.listed(*child).error; error != 0) {
      unlisted.add(prefetcher.path_of(*child), error);
      child.reset();
      continue;
    }
    frames.push_back(Frame{child.get(), id});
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
