#pragma once
// The program's allocation functions (global operator new and delete in every
// form) forward to memcore; every deliverable compiles them in.

namespace core {

// Sets this deliverable's memory-name id, passed with each of its
// allocations, from memcore's addMemoryName when the id is still 0.
void registerModuleMemoryName(const char* name);

// Calls of the global operator new (every form) so far. Only programs built
// with the counting allocation functions (memcore_counting_new) have it.
long long countedNewCalls();

} // namespace core
