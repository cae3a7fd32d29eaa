// The allocator on the owning thread and on others: size classes, slot reuse,
// chained internal pools, heap blocks, blocks freed across threads and the
// global allocation functions. Pool-specific checks are skipped when the build
// routes every block to malloc.

#include "memcore/MemcoreInternal.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace mem = vosk::zum::memory;
namespace inspect = vosk::zum::memory::internal;

namespace {

#define SKIP_WITHOUT_POOLS()                                                  \
    do {                                                                      \
        if (inspect::passThrough())                                           \
            GTEST_SKIP() << "pass-through build: every block comes from malloc"; \
    } while (0)

bool aligned(const void* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

int classOfSlot(std::size_t slotBytes)
{
    for (int c = 0; c < inspect::classCount(); ++c)
        if (inspect::inspectClass(c).slotBytes == slotBytes)
            return c;
    return -1;
}

// Sum of the slots in use over every internal pool of a class.
unsigned slotsInUse(int classIndex)
{
    unsigned sum = 0;
    for (int i = 0; i < inspect::inspectClass(classIndex).poolCount; ++i)
        sum += inspect::inspectPool(classIndex, i).inUse;
    return sum;
}

struct ClassCase {
    std::size_t request;
    bool pooled;         // on the owning thread, in a pooled build
    std::size_t slot;    // slot bytes of a pooled block
};

const ClassCase kClassCases[] = {
    {0, true, 16},  {1, true, 16},  {8, true, 16},  {9, true, 32},    {24, true, 32},     {25, true, 48},
    {40, true, 48}, {41, true, 64}, {56, true, 64}, {57, true, 80},   {72, true, 80},     {73, true, 96},
    {84, true, 96}, {85, false, 0}, {96, false, 0}, {4096, false, 0}, {1 << 20, false, 0},
};

TEST(MemcoreAllocator, RequestedSizeChoosesPoolOrHeapAndSlot)
{
    for (const ClassCase& c : kClassCases) {
        SCOPED_TRACE(c.request);
        void* p = mem::qv_malloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(aligned(p, 16));
        std::size_t usable = std::max<std::size_t>(c.request, 1);
        EXPECT_EQ(mem::getSizeOfAllocation(p), usable);
        std::memset(p, 0xAB, usable);
        inspect::BlockInfo info = inspect::inspectBlock(p);
        if (inspect::passThrough()) {
            EXPECT_FALSE(info.pooled);
        } else {
            EXPECT_EQ(info.pooled, c.pooled);
            EXPECT_EQ(info.slotBytes, c.slot);
        }
        mem::qv_free(p);
    }
}

// Every pooled size, two blocks at a time: each holds its full size without
// touching its neighbour, and lies in the smallest slot that holds it with its
// 8-byte header.
TEST(MemcoreAllocator, EveryPooledSizeFitsItsSlot)
{
    SKIP_WITHOUT_POOLS();
    for (std::size_t size = 0; size <= 84; ++size) {
        SCOPED_TRACE(size);
        std::size_t usable = std::max<std::size_t>(size, 1);
        auto* a = static_cast<unsigned char*>(mem::qv_malloc(size));
        auto* b = static_cast<unsigned char*>(mem::qv_malloc(size));
        std::memset(a, 0x11, usable);
        std::memset(b, 0x22, usable);
        EXPECT_TRUE(std::all_of(a, a + usable, [](unsigned char v) { return v == 0x11; }));
        EXPECT_EQ(mem::getSizeOfAllocation(a), usable);
        EXPECT_EQ(mem::getSizeOfAllocation(b), usable);
        inspect::BlockInfo info = inspect::inspectBlock(a);
        EXPECT_TRUE(info.pooled);
        EXPECT_EQ(info.slotBytes, (usable + 8 + 15) / 16 * 16);
        mem::qv_free(b);
        mem::qv_free(a);
    }
}

TEST(MemcoreAllocator, FreedSlotIsTheNextOneHandedOut)
{
    SKIP_WITHOUT_POOLS();
    void* a = mem::qv_malloc(20);
    void* b = mem::qv_malloc(20);
    mem::qv_free(a);
    void* c = mem::qv_malloc(12);  // same class (9 to 24 bytes)
    mem::qv_free(b);
    mem::qv_free(c);
    void* d = mem::qv_malloc(24);
    void* e = mem::qv_malloc(9);
    EXPECT_EQ(c, a);
    EXPECT_EQ(d, c);  // last in, first out
    EXPECT_EQ(e, b);
    mem::qv_free(d);
    mem::qv_free(e);
}

// Filling the class's internal pools chains a new one; a pool leaves the list
// of pools with free slots with the allocation that takes its last slot, and
// freeing one of its slots puts it back at the front.
TEST(MemcoreAllocator, FullInternalPoolChainsANewOne)
{
    SKIP_WITHOUT_POOLS();
    const int cls = classOfSlot(96);
    ASSERT_GE(cls, 0);
    const inspect::ClassInfo before = inspect::inspectClass(cls);
    const unsigned capacity = inspect::inspectPool(cls, 0).capacity;
    EXPECT_EQ(capacity, (0x100000u - 8) / 96);

    std::vector<void*> blocks;
    blocks.reserve(static_cast<std::size_t>(capacity) * (before.poolCount + 1));
    while (inspect::inspectClass(cls).poolCount == before.poolCount &&
           blocks.size() <= static_cast<std::size_t>(capacity) * before.poolCount)
        blocks.push_back(mem::qv_malloc(84));
    const int newIndex = before.poolCount;
    const inspect::ClassInfo grown = inspect::inspectClass(cls);
    const inspect::BlockInfo last = inspect::inspectBlock(blocks.back());
    ASSERT_EQ(grown.poolCount, newIndex + 1);
    EXPECT_EQ(last.poolIndex, newIndex);
    EXPECT_EQ(grown.availableHead, newIndex);
    for (int i = 0; i < newIndex; ++i) {
        inspect::PoolInfo pool = inspect::inspectPool(cls, i);
        EXPECT_EQ(pool.inUse, pool.capacity) << "pool " << i;
        EXPECT_FALSE(pool.onList) << "pool " << i;
    }

    // A block of the last pool that was full.
    void* victim = nullptr;
    for (void* b : blocks)
        if (inspect::inspectBlock(b).poolIndex == newIndex - 1)
            victim = b;
    ASSERT_NE(victim, nullptr);
    mem::qv_free(victim);
    const inspect::ClassInfo afterFree = inspect::inspectClass(cls);
    const inspect::PoolInfo victimPool = inspect::inspectPool(cls, newIndex - 1);
    void* again = mem::qv_malloc(73);
    const inspect::ClassInfo afterRefill = inspect::inspectClass(cls);

    EXPECT_EQ(afterFree.availableHead, newIndex - 1);
    EXPECT_TRUE(victimPool.onList);
    EXPECT_EQ(victimPool.inUse, victimPool.capacity - 1);
    EXPECT_EQ(again, victim);
    EXPECT_EQ(afterRefill.availableHead, newIndex);  // full again: off the list

    for (void* b : blocks)
        mem::qv_free(b);
    EXPECT_TRUE(inspect::inspectPool(cls, newIndex - 1).onList);
}

TEST(MemcoreAllocator, OtherThreadsGetHeapBlocksThatAnyThreadMayFree)
{
    void* kept = nullptr;
    void* passed = nullptr;
    inspect::BlockInfo keptInfo, passedInfo;
    std::thread worker([&] {
        kept = mem::qv_malloc(20);
        passed = mem::qv_malloc(0);
        keptInfo = inspect::inspectBlock(kept);
        passedInfo = inspect::inspectBlock(passed);
        std::memset(kept, 1, 20);
    });
    worker.join();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(passed, nullptr);
    EXPECT_FALSE(keptInfo.pooled);
    EXPECT_FALSE(passedInfo.pooled);
    EXPECT_TRUE(aligned(kept, 16));
    EXPECT_EQ(mem::getSizeOfAllocation(kept), 20u);
    EXPECT_EQ(mem::getSizeOfAllocation(passed), 1u);
    mem::qv_free(kept);  // on the owning thread
    std::thread([passed] { mem::qv_free(passed); }).join();  // on a third thread
}

// Heap blocks freed at the top of the C library's heap stay with the process
// for the next blocks (a level's unload followed by the next level's load)
// instead of going back to the system, which would make every page of them
// fault in again.
TEST(MemcoreAllocator, FreedHeapMemoryIsKeptForTheNextBlocks)
{
    SKIP_WITHOUT_POOLS();
    constexpr std::size_t kBlock = 2400;
    constexpr int kBlocks = 2000;  // about 4.6 MB
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(mem::qv_malloc(kBlock));
        ASSERT_FALSE(inspect::inspectBlock(blocks.back()).pooled);
        std::memset(blocks.back(), 1, kBlock);
    }
    const std::size_t grown = mallinfo2().arena;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        mem::qv_free(*it);
    // The heap does not shrink (the C library's default gives back all but
    // 128 KB of the top once these are freed).
    EXPECT_EQ(mallinfo2().arena, grown);
}

TEST(MemcoreAllocator, PooledBlockFreedOnAnotherThreadIsReclaimedByTheOwner)
{
    SKIP_WITHOUT_POOLS();
    void* p = mem::qv_malloc(40);
    const inspect::BlockInfo info = inspect::inspectBlock(p);
    ASSERT_TRUE(info.pooled);
    std::thread([p] { mem::qv_free(p); }).join();
    void* again = mem::qv_malloc(33);  // drains the returned blocks first
    EXPECT_EQ(again, p);
    EXPECT_EQ(mem::getSizeOfAllocation(again), 33u);
    mem::qv_free(again);
}

TEST(MemcoreAllocator, ManyThreadsReturnPooledBlocksConcurrently)
{
    SKIP_WITHOUT_POOLS();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    const int cls = classOfSlot(80);
    const unsigned baseline = slotsInUse(cls);
    std::vector<std::vector<void*>> batches(kThreads);
    for (auto& batch : batches)
        for (int i = 0; i < kPerThread; ++i)
            batch.push_back(mem::qv_malloc(60));
    const unsigned allocated = slotsInUse(cls);

    std::vector<std::thread> threads;
    for (auto& batch : batches)
        threads.emplace_back([&batch] {
            for (void* p : batch)
                mem::qv_free(p);
        });
    for (auto& t : threads)
        t.join();
    mem::qv_free(mem::qv_malloc(1));  // the owner's next call takes them back
    const unsigned returned = slotsInUse(cls);

    EXPECT_EQ(allocated, baseline + kThreads * kPerThread);
    EXPECT_EQ(returned, baseline);
    // Reused: the owner's next blocks of the class come from the returned ones.
    void* reused = mem::qv_malloc(60);
    bool found = false;
    for (auto& batch : batches)
        found = found || std::find(batch.begin(), batch.end(), reused) != batch.end();
    EXPECT_TRUE(found);
    mem::qv_free(reused);
}

TEST(MemcoreAllocator, SizeOfAllocation)
{
    EXPECT_EQ(mem::getSizeOfAllocation(nullptr), 0u);
    mem::qv_free(nullptr);  // ignored

    struct Case {
        std::size_t size, alignment;
    };
    const Case cases[] = {{0, 16},         {5, 16},          {84, 16},           {85, 16},
                          {100000, 16},    {100, 64},        {1, 4096},          {5000, 256},
                          {(1 << 17), 16}, {300000, 1 << 17}, {200000, 1 << 18}, {5 << 20, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " aligned " << c.alignment);
        void* p = mem::qv_malloc_aligned(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(aligned(p, c.alignment));
        EXPECT_EQ(mem::getSizeOfAllocation(p), std::max<std::size_t>(c.size, 1));
        std::memset(p, 0x5A, std::max<std::size_t>(c.size, 1));
        if (c.alignment > 16) {
            EXPECT_FALSE(inspect::inspectBlock(p).pooled);
        }
        mem::qv_free(p);
    }
}

TEST(MemcoreAllocator, AlignmentThatIsNoPowerOfTwoIsRoundedUp)
{
    void* p = mem::qv_malloc_aligned(10, 48);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(aligned(p, 64));
    EXPECT_EQ(mem::getSizeOfAllocation(p), 10u);
    mem::qv_free(p);
}

// The sized forms, where the compiler has them (clang 14 needs
// -fsized-deallocation for them; the plain forms stand in there).
void deleteSized(void* p, std::size_t size)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size);
#else
    (void)size;
    ::operator delete(p);
#endif
}

