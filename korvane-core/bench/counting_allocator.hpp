#pragma once

#include <cstdint>

// Linking counting_allocator.cpp into a program replaces the global operator
// new, so that a benchmark can count the heap allocations of the code it runs.
std::uint64_t heap_allocations();
