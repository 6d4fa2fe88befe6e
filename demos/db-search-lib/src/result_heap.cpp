#include "result_heap.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace korvane {
namespace {

// Whether `a` ranks above `b`: a higher score, or the same and a lower id.
// As the heap's comparator it keeps the lowest-ranked result on top.
bool ranks_above(const FuzzyFileResult& a, const FuzzyFileResult& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.file_id < b.file_id;
}

bool is_full(const VisitDbResult& result) {
  return result.heap.size() > MAX_RESULTS - 1;
}

}  // namespace

void offer_result(SharedVisitDbResult& accumulator, FileId file_id, double score,
                  const PositionBitmap& position) {
  if (score <= admission_floor(accumulator, file_id)) return;
  const FuzzyFileResult offered{file_id, score, position};
  {
    std::shared_lock read(accumulator.lock_);
    const VisitDbResult& held = accumulator.result_;
    if (is_full(held) && !ranks_above(offered, held.heap.front())) return;
  }
  std::unique_lock write(accumulator.lock_);
  VisitDbResult& held = accumulator.result_;
  ++held.total_trying_to_insert;
  if (is_full(held)) {
    if (!ranks_above(offered, held.heap.front())) return;
    std::pop_heap(held.heap.begin(), held.heap.end(), ranks_above);
    held.heap.pop_back();
  }
  held.heap.push_back(offered);
  std::push_heap(held.heap.begin(), held.heap.end(), ranks_above);
  if (is_full(held)) {
    const FuzzyFileResult& lowest = held.heap.front();
    accumulator.floor_id_.store(lowest.file_id, std::memory_order_relaxed);
    accumulator.floor_below_.store(
        std::nextafter(lowest.score, -std::numeric_limits<double>::infinity()),
        std::memory_order_relaxed);
    accumulator.floor_score_.store(lowest.score, std::memory_order_release);
  }
}

std::uint64_t read_total_trying_to_insert(SharedVisitDbResult& accumulator) {
  std::shared_lock read(accumulator.lock_);
  return accumulator.result_.total_trying_to_insert;
}

VisitDbResult take_results(SharedVisitDbResult& accumulator) {
  std::unique_lock write(accumulator.lock_);
  accumulator.floor_score_.store(-std::numeric_limits<double>::infinity());
  accumulator.floor_id_.store(0);
  accumulator.floor_below_.store(-std::numeric_limits<double>::infinity());
  return std::exchange(accumulator.result_, VisitDbResult{});
}

std::vector<FuzzyFileResult> into_sorted_results(VisitDbResult result) {
  // Equal scores are common (the same name in sibling folders); ranked by
  // id too, the same query's hits come out in the same order every time.
  std::sort(result.heap.begin(), result.heap.end(), ranks_above);
  return std::move(result.heap);
}

}  // namespace korvane