void deleteArraySized(void* p, std::size_t size)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete[](p, size);
#else
    (void)size;
    ::operator delete[](p);
#endif
}

void deleteSizedAligned(void* p, std::size_t size, std::align_val_t al)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size, al);
#else
    (void)size;
    ::operator delete(p, al);
#endif
}

void deleteArraySizedAligned(void* p, std::size_t size, std::align_val_t al)
{
#if defined(__cpp_sized_deallocation)
    ::operator delete[](p, size, al);
#else
    (void)size;
    ::operator delete[](p, al);
#endif
}

struct alignas(64) Wide {
    unsigned char bytes[64];
};

TEST(MemcoreGlobalNew, EveryFormGoesThroughMemcore)
{
    int* one = new int(7);
    EXPECT_EQ(mem::getSizeOfAllocation(one), sizeof(int));
    EXPECT_EQ(inspect::inspectBlock(one).pooled, !inspect::passThrough());
    delete one;

    char* text = new char[100];
    EXPECT_EQ(mem::getSizeOfAllocation(text), 100u);
    delete[] text;

    int* quiet = new (std::nothrow) int[3];
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(mem::getSizeOfAllocation(quiet), 3 * sizeof(int));
    delete[] quiet;

    void* empty = ::operator new(0);
    EXPECT_EQ(mem::getSizeOfAllocation(empty), 1u);
    deleteSized(empty, 0);

    void* sized = ::operator new[](48);
    EXPECT_EQ(mem::getSizeOfAllocation(sized), 48u);
    deleteArraySized(sized, 48);

    Wide* wide = new Wide;
    EXPECT_TRUE(aligned(wide, 64));
    EXPECT_EQ(mem::getSizeOfAllocation(wide), sizeof(Wide));
    EXPECT_FALSE(inspect::inspectBlock(wide).pooled);
    delete wide;

    Wide* wides = new Wide[3];
    EXPECT_TRUE(aligned(wides, 64));
    EXPECT_EQ(mem::getSizeOfAllocation(wides), 3 * sizeof(Wide));
    delete[] wides;

    Wide* quietWide = new (std::nothrow) Wide;
    ASSERT_NE(quietWide, nullptr);
    EXPECT_TRUE(aligned(quietWide, 64));
    delete quietWide;

    const auto al = std::align_val_t{128};
    void* raw = ::operator new(200, al, std::nothrow);
    EXPECT_TRUE(aligned(raw, 128));
    ::operator delete(raw, al, std::nothrow);
    raw = ::operator new[](200, al);
    EXPECT_TRUE(aligned(raw, 128));
    deleteArraySizedAligned(raw, 200, al);
    raw = ::operator new[](10, al, std::nothrow);
    ::operator delete[](raw, al);
    raw = ::operator new(10, al);
    deleteSizedAligned(raw, 10, al);
    raw = ::operator new(10, std::nothrow);
    ::operator delete(raw, std::nothrow);
    raw = ::operator new[](10, std::nothrow);
    ::operator delete[](raw, std::nothrow);
}

} // namespace
