#include "search_visit.hpp"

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

}  // namespace korvane
