// Global allocation functions of every deliverable: all of them go through
// memcore, with this deliverable's memory-name id. Built a second time with
// QV_COUNT_NEW_CALLS for programs that count their allocations.

#include "memcore/GlobalNew.h"
#include "memcore/memcore.h"

#include <new>

#if defined(QV_COUNT_NEW_CALLS)
#include <atomic>
#endif

namespace {

int g_moduleMemoryNameId = 0;

#if defined(QV_COUNT_NEW_CALLS)
std::atomic<long long> g_newCalls{0};
inline void noteNewCall()
{
    g_newCalls.fetch_add(1, std::memory_order_relaxed);
}
#else
inline void noteNewCall() {}
#endif

// memcore ends the process when it cannot supply a block; null comes back only
// after that has begun (its failed state). The standard's new-handler loop
// still holds.
void* allocate(std::size_t size)
{
    noteNewCall();
    for (;;) {
        if (void* p = vosk::zum::memory::qv_malloc(size, g_moduleMemoryNameId))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocate(std::size_t size, std::align_val_t alignment)
{
    noteNewCall();
    for (;;) {
        if (void* p = vosk::zum::memory::qv_malloc_aligned(size, static_cast<std::size_t>(alignment),
                                                           g_moduleMemoryNameId))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateNoThrow(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* allocateNoThrow(std::size_t size, std::align_val_t alignment) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

namespace core {

// Each deliverable keeps its own id.
__attribute__((visibility("hidden"))) void registerModuleMemoryName(const char* name)
{
    if (g_moduleMemoryNameId == 0)
        g_moduleMemoryNameId = vosk::zum::memory::addMemoryName(name);
}

#if defined(QV_COUNT_NEW_CALLS)
long long countedNewCalls()
{
    return g_newCalls.load(std::memory_order_relaxed);
}
#endif

} // namespace core

using vosk::zum::memory::qv_free;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t al) { return allocate(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return allocate(size, al); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return allocateNoThrow(size, al);
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return allocateNoThrow(size, al);
}

// Every block knows its size and alignment: the sized and aligned forms need
// nothing beyond the pointer.
void operator delete(void* p) noexcept { qv_free(p); }
void operator delete[](void* p) noexcept { qv_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { qv_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { qv_free(p); }
void operator delete(void* p, std::size_t) noexcept { qv_free(p); }
void operator delete[](void* p, std::size_t) noexcept { qv_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { qv_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { qv_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { qv_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { qv_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { qv_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { qv_free(p); }
