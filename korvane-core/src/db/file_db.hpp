#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/short_string.hpp"
#include "ttree.hpp"

namespace korvane {

// Number of an entry. The scanned root is 0, the scanner numbers the other
// entries 2, 3, 4, ... in visiting order.
using FileId = std::uint32_t;

// The one native path separator: full paths join names with it, and the
// search counts it as one position between two names.
inline constexpr char PATH_SEPARATOR = '/';

// The `parent` of a root, and the parent of its link when read as unsigned.
inline constexpr std::int32_t NO_PARENT = -1;

// One file or folder.
struct FileEntry {
  static constexpr std::uint16_t FOLDER_FLAG = 2;

  ShortString name;     // the listing's name; for a root, the whole stored root path
  std::int32_t parent;  // the folder holding the entry, NO_PARENT for a root
  std::uint16_t flags;  // FOLDER_FLAG or 0

  bool is_folder() const noexcept { return (flags & FOLDER_FLAG) != 0; }
};

// An item of the `files` tree: ordered and compared by id alone.
struct FileItem {
  FileId id;
  FileEntry entry;

  friend std::strong_ordering operator<=>(const FileItem& a, const FileItem& b) noexcept {
    return a.id <=> b.id;
  }
  friend bool operator==(const FileItem& a, const FileItem& b) noexcept { return a.id == b.id; }
};

// The index's bulk: with the name inline, an entry costs 36 bytes.
static_assert(sizeof(FileItem) == 36);

// An item of the `children` tree: one per entry, ordered by parent, then
// child, so a folder's links lie together in ascending child id.
struct ChildLink {
  std::uint32_t parent;  // the entry's parent read as unsigned: 0xFFFFFFFF for a root
  FileId child;

  friend auto operator<=>(const ChildLink&, const ChildLink&) = default;
};

class FileDb;
class ChildRange;

// A found entry. It borrows the database and stays valid while the database
// is unchanged, which after the scan it always is.
struct EntryRef {
  const FileEntry& entry;
  const FileDb& db;
  FileId id;

  std::string_view name() const noexcept { return entry.name.view(); }
  bool is_folder() const noexcept { return entry.is_folder(); }
  // The entry's children in ascending id, which is their listing order. Stops
  // the process with "no entry found for key" if a link names a missing entry.
  ChildRange children() const;
  // The same children's ids, in the same order.
  std::vector<FileId> child_ids() const;
};

// The children of one folder: runs of links inside the `children` tree,
// turned into EntryRefs one at a time as the iteration reaches them.
class ChildRange {
 public:
  class iterator {
   public:
    using value_type = EntryRef;
    using reference = EntryRef;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::input_iterator_tag;

    iterator() = default;
    EntryRef operator*() const;
    iterator& operator++() {
      ++pos_;
      skip_finished_runs();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.run_ == b.run_ && a.pos_ == b.pos_;
    }

   private:
    friend class ChildRange;
    iterator(const ChildRange* range, std::size_t run) : range_(range), run_(run) {
      skip_finished_runs();
    }
    void skip_finished_runs() noexcept {
      while (run_ < range_->runs_.size() && pos_ == range_->runs_[run_].size()) {
        ++run_;
        pos_ = 0;
      }
    }

    const ChildRange* range_ = nullptr;
    std::size_t run_ = 0;
    std::size_t pos_ = 0;
  };

  ChildRange(const FileDb& db, std::vector<std::span<const ChildLink>> runs)
      : db_(&db), runs_(std::move(runs)) {}
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, runs_.size()); }

 private:
  const FileDb* db_;
  std::vector<std::span<const ChildLink>> runs_;
};

// The in-memory file database: every scanned entry under its id, and the
// (parent, child) links that list each folder. It only grows.
class FileDb {
 public:
  FileDb();

  std::vector<FileId> roots;
  TTree<FileItem> files;
  TTree<ChildLink> children;

  bool file_id_exists(FileId id) const;

  // Adds an entry and its link, and returns `id`. Stops the process with "id
  // already exists" if `id` is taken, changing nothing.
  FileId add_file(FileId id, std::int32_t parent, std::string_view name, bool is_folder);
  // Adds a folder without parent and appends it to `roots`.
  FileId add_root(FileId id, std::string_view name);

  // The nodes of `files` that hold entries, in ascending id: each node's
  // items are in ascending id, and every node's ids follow the one before.
  std::vector<const TTree<FileItem>::Node*> file_nodes_in_id_order() const;

  // The first root's entry; stops the process when there is no root.
  EntryRef root_entry() const;
  // The entry of `id`; stops the process with "no entry found for key" if absent.
  EntryRef get(FileId id) const;
  // The entry of `id`, or nullptr if absent.
  const FileEntry* try_get(FileId id) const;

  // The names from the root down to `id`, joined by PATH_SEPARATOR. Stops the
  // process with "no entry found for key" if an id on the way is absent.
  std::string full_path(FileId id) const;
  // A copy of the entry's own name (for a root, the whole stored root).
  std::string file_name(FileId id) const;

  // Checks the `files` tree's invariants, stopping the process at the first
  // broken one. Needs at least one entry.
  void check() const;

  // The links of folder `parent`, as runs in ascending child id.
  std::vector<std::span<const ChildLink>> child_links(FileId parent) const;

  // Calls `fn(child_id)` for every child of folder `parent`, in ascending id:
  // the one loop over the runs of child_links.
  template <typename Fn>
  void for_each_child(FileId parent, Fn&& fn) const {
    for (const std::span<const ChildLink> run : child_links(parent)) {
      for (const ChildLink& link : run) fn(link.child);
    }
  }
};

}  // namespace korvane
