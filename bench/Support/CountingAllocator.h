#pragma once
// Allocation counting for benchmark programs that link the counting
// allocator (bench/Support/CountingAllocator.cpp) in place of the shared
// allocation functions.

namespace benchsupport {

// Calls of the global operator new so far.
long long countedAllocations();

} // namespace benchsupport
