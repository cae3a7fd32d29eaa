#include "memcore/memcore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vosk::zum::memory {

namespace {
// Each block carries its requested size in a 16-byte header so blocks stay
// 16-byte aligned.
constexpr std::size_t kHeader = 16;
}

void* qv_malloc(std::size_t size, int)
{
    if (size == 0)
        size = 1;
    if (size > SIZE_MAX - kHeader)
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!raw)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    return raw + kHeader;
}

void qv_free(void* block)
{
    if (!block)
        return;
    std::free(static_cast<unsigned char*>(block) - kHeader);
}

int getSizeOfAllocation(void* block)
{
    if (!block)
        return 0;
    std::size_t size;
    std::memcpy(&size, static_cast<unsigned char*>(block) - kHeader, sizeof size);
    return static_cast<int>(size);
}

void memory_update_modules(const char*) {}
void nextVisualFrame() {}
void nextPhysicFrame() {}

} // namespace vosk::zum::memory
