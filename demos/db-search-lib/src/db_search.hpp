#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/file_db.hpp"
#include "fuzzy/fuzzy_match.hpp"
#include "result_heap.hpp"
#include "subtree_summaries.hpp"

namespace korvane {

// Runs `query` (at least one character) over the whole tree of `db`'s first
// root and returns the best MAX_RESULTS hits, files and folders alike, best
// first; prints "Total trying to insert: N" to standard output. `summaries`
// are SubtreeSummaries(db), built once for the complete database, or none. A
// database numbered in depth-first pre-order, as the scanner numbers it, is
// walked through its entries in id order (visit_db_in_id_order): with
// `parallel` in stretches of nodes on the oneTBB pool, without it on the
// calling thread.
// Any other database is walked the plain way (visit_db). Either way every run
// gives the same list in the same order, of equal scores the lowest ids
// (FuzzyFileResult); only the count may differ from run to run on the pool.
// The database must not change during the call.
std::vector<FuzzyFileResult> search_file_db(const FileDb& db, const SubtreeSummaries& summaries,
                                            std::string_view query, bool parallel);

// search_file_db with the admission count it printed, for measuring.
struct SearchOutcome {
  std::vector<FuzzyFileResult> results;
  std::uint64_t total_trying_to_insert = 0;
};
SearchOutcome search_file_db_counted(const FileDb& db, const SubtreeSummaries& summaries,
                                     std::string_view query, bool parallel);

// Whether some full path of the tree of `db`'s first root, its names and
// separator steps, could consume `query_chars` query characters
// (most_query_chars_consumed). A query longer than that matches no entry.
bool some_path_can_consume(const FileDb& db, std::uint64_t query_chars);

}  // namespace korvane
