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
// Folders are listed from several threads at once.
class DirectoryLister {
 public:
  // A folder that the lister keeps open so that its subfolders can be opened
  // from it, whatever the length of their paths; NOT_KEPT for none.
  using Kept = int;
  static constexpr Kept NOT_KEPT = -1;

  virtual ~DirectoryLister() = default;

  // Replaces `out` with the items of one folder, without the entries for the
  // folder itself and its parent. The folder is the item `where` of folder
  // `parent` when `parent` is a kept folder, else the folder at path `where`.
  // With `keep`, the lister may keep the folder open and say so in `kept`
  // (NOT_KEPT otherwise) until `release(kept)`. Returns 0, or the errno value
  // for why the folder could not be opened; a path holding NUL names no
  // folder. EMFILE and ENFILE say that descriptors ran short, not that the
  // folder is unreadable. May throw (out of memory); then nothing is kept.
  virtual int list(Kept parent, std::string_view where, bool keep, Listing& out, Kept& kept) = 0;
  // Ends the keeping of a folder that `list` kept.
  virtual void release(Kept folder) = 0;
};

// The file system's listing: the kernel's order, symbolic links as files.
class PosixLister final : public DirectoryLister {
 public:
  int list(Kept parent, std::string_view where, bool keep, Listing& out, Kept& kept) override;
  void release(Kept folder) override;
};

// Appends an item's name to its folder's path, after one separator; none is
// added when the folder's path is empty or already ends in one.
void append_to_path(std::string& folder_path, std::string_view name);

}  // namespace korvane
