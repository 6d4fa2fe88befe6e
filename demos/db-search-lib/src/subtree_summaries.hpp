#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "db/file_db.hpp"
#include "fuzzy/char_mask.hpp"

namespace korvane {

// What lies below one folder of a database numbered in depth-first
// pre-order: its subtree is the entries with ids from the folder's to `last`,
// and `chars` holds the name_char_mask of every name in it (the folder's own
// excluded) together with the bit of PATH_SEPARATOR, which the steps between
// those names consume. A search skips a subtree whose names lack a
// character it still needs.
struct SubtreeSummary {
  FileId folder;
  FileId last;
  CharMask chars;
};

// The summaries of one complete database, which the search reads to leave
// out subtrees. They describe the database as it was when they were built,
// so whoever holds the two for searching builds them once the database is
// complete (after the scan) and never changes the database afterwards.
class SubtreeSummaries {
 public:
  // Folders with fewer entries below them get no summary: they cost less to
  // walk than to summarise.
  static constexpr std::size_t MIN_SUMMARIZED_SUBTREE = 8;

  // None, as for a database out of pre-order.
  SubtreeSummaries() = default;
  // Summarises the folders of `db` with at least MIN_SUMMARIZED_SUBTREE
  // entries below them when `db` is numbered in depth-first pre-order from
  // its first root, as the scanner numbers it: the first entry in id order is
  // that root and every later entry's folder is open when it comes
  // (PreOrderCursor). Otherwise there are none. One pass over the entries in
  // id order.
  explicit SubtreeSummaries(const FileDb& db);

  // In ascending folder id.
  std::span<const SubtreeSummary> all() const noexcept { return summaries_; }
  bool empty() const noexcept { return summaries_.empty(); }
  // The memory they take, for the benchmark's index size.
  std::size_t bytes() const noexcept { return summaries_.capacity() * sizeof(SubtreeSummary); }

 private:
  std::vector<SubtreeSummary> summaries_;
};

}  // namespace korvane
