#pragma once

#include <cstddef>

#include "db/file_db.hpp"

namespace korvane::bench {

struct IndexStats {
  std::size_t entries = 0;  // items of the files tree, the roots included
  std::size_t bytes = 0;    // the nodes and item arrays of both trees, long names, the roots,
                            // the subtree summaries
};

// Walks both trees of `db` (with an explicit stack, whatever their height).
IndexStats measure_index(const FileDb& db);

}  // namespace korvane::bench
