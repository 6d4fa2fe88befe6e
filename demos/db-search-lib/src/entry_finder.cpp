/*
 * Finds entries by id from a remembered place in the files T-tree. It tries the next item first,
 * then a binary search inside the same node, and only then a search of the whole tree. Any id that
 * none of these finds goes to db_.get.
 */
#include "entry_finder.hpp"

#include <algorithm>

namespace korvane {

EntryRef EntryFinder::get(FileId id) {
  if (node_ != nullptr) {
    const auto& data = node_->data;
    if (index_ + 1 < data.size() && data[index_ + 1].id == id) {
      ++index_;
      return EntryRef{data[index_].entry, db_, id};
    }
    // An id inside this node's range that is not found falls to db_.get, so a missing id is
    // handled exactly as FileDb::get handles it.
    if (data.front().id <= id && id <= data.back().id) {
      const auto it = std::partition_point(data.begin(), data.end(),
                                           [id](const FileItem& item) { return item.id < id; });
      if (it->id != id) return db_.get(id);
      index_ = static_cast<std::size_t>(it - data.begin());
      return EntryRef{it->entry, db_, id};
    }
  }
  const auto found = db_.files.search([id](const FileItem& item) { return item.id <=> id; });
  if (!found) return db_.get(id);
  node_ = found->first;
  index_ = found->second;
  return EntryRef{node_->data[index_].entry, db_, id};
}

}  // namespace korvane
