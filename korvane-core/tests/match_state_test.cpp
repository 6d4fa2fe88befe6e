/*
 * Tests the fuzzy matcher's candidate cells and the state that holds them, going by (score, run)
 * pairs only. The helpers turn pairs into candidates with empty positions and read a cell back as
 * pairs in slot order, so each expectation is a plain vector comparison. The MatchCell cases fix
 * what offer keeps: a best candidate in slot 0 and, as the cases show, a longer-run alternative in
 * slot 1. They also cover how decay scales runs and how clear empties a cell. The MatchState cases
 * cover a new state, merging with a run factor, and the assertion on states built for different
 * query lengths.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "fuzzy/fuzzy_match.hpp"

namespace korvane {
namespace {

using ScoreRun = std::pair<double, double>;

// The empty position bitmap keeps comparisons down to score and run alone.
Candidate candidate(ScoreRun sr) {
  return Candidate{sr.first, sr.second, {}};
}

// Offers go in the given order, and offer may drop or replace, so the cell can end up with fewer
// candidates than were offered.
MatchCell cell_of(std::initializer_list<ScoreRun> offers) {
  MatchCell cell;
  for (ScoreRun sr : offers) cell.offer(candidate(sr));
  return cell;
}

// Positions are dropped here, and candidates are read in slot order, best first.
std::vector<ScoreRun> contents(const MatchCell& cell) {
  std::vector<ScoreRun> out;
  for (const Candidate& c : cell.candidates()) out.emplace_back(c.score, c.run);
  return out;
}

TEST(MatchCell, OfferKeepsTheBestAndALongerRunAlternative) {
  struct Case {
    std::vector<ScoreRun> held;
    ScoreRun offered;
    std::vector<ScoreRun> after;
  };
  // Each case's starting cell is itself built by offer from `held`. For example, A = (10, 5) then
  // (9, 6) keeps A and adds (9, 6) as slot 1, since its run 6 beats 5 though its score is lower.
  const Case cases[] = {
      {{}, {3, 1}, {{3, 1}}},
      // Into A = (10, 5).
      {{{10, 5}}, {10, 5}, {{10, 5}}},         // equal in both: discarded
      {{{10, 5}}, {10, 6}, {{10, 6}}},         // equal score, longer run
      {{{10, 5}}, {12, 0}, {{12, 0}}},         // higher score, whatever the run
      {{{10, 5}}, {9, 6}, {{10, 5}, {9, 6}}},  // lower score, longer run: slot 1
      {{{10, 5}}, {9, 5}, {{10, 5}}},          // lower score, run not longer
      {{{10, 5}}, {10, 4}, {{10, 5}}},         // equal score, shorter run
      // Into A = (10, 0), B = (8, 5).
      {{{10, 0}, {8, 5}}, {9, 4}, {{10, 0}, {8, 5}}},   // run not above B's
      {{{10, 0}, {8, 5}}, {5, 6}, {{10, 0}, {5, 6}}},   // scores against B never count
      {{{10, 0}, {8, 5}}, {11, 0}, {{11, 0}, {8, 5}}},  // old A is dropped, B stays
      {{{10, 0}, {8, 5}}, {10, 1}, {{10, 1}, {8, 5}}},
  };
  for (const Case& c : cases) {
    MatchCell cell;
    for (ScoreRun sr : c.held) cell.offer(candidate(sr));
    // This is an ASSERT because a starting cell that offer does not reproduce would make the
    // offered case test some other state.
    ASSERT_EQ(contents(cell), c.held);
    cell.offer(candidate(c.offered));
    EXPECT_EQ(contents(cell), c.after)
        << "offered (" << c.offered.first << ", " << c.offered.second << ")";
  }
}

TEST(MatchCell, DecayAndClear) {
  MatchCell halved = cell_of({{10, 4}, {8, 6}});
  // Only runs are scaled: (10, 4) and (8, 6) become (10, 2) and (8, 3), with scores untouched.
  halved.decay(0.5);
  EXPECT_EQ(contents(halved), (std::vector<ScoreRun>{{10, 2}, {8, 3}}));

  MatchCell reset = cell_of({{10, 4}, {8, 6}});
  // With factor 0 both runs become 0, and only slot 0 is left, since a run of 0 no longer outruns
  // (10, 0).
  reset.decay(0.0);
  EXPECT_EQ(contents(reset), (std::vector<ScoreRun>{{10, 0}}));

  MatchCell empty;
  // Decaying an empty cell must not create a candidate.
  empty.decay(0.0);
  EXPECT_TRUE(empty.empty());

  reset.clear();
  EXPECT_TRUE(reset.empty());
}

TEST(MatchState, NewHoldsOnlyTheZeroCandidate) {
  // For a query of length 2 there are query_len + 1 = 3 cells, and pos is stored as given, even
  // the largest value.
  const MatchState state(2, std::numeric_limits<std::uint64_t>::max());
  ASSERT_EQ(state.cells.size(), 3u);
  EXPECT_EQ(contents(state.cells[0]), (std::vector<ScoreRun>{{0, 0}}));
  EXPECT_EQ(state.cells[0].candidates()[0].positions, PositionBitmap{});
  EXPECT_TRUE(state.cells[1].empty());
  EXPECT_TRUE(state.cells[2].empty());
  EXPECT_EQ(state.query_len, 2u);
  EXPECT_EQ(state.pos, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(state.max_reached, 0u);
}

TEST(MatchState, MergeOffersScaledRuns) {
  // Source and target get different pos values (7 and 9), so the check that target.pos stays 9
  // shows merge keeps the target's own pos.
  MatchState source(2, 7);
  source.cells[1].offer(candidate({6, 5}));
  source.max_reached = 1;

  struct Case {
    double run_factor;
    std::vector<ScoreRun> cell1;
  };
  const Case cases[] = {
      {0.2, {{6, 1}}},  // ties on score, longer run: takes slot 0
      {0.0, {{6, 0}}},  // (6, 0) is discarded
  };
  for (const Case& c : cases) {
    MatchState target(2, 9);
    // The source's (6, 5) is scaled by the factor before it is offered. At 0.2 the run is 1,
    // giving (6, 1), which ties on score and wins on run. At 0.0 it gives (6, 0), equal to what is
    // held in both.
    target.cells[1].offer(candidate({6, 0}));
    target.max_reached = 1;
    target.merge(source, c.run_factor);
    EXPECT_EQ(contents(target.cells[1]), c.cell1) << c.run_factor;
    EXPECT_EQ(contents(target.cells[0]), (std::vector<ScoreRun>{{0, 0}}));
    EXPECT_EQ(target.pos, 9u);
  }
  // Merging reads the source and leaves it unchanged.
  EXPECT_EQ(contents(source.cells[1]), (std::vector<ScoreRun>{{6, 5}}));
}

TEST(MatchState, MergeTakesTheHigherMaxReachedAndOffersSlotZeroFirst) {
  MatchState source(3, 0);
  source.cells[2].offer(candidate({9, 0}));
  source.cells[2].offer(candidate({4, 8}));
  source.max_reached = 2;
  // The fresh target's max_reached is 0, so the 2 it ends with can only come from the source.
  MatchState target(3, 0);
  target.merge(source, 0.5);
  EXPECT_EQ(target.max_reached, 2u);
  // Slot 0 first: (9, 0) lands, then (4, 4) becomes its alternative. In the
  // other order (9, 0) would overwrite (4, 4) and stand alone.
  EXPECT_EQ(contents(target.cells[2]), (std::vector<ScoreRun>{{9, 0}, {4, 4}}));
}

TEST(MatchStateDeathTest, MergeOfStatesForDifferentQueriesStops) {
  MatchState two(2, 0);
  const MatchState three(3, 0);
  // The message is matched as a regular expression, hence the escaped dots.
  EXPECT_DEATH(two.merge(three, 0.0), "assertion failed: self\\.query_len == source\\.query_len");
}

}  // namespace
}  // namespace korvane
