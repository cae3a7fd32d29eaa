#pragma once
// The allocator library every program and library of the system allocates through.

#include <cstddef>

#if defined(QV_MEMCORE_BUILD)
#define QV_MEMCORE_API __attribute__((visibility("default")))
#else
#define QV_MEMCORE_API
#endif

namespace vosk::zum::memory {

QV_MEMCORE_API void* qv_malloc(std::size_t size, int memoryNameId = 0);
QV_MEMCORE_API void qv_free(void* block);
QV_MEMCORE_API int getSizeOfAllocation(void* block);

QV_MEMCORE_API void memory_update_modules(const char* moduleName);
QV_MEMCORE_API void nextVisualFrame();
QV_MEMCORE_API void nextPhysicFrame();

} // namespace vosk::zum::memory
