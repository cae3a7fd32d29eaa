#pragma once
// Fixed-size block pool: hands out blocks of one size from one chunk,
// allocated on first use, chaining an overflow pool when the chunk is full.

#include "Core/IRefCounted.h"

#include <cstddef>

namespace core {

constexpr int kIdMemoryPool = 40005;
constexpr int kClassIdMemoryPool = 40051;

class MemoryPool : public RefCounted<IRefCounted> {
public:
    MemoryPool();

    void* queryInterface(int interfaceId) override;

    virtual void* allocate(std::size_t size, const char* file, int line);
    // Every block has the pool's block size, whatever size asks for.
    virtual void* allocate(std::size_t size);
    virtual void free(void* block, const char* file, int line);
    // A block no pool of the chain holds goes back to the allocator library.
    virtual void free(void* block);
    // Block size rounded up to a multiple of 8 (the block alignment); returns
    // the number of blocks per chunk. Allocates nothing yet.
    virtual int init(int blockSize, int chunkBytes, bool flag);

    int getBlockSize() const { return mMaxAllocSize; }
    int getBlocksPerChunk() const { return mMaxNumAllocs; }
    int getBlocksInUse() const { return mNumAllocs; }
    const MemoryPool* getOverflowPool() const { return mOverflow; }

protected:
    ~MemoryPool() override;

private:
    bool holds(const void* block) const;

    int mMaxAllocSize = 0;
    int mMaxAllocChunkSize = 0;
    bool mFlag = false;
    MemoryPool* mOverflow = nullptr;
    MemoryPool* mOwner = nullptr;
    char* mMemory = nullptr;
    char* mCurrentMemoryPtr = nullptr;
    int mNumAllocs = 0;
    int mMaxNumAllocs = 0;
};

// Creates a pool through the class manager (classId 0: the default class of
// the pool interface) and initialises it; null when that fails.
MemoryPool* createMemoryPool(int blockSize, int chunkBytes, bool flag, int classId);

} // namespace core
