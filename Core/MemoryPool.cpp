/*
 * Serves equal-sized blocks from one lazily allocated chunk threaded into a free list, where each
 * free block holds the pointer to the next. init fixes the sizes and must come before the first
 * allocate, because it neither releases nor rethreads an existing chunk. allocate pops the list
 * head, passes the call to a chained overflow pool when the chunk is full, and uses the allocator
 * library for requests the pool cannot serve. free finds the owning pool by address and pushes the
 * block back. Nothing here locks, so callers must serialise access.
 */
#include "Core/MemoryPool.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "memcore/memcore.h"

namespace core {

namespace {

// Blocks keep the allocator's 8-byte alignment on 64-bit and have room for
// the free-list link.
constexpr int kBlockAlign = 8;

#if QV_DIAGNOSTICS
// & binds looser than << and tighter than ?:, so callers can append text with << while both
// branches stay void.
#define MP_ASSERT(condition, expressionText)                                                                  \
    (condition) ? (void)0 : ::core::DebugVoidify() & QV_DEBUG_MESSAGE(::core::DLAssert, expressionText)
#else
#define MP_ASSERT(condition, expressionText) QV_DEBUG_CHECK_DISABLED(::core::DLAssert, condition)
#endif

} // namespace

MemoryPool::MemoryPool() = default;

MemoryPool::~MemoryPool()
{
    if (mOverflow)
        mOverflow->release();
    // Blocks still in use from this chunk become invalid here.
    vosk::zum::memory::qv_free(mMemory);
}

void* MemoryPool::queryInterface(int interfaceId)
{
    if (interfaceId == kIdRefCounted)
        return static_cast<IRefCounted*>(this);
    if (interfaceId == kIdMemoryPool)
        return this;
    return nullptr;
}

int MemoryPool::init(int blockSize, int chunkBytes, bool flag)
{
    if (blockSize < kBlockAlign)
        blockSize = kBlockAlign;
    // Rounds up to a multiple of 8: 20 becomes 24. With 100 chunk bytes that gives 4 blocks, and
    // the last 4 bytes stay unused.
    mMaxAllocSize = (blockSize + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
    mMaxAllocChunkSize = chunkBytes > 0 ? chunkBytes : 0;
    mFlag = flag;
    mNumAllocs = 0;
    mMaxNumAllocs = mMaxAllocChunkSize / mMaxAllocSize;
    MP_ASSERT(mMaxNumAllocs > 0, "mMaxNumAllocs > 0") << "allocChunkSize < allocMaxSize";
    return mMaxNumAllocs;
}

void* MemoryPool::allocate(std::size_t size, const char* /*file*/, int /*line*/)
{
    return allocate(size);
}

void* MemoryPool::allocate(std::size_t size)
{
    MP_ASSERT(size <= (size_t)mMaxAllocSize, "size <= (size_t) mMaxAllocSize") << "";
    // A request larger than a block, or a pool whose chunk holds no block,
    // is served by the allocator library; free hands such blocks back there.
    if (size > static_cast<std::size_t>(mMaxAllocSize) || mMaxNumAllocs <= 0)
        return vosk::zum::memory::qv_malloc(size == 0 ? 1 : size);

    // Each pool in the chain counts its own blocks, so a block freed in an earlier pool is reused
    // before the later ones are asked.
    if (mNumAllocs >= mMaxNumAllocs) {
        if (!mOverflow) {
            mOverflow = new MemoryPool();
            mOverflow->init(mMaxAllocSize, mMaxAllocChunkSize, mFlag);
            mOverflow->mOwner = this;
        }
        return mOverflow->allocate(size);
    }

    if (!mMemory) {
        mMemory = static_cast<char*>(vosk::zum::memory::qv_malloc(static_cast<std::size_t>(mMaxNumAllocs) *
                                                                  static_cast<std::size_t>(mMaxAllocSize)));
        if (!mMemory)
            return nullptr;
        for (int i = 0; i < mMaxNumAllocs; ++i) {
            char* block = mMemory + static_cast<std::size_t>(i) * mMaxAllocSize;
            // The last block's null link ends the list. It becomes the head just when mNumAllocs
            // reaches mMaxNumAllocs, so the test above keeps a null head from being popped.
            char* next = i + 1 < mMaxNumAllocs ? block + mMaxAllocSize : nullptr;
            *reinterpret_cast<char**>(block) = next;
        }
        mCurrentMemoryPtr = mMemory;
    }

    MP_ASSERT(mCurrentMemoryPtr >= mMemory && mCurrentMemoryPtr < mMemory + mMaxAllocChunkSize,
              "mCurrentMemoryPtr >= mMemory && mCurrentMemoryPtr < mMemory + mMaxAllocChunkSize")
        << "Overwritten memory in pool??";
    char* block = mCurrentMemoryPtr;
    ++mNumAllocs;
    mCurrentMemoryPtr = *reinterpret_cast<char**>(block);
    return block;
}

bool MemoryPool::holds(const void* block) const
{
    // Only the blocks actually allocated: the chunk size may leave a tail
    // that belongs to some other allocation.
    const char* p = static_cast<const char*>(block);
    return mMemory && p >= mMemory &&
           p < mMemory + static_cast<std::size_t>(mMaxNumAllocs) * static_cast<std::size_t>(mMaxAllocSize);
}

void MemoryPool::free(void* block, const char* /*file*/, int /*line*/)
{
    free(block);
}

void MemoryPool::free(void* block)
{
    if (!block)
        return;
    // The search runs from this pool onward, so a block must be freed through the pool that was
    // asked for it, not through a later one in the chain.
    for (MemoryPool* pool = this; pool; pool = pool->mOverflow) {
        if (pool->holds(block)) {
            *static_cast<char**>(block) = pool->mCurrentMemoryPtr;
            pool->mCurrentMemoryPtr = static_cast<char*>(block);
            --pool->mNumAllocs;
            return;
        }
    }
    vosk::zum::memory::qv_free(block);
}

MemoryPool* createMemoryPool(int blockSize, int chunkBytes, bool flag, int classId)
{
    if (!g_classManager)
        return nullptr;
    void* object = classId != 0 ? g_classManager->createObject(classId, kIdMemoryPool)
                                : g_classManager->createDefaultObject(kIdMemoryPool);
    auto* pool = static_cast<MemoryPool*>(object);
    if (pool)
        pool->init(blockSize, chunkBytes, flag);
    return pool;
}

} // namespace core
