#pragma once

#include <cstddef>

#include "db/file_db.hpp"
#include "subtree_summaries.hpp"

namespace korvane::bench {

struct IndexStats {
  std::size_t entries = 0;  // items of the files tree, the roots included
  std::size_t bytes = 0;    // the nodes and item arrays of both trees, long names, the roots,
                            // the subtree summaries
};

// Walks both trees of `db` (with an explicit stack, whatever their height),
// and counts `summaries`, which the search keeps beside it.
IndexStats measure_index(const FileDb& db, const SubtreeSummaries& summaries);

}  // namespace korvane::bench
