#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <shared_mutex>
#include <vector>

#include "db/file_db.hpp"
#include "fuzzy/position_bitmap.hpp"

namespace korvane {

// The most results one search keeps.
inline constexpr std::size_t MAX_RESULTS = 50;

// One search hit: the entry, the score of its best full match and the full-path
// positions that match used. Results compare by score alone.
struct FuzzyFileResult {
  FileId file_id;
  double score;
  PositionBitmap position;
};

// The accumulator of one search: the best results so far and the number of
// hits that got past the shared-lock admission test.
struct VisitDbResult {
  // A min-heap by score (std::push_heap with `lower_score_on_top`): the front is
  // a result with the lowest score held. Never more than MAX_RESULTS elements.
  std::vector<FuzzyFileResult> heap;
  std::uint64_t total_trying_to_insert = 0;
};

// The VisitDbResult that every visit of one search shares, behind one
// reader-writer lock. Touch it only through offer_result and take it apart
// with take_results once every visit has returned.
class SharedVisitDbResult {
 public:
  SharedVisitDbResult() = default;
  SharedVisitDbResult(const SharedVisitDbResult&) = delete;
  SharedVisitDbResult& operator=(const SharedVisitDbResult&) = delete;

 private:
  friend void offer_result(SharedVisitDbResult& accumulator, FileId file_id, double score,
                           const PositionBitmap& position);
  friend std::uint64_t read_total_trying_to_insert(SharedVisitDbResult& accumulator);
  friend double admission_floor(const SharedVisitDbResult& accumulator);
  friend VisitDbResult take_results(SharedVisitDbResult& accumulator);

  std::shared_mutex lock_;
  VisitDbResult result_;
  // The lowest held score as of the last insertion into a full heap, else
  // -infinity. Once the heap is full its lowest score never falls, so a hit at
  // or below this value would fail the shared-lock test as well: refusing it
  // without the lock changes neither the results nor the count.
  std::atomic<double> full_floor_{-std::numeric_limits<double>::infinity()};
};

// Offers one hit. While the heap holds fewer than MAX_RESULTS results every hit
// goes in; once it is full, a hit goes in only with a score strictly above the
// lowest held one, which then drops out. A hit that passes the shared-lock test
// is counted in total_trying_to_insert, even if another thread raised the
// lowest score before it got the exclusive lock. Safe from any thread.
void offer_result(SharedVisitDbResult& accumulator, FileId file_id, double score,
                  const PositionBitmap& position);

// A score at or below which every offer is refused without being counted.
// It only rises during a search, so a hit found at or below it may be left
// unoffered without changing the results or the count. Read for every
// file scored, so inline.
inline double admission_floor(const SharedVisitDbResult& accumulator) {
  return accumulator.full_floor_.load(std::memory_order_relaxed);
}

// total_trying_to_insert, read under the shared lock.
std::uint64_t read_total_trying_to_insert(SharedVisitDbResult& accumulator);

// Moves the accumulated state out, leaving an empty one behind. Only once no
// visit can offer any more.
VisitDbResult take_results(SharedVisitDbResult& accumulator);

// The heap's results sorted by descending score, best first; equal scores by
// ascending file id, so the order does not depend on the order of the offers.
std::vector<FuzzyFileResult> into_sorted_results(VisitDbResult result);

}  // namespace korvane
