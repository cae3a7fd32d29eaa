#pragma once
// Introspection for memcore's own tests. Not part of the library's API: only
// the test build of the library (memcore_test, which memcore's tests link in
// place of memcore) has these functions; the shipped library does not export them.

#include "memcore/memcore.h"

namespace vosk::zum::memory::internal {

// True when the library was built to route every block to malloc/free.
QV_MEMCORE_API bool passThrough();

// Where a live block came from.
struct BlockInfo {
    bool pooled = false;
    int classIndex = -1;       // pooled blocks only
    int poolIndex = -1;        // index of the internal pool in its class
    std::size_t slotBytes = 0; // pooled blocks only
};
QV_MEMCORE_API BlockInfo inspectBlock(const void* block);

// The size classes of the pools (none in pass-through mode).
struct ClassInfo {
    std::size_t slotBytes = 0;
    int poolCount = 0;         // internal pools created so far
    int availableHead = -1;    // index of the first internal pool with free slots, -1 for none
};
QV_MEMCORE_API int classCount();
QV_MEMCORE_API ClassInfo inspectClass(int classIndex);

struct PoolInfo {
    unsigned inUse = 0;
    unsigned capacity = 0;
    bool onList = false;       // on its class's list of internal pools with free slots
};
QV_MEMCORE_API PoolInfo inspectPool(int classIndex, int poolIndex);

// The resource identifier table.
struct TraceInfo {
    const char* name = nullptr;
    long long count = 0, maxCount = 0;
    long long bytes = 0, maxBytes = 0;
    int minSize = 0, maxSize = 0;
};
QV_MEMCORE_API int traceEntryCount();
QV_MEMCORE_API bool inspectTrace(int traceId, TraceInfo* out);
QV_MEMCORE_API void resetTraces();

} // namespace vosk::zum::memory::internal
