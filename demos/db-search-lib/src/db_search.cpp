#include "db_search.hpp"

#include <fmt/core.h>

#include <limits>
#include <vector>

#include "entry_finder.hpp"
#include "id_order_walk.hpp"
#include "output/print_stdout.hpp"
#include "plain_walk.hpp"

namespace korvane {

bool some_path_can_consume(const FileDb& db, std::uint64_t query_chars) {
  // Depth first with an explicit stack, stopping at the first path that is
  // long enough: for an ordinary query that is within the first few names.
  struct Open {
    FileId id;
    std::uint64_t consumable;  // by the path down to and including the folder `id`
  };
  const EntryRef root = db.root_entry();
  const std::uint64_t at_root = most_query_chars_consumed(root.name());
  if (at_root >= query_chars) return true;
  std::vector<Open> open{{root.id, at_root}};
  EntryFinder finder(db);
  while (!open.empty()) {
    const Open folder = open.back();
    open.pop_back();
    bool long_enough = false;
    db.for_each_child(folder.id, [&](FileId id) {
      if (long_enough) return;
      const EntryRef child = finder.get(id);
      // The separator step before the child's name consumes at most one.
      const std::uint64_t consumable =
          folder.consumable + 1 + most_query_chars_consumed(child.name());
      if (consumable >= query_chars) {
        long_enough = true;
      } else if (child.is_folder()) {
        open.push_back({id, consumable});
      }
    });
    if (long_enough) return true;
  }
  return false;
}

SearchOutcome search_file_db_counted(const FileDb& db, const SubtreeSummaries& summaries,
                                     std::string_view query_text, bool parallel) {
  const Query query(query_text);
  SharedVisitDbResult accumulator;
  // The table and the states grow with the query's length; a query that no
  // path is long enough for matches nowhere and is answered without them.
  if (some_path_can_consume(db, query.char_count)) {
    const MatchState initial(query.char_count, std::numeric_limits<std::uint64_t>::max());
    const CharMatchTable table = build_char_table(query);
    if (!visit_db_in_id_order(query, db, summaries, initial, table, accumulator, parallel)) {
      // Not in pre-order: what that walk offered is dropped, and the plain
      // walk starts again from nothing.
      (void)take_results(accumulator);
      visit_db(query, db.root_entry(), initial, table, accumulator, parallel);
    }
  }
  SearchOutcome outcome;
  outcome.total_trying_to_insert = read_total_trying_to_insert(accumulator);
  print_stdout(fmt::format("Total trying to insert: {}", outcome.total_trying_to_insert));
  outcome.results = into_sorted_results(take_results(accumulator));
  return outcome;
}

std::vector<FuzzyFileResult> search_file_db(const FileDb& db, const SubtreeSummaries& summaries,
                                            std::string_view query, bool parallel) {
  return search_file_db_counted(db, summaries, query, parallel).results;
}

}  // namespace korvane
