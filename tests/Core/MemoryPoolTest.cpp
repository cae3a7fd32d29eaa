/*
 * Exercises a pool that cuts one chunk into equal blocks and turns to a second pool or the general
 * allocator for what the chunk cannot serve. free() takes pointers from all of these sources and
 * has to find where each belongs, while the in-use count covers only the pool's own chunk. Tests
 * that provoke a diagnostic announce its text beforehand. The last test creates pools through the
 * class manager, using the global manager pointer.
 */
#include "Core/MemoryPool.h"
#include "DiagnosticReports.h"

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace core;

class MemoryPoolTest : public ::testing::Test {
protected:
    // The pool is reference counted, so it is released, not deleted. This also runs when an ASSERT
    // has ended the test early.
    void TearDown() override { pool->release(); }
    MemoryPool* pool = new MemoryPool();
};

TEST_F(MemoryPoolTest, InitRoundsTheBlockSizeToTheAlignment)
{
    qvtest::expectDiagnostic("(mMaxNumAllocs > 0) allocChunkSize < allocMaxSize");
    // Sizes are rounded up to a multiple of 8, with 8 as the minimum, and only whole blocks count:
    // 17 becomes 24, and 64 bytes hold two of those. A 64-byte block does not fit into 32 bytes,
    // which gives 0 blocks and the diagnostic.
    const struct {
        int blockSize, chunkBytes, blockSizeOut, blocks;
    } cases[] = {
        {10, 100, 16, 6}, {16, 100, 16, 6}, {17, 64, 24, 2}, {1, 64, 8, 8}, {0, 64, 8, 8}, {64, 32, 64, 0},
    };
    // One pool is initialised again for each case, so init must replace the previous layout
    // completely.
    for (const auto& c : cases) {
        EXPECT_EQ(pool->init(c.blockSize, c.chunkBytes, false), c.blocks) << c.blockSize << "/" << c.chunkBytes;
        EXPECT_EQ(pool->getBlockSize(), c.blockSizeOut);
        EXPECT_EQ(pool->getBlocksInUse(), 0);
    }
}

TEST_F(MemoryPoolTest, OverflowPoolTakesWhatTheChunkCannot)
{
    ASSERT_EQ(pool->init(10, 100, true), 6);
    std::vector<void*> blocks;
    // The chunk holds 100 / 16 = 6 blocks, so the seventh request has to come from the overflow
    // pool. The memset fills all 16 rounded bytes, not just the 10 requested.
    for (int i = 0; i < 7; ++i) {
        void* block = pool->allocate(10);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        std::memset(block, 0xAB, 16);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool->getBlocksInUse(), 6);
    const MemoryPool* overflow = pool->getOverflowPool();
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(overflow->getBlocksInUse(), 1);
    EXPECT_EQ(overflow->getBlockSize(), 16);

    pool->free(blocks[6]);
    EXPECT_EQ(overflow->getBlocksInUse(), 0);
    pool->free(blocks[0]);
    EXPECT_EQ(pool->getBlocksInUse(), 5);
    // The freed block is the next one handed out.
    EXPECT_EQ(pool->allocate(8), blocks[0]);
    // Distinct blocks.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t j = i + 1; j < blocks.size(); ++j)
            EXPECT_NE(blocks[i], blocks[j]);
}

TEST_F(MemoryPoolTest, ForeignAndOversizedBlocksGoToTheAllocator)
{
    qvtest::expectDiagnostic("(size <= (size_t) mMaxAllocSize)");
    ASSERT_EQ(pool->init(16, 64, false), 4);
    void* mine = pool->allocate(16);
    void* foreign = vosk::zum::memory::qv_malloc(32);
    pool->free(foreign);
    // The foreign block was not cut from the chunk, so freeing it must not lower the count, which
    // still covers mine.
    EXPECT_EQ(pool->getBlocksInUse(), 1);

    // A request larger than a block is never squeezed into one.
    void* big = pool->allocate(100);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0, 100);
    EXPECT_EQ(pool->getBlocksInUse(), 1);
    pool->free(big);
    pool->free(mine);
    EXPECT_EQ(pool->getBlocksInUse(), 0);
    pool->free(nullptr);
}

TEST_F(MemoryPoolTest, PoolWithoutRoomForABlockStillServes)
{
    qvtest::expectDiagnostic("(mMaxNumAllocs > 0) allocChunkSize < allocMaxSize");
    ASSERT_EQ(pool->init(64, 32, false), 0);
    // With no blocks and no overflow pool, the memory has to come from the allocator, and free()
    // must return it there.
    void* block = pool->allocate(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool->getOverflowPool(), nullptr);
    pool->free(block);
}

// Minimal module that registers MemoryPool as its single class and no singletons, which is enough
// for the class manager to create pools by id.
class CoreTestModule : public RefCounted<IModule> {
public:
    void* queryInterface(int interfaceId) override
    {
        return interfaceId == kIdRefCounted ? static_cast<IRefCounted*>(this) : nullptr;
    }
    void registerClasses(std::vector<ClassInfo>& classes) override
    {
        classes.push_back({kClassIdMemoryPool, "vosk.zum.MemoryPool.Standard", &createInstance<MemoryPool>});
    }
    void registerSingletons(std::vector<SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

TEST(MemoryPoolCreationTest, CreatedThroughTheClassManager)
{
    ClassManager* saved = g_classManager;
    // Without a manager, creation returns null. The saved pointer is restored at the end because
    // the manager is global to all tests.
    g_classManager = nullptr;
    EXPECT_EQ(createMemoryPool(16, 64, false, kClassIdMemoryPool), nullptr);

    g_classManager = new ClassManager();
    auto* module = new CoreTestModule();
    g_classManager->registerServer(module);

    MemoryPool* byId = createMemoryPool(12, 64, false, kClassIdMemoryPool);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->getBlockSize(), 16);
    EXPECT_EQ(byId->getBlocksPerChunk(), 4);
    byId->release();

    // Class id 0 asks for the default class of the interface, so creation fails until
    // setDefaultClass names one.
    EXPECT_EQ(createMemoryPool(16, 64, false, 0), nullptr); // no default class yet
    g_classManager->setDefaultClass(kIdMemoryPool, kClassIdMemoryPool);
    MemoryPool* byDefault = createMemoryPool(16, 64, false, 0);
    ASSERT_NE(byDefault, nullptr);
    byDefault->release();

    // The module is unregistered while the manager still exists; only then are the test's own
    // references to both dropped.
    g_classManager->unregisterServer(module);
    module->release();
    g_classManager->release();
    g_classManager = saved;
}

} // namespace
