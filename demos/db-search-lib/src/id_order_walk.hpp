#pragma once

#include "db/file_db.hpp"
#include "fuzzy/fuzzy_match.hpp"
#include "result_heap.hpp"
#include "subtree_summaries.hpp"

// The walk in id order, one of the two that search_file_db chooses between:
// internal to the search library, for it and its tests.

namespace korvane {

// What visit_db does from the first root with `initial`, done by walking the
// entries in ascending id, which in a database numbered in depth-first
// pre-order (as the scanner numbers it) is the order of visit_db's
// sequential walk, leaving out the subtrees that `summaries` (of `db`, or
// none) show cannot count. False, with offers made that are of no use, when
// the database proves to be in another order, or on the pool when folders
// nest deeper than a thread's share of entries; search_file_db then starts
// again with visit_db.
bool visit_db_in_id_order(const Query& query, const FileDb& db, const SubtreeSummaries& summaries,
                          const MatchState& initial, const CharMatchTable& table,
                          SharedVisitDbResult& accumulator, bool parallel);

}  // namespace korvane
