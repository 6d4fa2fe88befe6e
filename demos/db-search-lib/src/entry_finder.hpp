#pragma once

#include <cstddef>

#include "db/file_db.hpp"

namespace korvane {

// Looks entries up by id like FileDb::get, but starts from where the previous
// lookup ended. A folder's children come in ascending id, and in a database
// that the scanner numbered in pre-order a whole depth-first walk does, so the
// next id is mostly the next item of the same T-tree node. Finds exactly the
// entry that FileDb::get finds, and stops the process the same way for an id
// that is not there. One finder serves one thread.
class EntryFinder {
 public:
  explicit EntryFinder(const FileDb& db) : db_(db) {}

  EntryRef get(FileId id);

 private:
  const FileDb& db_;
  const TTree<FileItem>::Node* node_ = nullptr;
  std::size_t index_ = 0;
};

}  // namespace korvane
