// Global allocation functions of every deliverable: all of them go through memcore.

#include "memcore/memcore.h"

#include <new>

using vosk::zum::memory::qv_free;
using vosk::zum::memory::qv_malloc;

namespace {
void* allocOrThrow(std::size_t size)
{
    void* p = qv_malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) { return allocOrThrow(size); }
void* operator new[](std::size_t size) { return allocOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qv_malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qv_malloc(size); }
void operator delete(void* p) noexcept { qv_free(p); }
void operator delete[](void* p) noexcept { qv_free(p); }
void operator delete(void* p, std::size_t) noexcept { qv_free(p); }
void operator delete[](void* p, std::size_t) noexcept { qv_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { qv_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { qv_free(p); }
