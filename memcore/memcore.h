#pragma once
// The allocator library every program and library of the system allocates
// through. One instance serves the whole process: a block allocated by one
// library may be freed by another, on any thread.
//
// Blocks are 16-byte aligned. Small blocks requested by the thread that loaded
// the library come from size-class pools; every other block is a heap block.

#include <cstddef>

#if defined(QV_MEMCORE_BUILD)
#define QV_MEMCORE_API __attribute__((visibility("default")))
#else
#define QV_MEMCORE_API
#endif

namespace vosk::zum::memory {

// Allocation. memoryNameId is what addMemoryName returned; it is accepted and
// ignored. A size of 0 is served as 1 byte. A size the allocator cannot
// represent, or that the heap cannot supply, ends the process with a fatal
// memory error; null comes back only after such an error (see below).
QV_MEMCORE_API void* qv_malloc(std::size_t size, int memoryNameId = 0);
// A block aligned to `alignment` (a power of two; larger than 16 takes a heap
// block with slack in front). Freed with qv_free like any other block.
QV_MEMCORE_API void* qv_malloc_aligned(std::size_t size, std::size_t alignment, int memoryNameId = 0);
// Returns a block from either of the above; null is ignored.
QV_MEMCORE_API void qv_free(void* block);
// The size the block was requested with (1 for a request of 0); 0 for null.
QV_MEMCORE_API std::size_t getSizeOfAllocation(void* block);

// Status line, memory names and module notifications.
QV_MEMCORE_API char* getStatus(const char* ignored);
QV_MEMCORE_API int addMemoryName(const char* name);
QV_MEMCORE_API void memory_update_modules(const char* moduleName);

// Allocation dumps and memory traces (tracking is off in this build).
QV_MEMCORE_API void set_all_allocations_to_zero();
QV_MEMCORE_API const char* dump_allocations_to_file(const char* path, int mode);
QV_MEMCORE_API const char* dump_active_allocations_to_file(const char* path);
QV_MEMCORE_API const char* memoryTraceReport();
QV_MEMCORE_API void memoryTraceReportToFile(const char* path);
QV_MEMCORE_API void startMemoryTrace(int& traceId, const char* name);
QV_MEMCORE_API void endMemoryTrace(int traceId);
QV_MEMCORE_API void memoryTraceReset();

// Frame markers.
QV_MEMCORE_API void nextVisualFrame();
QV_MEMCORE_API void nextPhysicFrame();

// Counters and histogram.
QV_MEMCORE_API int get_total_bytes_allocated();
QV_MEMCORE_API long long get_accumulated_bytes_allocated();
QV_MEMCORE_API int get_total_allocation_call_count();
QV_MEMCORE_API int get_accumulated_allocation_call_count();
QV_MEMCORE_API unsigned int histogramCurrentUsedMemory();
QV_MEMCORE_API unsigned int histogramPeakUsedMemory();
QV_MEMCORE_API void histogramDumpToFile(const char* path);
QV_MEMCORE_API void histogramClearPeaks();
QV_MEMCORE_API void histogramClearCurrent();

// Writes a fixed 31-byte text (terminating zero included) to out.
QV_MEMCORE_API void get_callstack_debug_str(char* out, int, int);

// recoverable: true for a warning after which work goes on, false for a fatal
// error. Accepted and not used: memory errors always go to stderr.
using MemoryErrorCallback = void (*)(bool recoverable, const char* text);
QV_MEMCORE_API void register_err_callback(MemoryErrorCallback callback);

// The largest single allocation callers agree to (not consulted by qv_malloc).
QV_MEMCORE_API void set_max_alloc_size(unsigned int size);
QV_MEMCORE_API unsigned int get_max_alloc_size();
QV_MEMCORE_API void reset_max_alloc_size();

// Resource traces. traceId is -1 until resolved; the library writes the
// resolved id into it on first use and the caller passes it back every time.
QV_MEMCORE_API void resourceTraceAllocate(int& traceId, const char* name, int size);
QV_MEMCORE_API void resourceTraceFree(int& traceId, const char* name, int size);

} // namespace vosk::zum::memory
