// Heap allocations counted by the benchmark program itself: it replaces the
// global operator new (allocation_counter.cpp), so every allocation of the
// game, the engine and the libraries they call through operator new counts.
#pragma once

#include <cstdint>

namespace bench {

/// Allocations through operator new since the program started.
std::uint64_t AllocationCount();

}  // namespace bench
