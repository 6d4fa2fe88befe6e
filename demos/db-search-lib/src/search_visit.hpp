#pragma once

#include <oneapi/tbb/enumerable_thread_specific.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "db/file_db.hpp"
#include "fuzzy/char_mask.hpp"
#include "fuzzy/fuzzy_match.hpp"
#include "result_heap.hpp"

// What the walks of one search share: the search's inputs and the visit of
// one entry. The walks themselves are in id_order_walk.cpp (in id order) and
// plain_walk.cpp (over the children lists).

namespace korvane {

// What every visit of one search reads, and the working state each thread
// scores its files in. That state lives no longer than the search, so a long
// query's cells are not kept once it is answered.
struct Search {
  const FileDb& db;
  const Query& query;
  const CharMatchTable& table;
  SharedVisitDbResult& accumulator;
  mutable tbb::enumerable_thread_specific<MatchState> scratch{MatchState(0, 0)};
  // Entry k: the bits of the query's folded characters from the k-th on,
  // which a candidate that has matched k of them still needs.
  std::vector<CharMask> needed_from = suffix_masks(query);

  static std::vector<CharMask> suffix_masks(const Query& query) {
    std::vector<CharMask> masks(query.char_count + 1, 0);
    for (std::size_t k = query.char_count; k-- > 0;) {
      masks[k] = masks[k + 1] | char_mask_bit(query.folded_chars[k]);
    }
    return masks;
  }
};

// Turns a folder's own state, in place, into the state its children start
// from: the separator step, then its full matches dropped, so that no child
// inherits its folder's hit.
void step_into_folder(const Search& search, MatchState& state);

// Matches folder `id`, named `name`, against its folder's state `parent`,
// offers a full match, and leaves in `state` (whose cells are reused) the
// state its children start from (step_into_folder).
void visit_folder(const Search& search, FileId id, std::string_view name, const MatchState& parent,
                  MatchState& state);

// Scores file `entry` against its folder's state and offers a full match.
// A file whose best match cannot beat `floor`, admission_floor for its id,
// is answered unscored (see the argument above the walk in id_order_walk.cpp).
// `scratch` is the calling thread's working state; no match spans two
// visits, so whatever else that thread runs meanwhile may use it too.
// `bounds`, if not empty, are ascii_file_score_bounds(parent). Defined here,
// since it runs once a file in the walks' innermost loops.
inline void visit_file(const Search& search, EntryRef entry, const MatchState& parent,
                       MatchState& scratch, double floor, std::span<const double> bounds = {}) {
  const std::optional<Candidate> best =
      match_file(entry.name(), search.query, parent, search.table, scratch, floor, bounds);
  if (best) offer_result(search.accumulator, entry.id, best->score, best->positions);
}

}  // namespace korvane
