#pragma once

#include "db/file_db.hpp"
#include "fuzzy/fuzzy_match.hpp"
#include "result_heap.hpp"

// The plain walk, one of the two that search_file_db chooses between:
// internal to the search library, for it and its tests.

namespace korvane {

// The plain walk: visits `entry` and, for a folder, its whole subtree over
// the folders' lists of children, in depth-first pre-order with children in
// ascending FileId, or with `parallel` a folder's children on the oneTBB
// pool. Matches each name against the state its folder passed down (`parent`
// for `entry`) and offers every full match to `accumulator`. Returns once the
// subtree is done. Trees of any depth are walked without growing the
// thread's stack per level beyond a small fixed number of nested parallel
// levels.
void visit_db(const Query& query, EntryRef entry, const MatchState& parent,
              const CharMatchTable& table, SharedVisitDbResult& accumulator, bool parallel);

}  // namespace korvane
