#include "search_visit.hpp"

#include <optional>

namespace korvane {
namespace {

// The one-character component matched between a folder and its children, so
// that positions keep counting the joins of FileDb::full_path.
constexpr char SEPARATOR_STEP[] = {PATH_SEPARATOR, '\0'};

}  // namespace

void step_into_folder(const Search& search, MatchState& state) {
  match_step(std::string_view(SEPARATOR_STEP, 1), search.query, search.table, state);
  state.cells.back().clear();
}

void visit_folder(const Search& search, FileId id, std::string_view name, const MatchState& parent,
                  MatchState& state) {
  match_folder(name, search.query, parent, search.table, state);
  if (const MatchCell& full = state.cells.back(); !full.empty()) {
    const Candidate& best = full.candidates().front();
    offer_result(search.accumulator, id, best.score, best.positions);
  }
  step_into_folder(search, state);
}

void visit_file(const Search& search, EntryRef entry, const MatchState& parent, MatchState& scratch,
                double floor, std::span<const double> bounds) {
  const std::optional<Candidate> best =
      match_file(entry.name(), search.query, parent, search.table, scratch, floor, bounds);
  if (best) offer_result(search.accumulator, entry.id, best->score, best->positions);
}

}  // namespace korvane
