// The global operator new and delete of a benchmark program that counts its
// allocations: every form forwards to memcore, as the deliverables' shared
// allocation functions do, and counts one call.

#include "Support/CountingAllocator.h"

#include "memcore/memcore.h"

#include <atomic>
#include <new>

namespace {

std::atomic<long long> g_allocations{0};

void* countedAllocate(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = vosk::zum::memory::qv_malloc(size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocate(std::size_t size, std::align_val_t alignment)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = vosk::zum::memory::qv_malloc_aligned(size, static_cast<std::size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAllocate(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAllocate(size, a); }
void operator delete(void* p) noexcept { vosk::zum::memory::qv_free(p); }
void operator delete[](void* p) noexcept { vosk::zum::memory::qv_free(p); }
void operator delete(void* p, std::size_t) noexcept { vosk::zum::memory::qv_free(p); }
void operator delete[](void* p, std::size_t) noexcept { vosk::zum::memory::qv_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { vosk::zum::memory::qv_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { vosk::zum::memory::qv_free(p); }

namespace benchsupport {

long long countedAllocations()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace benchsupport

void operator delete(void* p, std::size_t, std::align_val_t) noexcept { vosk::zum::memory::qv_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { vosk::zum::memory::qv_free(p); }
