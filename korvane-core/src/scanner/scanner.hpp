#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "db/file_db.hpp"
#include "scanner/directory_listing.hpp"
#include "scanner/folder_prefetch.hpp"
#include "window/window.hpp"

namespace korvane {

// Progress is reported after adding an entry whose id is a multiple of this.
inline constexpr FileId PROGRESS_STEP = 2000;

// Folders that a scan could not list, named one warning each, at most; the
// count of the others comes in one warning at the end of the scan.
inline constexpr std::size_t MAX_NAMED_UNLISTED = 100;

// The payload of the `loading-message` event: {"message": "..."}.
struct MessagePayload {
  std::string message;
};

void to_json(nlohmann::json& json, const MessagePayload& payload);

// Walks one folder tree into a database, numbering the entries in pre-order:
// the root 0, then 2, 3, 4, ... Every PROGRESS_STEP entries it sends the
// window a `loading-message` event and prints "Adding files: {id}".
class Scanner {
 public:
  explicit Scanner(FileDb& db);  // lists folders through the file system
  Scanner(FileDb& db, DirectoryLister& lister);

  FileDb& db;
  FileId last_id = 1;  // the last id handed out; 1 is never given

  // Threads listing folders ahead of the walk; 0 lists them one at a time on
  // the walking thread. Ids, entries and progress come out the same either
  // way, from the walking thread.
  unsigned workers = default_scan_workers();

  FileId next_id();

  // Stores `root` without one trailing "/" as the root entry 0 and walks it.
  // Reports no failure: an unlistable root leaves the root alone.
  void scan(std::string_view root, Window& window);

  // Adds everything below folder `path`, whose entry is `parent`, in
  // pre-order. Returns 0, or the errno value for why `path` itself could not
  // be listed. A subfolder that cannot be listed stays a folder without
  // children and the walk goes on with its next sibling. Descriptors running
  // short make no folder unlistable: the walk goes on with one open at a
  // time. Each folder that cannot be listed, `path` included, is named in a
  // warning with the reason ("left out the contents of folder PATH: WHY"),
  // up to MAX_NAMED_UNLISTED of them; at the end one more warning gives the
  // count of the others.
  // What a listing worker throws is thrown from here. The walk keeps no
  // listing open while it descends and uses no recursion, so depth is bounded
  // only by memory; it holds the listings of its path and at most
  // FolderPrefetcher::MAX_AHEAD listings read ahead.
  int scan_dir(const std::string& path, FileId parent, Window& window);

 private:
  void add_item(FileId id, FileId parent, std::string_view raw_name, bool is_folder);
  static void report_progress(FileId id, Window& window);

  std::unique_ptr<DirectoryLister> own_lister_;  // when listing the file system
  DirectoryLister& lister_;
};

}  // namespace korvane
