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
// positions that match used. A higher score ranks better, and of two equal
// scores the lower id: so the results kept are the same whatever the order
// of the offers, and a walk in id order keeps the first hits of a tie.
struct FuzzyFileResult {
  FileId file_id;
  double score;
  PositionBitmap position;
};

// The accumulator of one search: the best results so far and the number of
// hits that got past the shared-lock admission test.
struct VisitDbResult {
  // A heap with the lowest-ranked result held at the front (std::push_heap
  // with `ranks_above`). Never more than MAX_RESULTS elements.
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
  friend double admission_floor(const SharedVisitDbResult& accumulator, FileId from);
  friend VisitDbResult take_results(SharedVisitDbResult& accumulator);

  std::shared_mutex lock_;
  VisitDbResult result_;
  // The lowest-ranked result held as of the last insertion into a full heap,
  // else -infinity, and the score just below its own. Once the heap is full
  // its lowest rank never falls, so a hit ranked at or below this one would
  // fail the shared-lock test as well: refusing it without the lock changes
  // neither the results nor the count. They are written under the exclusive
  // lock, the score last, and read without it, the score first: an id read
  // is then never older than the score read, and a newer floor ranks at
  // least as high, so a torn read still refuses only what some real floor
  // refused. Whatever floor the score below comes from, refusing what scores
  // below a real floor is sound.
  std::atomic<double> floor_score_{-std::numeric_limits<double>::infinity()};
  std::atomic<FileId> floor_id_{0};
  std::atomic<double> floor_below_{-std::numeric_limits<double>::infinity()};
};

// Offers one hit. While the heap holds fewer than MAX_RESULTS results every hit
// goes in; once it is full, a hit goes in only if it ranks above the lowest
// held result (a strictly higher score, or the same score and a lower id),
// which then drops out. A hit that passes the shared-lock test is counted in
// total_trying_to_insert, even if another thread raised the lowest rank
// before it got the exclusive lock. Safe from any thread.
void offer_result(SharedVisitDbResult& accumulator, FileId file_id, double score,
                  const PositionBitmap& position);

// A score at or below which every offer of an entry numbered `from` or
// above is refused without being counted: the lowest held score when the
// lowest-ranked result held comes before `from`, else just below it, since
// an entry before that result would win a tie. It only rises during a
// search. The search leaves out what cannot beat it (the argument above its
// walk, in id_order_walk.cpp). Read for every file scored, so inline.
inline double admission_floor(const SharedVisitDbResult& accumulator, FileId from) {
  const double score = accumulator.floor_score_.load(std::memory_order_acquire);
  if (from > accumulator.floor_id_.load(std::memory_order_relaxed)) return score;
  return accumulator.floor_below_.load(std::memory_order_relaxed);
}

// total_trying_to_insert, read under the shared lock.
std::uint64_t read_total_trying_to_insert(SharedVisitDbResult& accumulator);

// Moves the accumulated state out, leaving an empty one behind. Only once no
// visit can offer any more.
VisitDbResult take_results(SharedVisitDbResult& accumulator);

// The heap's results best first: by descending score, equal scores by
// ascending file id, so the order does not depend on the order of the offers.
std::vector<FuzzyFileResult> into_sorted_results(VisitDbResult result);

}  // namespace korvane
