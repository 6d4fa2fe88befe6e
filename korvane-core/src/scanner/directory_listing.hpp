#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum class ItemKind : std::uint8_t {
  file,    // anything that is not entered: files, symbolic links, sockets, devices...
  folder,  // a real folder, to be entered
  failed,  // the listing could not tell what the item is; the walk skips it
};

// One folder's listing, read to its end: the items in the platform's order,
// their raw names (bytes, not necessarily UTF-8) stored back to back.
class Listing {
 public:
  void clear() noexcept {
    names_.clear();
    ends_.clear();
    kinds_.clear();
  }
  void add(std::string_view name, ItemKind kind) {
    names_.append(name);
    ends_.push_back(names_.size());
    kinds_.push_back(kind);
  }
  std::size_t size() const noexcept { return ends_.size(); }
  std::string_view name(std::size_t i) const noexcept {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(names_).substr(begin, ends_[i] - begin);
  }
  ItemKind kind(std::size_t i) const noexcept { return kinds_[i]; }

 private:
  std::string names_;
  std::vector<std::size_t> ends_;
  std::vector<ItemKind> kinds_;
};

// How the scanner reads folders. A listing is read whole and closed before
// the walk goes on, so the walk holds no open listing while it descends.
class DirectoryLister {
 public:
  virtual ~DirectoryLister() = default;
  // Replaces `out` with the items of folder `path`, without the entries for
  // the folder itself and its parent. Returns 0, or the errno value for why
  // the folder could not be opened; a path holding NUL names no folder.
  //
  // `depth` is the folder's depth in the walk, 0 for the walk's root. The
  // folders listed before at depths 0 .. depth - 1 (the last one at each) are
  // its ancestors, and `path` extends theirs, so a lister may open it from
  // one of them rather than from the start of its path.
  virtual int list(const std::string& path, std::size_t depth, Listing& out) = 0;
};

// The file system's listing: readdir's order, symbolic links as files.
//
// It keeps the folders of the last few levels listed open, so a subfolder is
// opened from its parent in one step however long its path is; deeper paths
// than that cost one step per level not kept.
class PosixLister final : public DirectoryLister {
 public:
  PosixLister() = default;
  ~PosixLister() override;
  PosixLister(const PosixLister&) = delete;
  PosixLister& operator=(const PosixLister&) = delete;

  int list(const std::string& path, std::size_t depth, Listing& out) override;

 private:
  struct Kept {
    std::size_t depth;
    std::size_t path_length;
    int fd;  // O_PATH
  };
  std::vector<Kept> kept_;  // in ascending depth, at most MAX_KEPT
};

// Appends an item's name to its folder's path, after one separator; none is
// added when the folder's path is empty or already ends in one.
void append_to_path(std::string& folder_path, std::string_view name);

}  // namespace korvane
