#include "result_heap.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace korvane {
namespace {

// The heap comparator: "a sorts after b", which keeps the lowest score on top.
bool lower_score_on_top(const FuzzyFileResult& a, const FuzzyFileResult& b) {
  return a.score > b.score;
}

bool is_full(const VisitDbResult& result) {
  return result.heap.size() > MAX_RESULTS - 1;
}

}  // namespace

void offer_result(SharedVisitDbResult& accumulator, FileId file_id, double score,
                  const PositionBitmap& position) {
  // Relaxed is enough: any value ever stored is at most the current lowest
  // score, because that score only rises once the heap is full.
  if (score <= accumulator.full_floor_.load(std::memory_order_relaxed)) return;
  {
    std::shared_lock read(accumulator.lock_);
    const VisitDbResult& held = accumulator.result_;
    if (is_full(held) && !(score > held.heap.front().score)) return;
  }
  std::unique_lock write(accumulator.lock_);
  VisitDbResult& held = accumulator.result_;
  ++held.total_trying_to_insert;
  if (is_full(held)) {
    if (!(score > held.heap.front().score)) return;
    std::pop_heap(held.heap.begin(), held.heap.end(), lower_score_on_top);
    held.heap.pop_back();
  }
  held.heap.push_back(FuzzyFileResult{file_id, score, position});
  std::push_heap(held.heap.begin(), held.heap.end(), lower_score_on_top);
  if (is_full(held)) {
    accumulator.full_floor_.store(held.heap.front().score, std::memory_order_relaxed);
  }
}

std::uint64_t read_total_trying_to_insert(SharedVisitDbResult& accumulator) {
  std::shared_lock read(accumulator.lock_);
  return accumulator.result_.total_trying_to_insert;
}

VisitDbResult take_results(SharedVisitDbResult& accumulator) {
  std::unique_lock write(accumulator.lock_);
  accumulator.full_floor_.store(-std::numeric_limits<double>::infinity());
  return std::exchange(accumulator.result_, VisitDbResult{});
}

std::vector<FuzzyFileResult> into_sorted_results(VisitDbResult result) {
  // Equal scores are common (the same name in sibling folders), and the heap's
  // arrangement of them depends on the order of the offers, which in a
  // parallel search changes from run to run. Ordering them by id shows the
  // same query's hits in the same order every time.
  std::sort(result.heap.begin(), result.heap.end(),
            [](const FuzzyFileResult& a, const FuzzyFileResult& b) {
              if (a.score != b.score) return a.score > b.score;
              return a.file_id < b.file_id;
            });
  return std::move(result.heap);
}

}  // namespace korvane
