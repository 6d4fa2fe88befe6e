#pragma once

// Linked into a test program, replaces the global operator new so that a test
// can make large allocations fail, as they do when memory runs out.

#include <cstddef>

namespace korvane::testing {

// From now on, allocations of `bytes` or more fail with std::bad_alloc, once
// the first `allowed` of them have been made.
void fail_large_allocations(std::size_t bytes, int allowed = 0);

// Ends fail_large_allocations.
void allow_all_allocations();

}  // namespace korvane::testing
