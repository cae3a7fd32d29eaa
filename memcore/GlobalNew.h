#pragma once
// The program's allocation functions (global operator new and delete in every
// form) forward to memcore; every deliverable compiles them in.

namespace core {

// Sets this deliverable's memory-name id, passed with each of its
// allocations, from memcore's addMemoryName when the id is still 0.
void registerModuleMemoryName(const char* name);

} // namespace core
