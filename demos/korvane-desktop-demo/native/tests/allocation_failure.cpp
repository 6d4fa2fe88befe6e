/*
 * Replaces the global operator new and delete with malloc and free, making requests at or above a
 * set size fail once a countdown of allowed ones runs out.
 */
#include "allocation_failure.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace korvane::testing {
namespace {

std::atomic<std::size_t> failing_from{0};  // 0: nothing fails
std::atomic<int> still_allowed{0};

}  // namespace

void fail_large_allocations(std::size_t bytes, int allowed) {
  still_allowed.store(allowed);
  failing_from.store(bytes);
}

void allow_all_allocations() {
  failing_from.store(0);
}

}  // namespace korvane::testing

void* operator new(std::size_t size) {
  using namespace korvane::testing;
  const std::size_t from = failing_from.load(std::memory_order_relaxed);
  // Each large request counts down, so allowed 1 lets one through (1 to 0) and fails the next (0
  // to -1); with from at 0 nothing fails.
  if (from != 0 && size >= from && still_allowed.fetch_sub(1) <= 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
