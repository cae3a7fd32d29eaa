// Fatal and recoverable memory errors: the report on stderr under the error
// title, then abort() for a fatal one; the failed state that follows.

#include "memcore/MemcoreInternal.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace mem = vosk::zum::memory;
namespace inspect = vosk::zum::memory::internal;

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#endif

const char* const kBadHeader =
    "QV7300 Memory Error: memcore\\.dll: chunkPools::free fails, should not come here!";

std::uint64_t& headerOf(void* block)
{
    return static_cast<std::uint64_t*>(block)[-1];
}

// A pooled header (bit 1) with block size n (bits 2-16) and internal-pool
// index (bits 17 up).
std::uint64_t pooledHeader(std::uint64_t n, std::uint64_t index)
{
    return (index << 17) | (n << 2) | 2;
}

struct Corruption {
    const char* what;
    std::uint64_t header;
};

// Headers that name no pool holding the block. Written over a live block of
// 20 bytes; in a pooled build that block lies in internal pool 0 of the class
// of 9 to 24 bytes, not in pool 0 of the 64-byte class.
const Corruption kCorruptions[] = {
    {"index above 511", pooledHeader(28, 600)},
    {"no class for the size", pooledHeader(3, 0)},
    {"size above the pooling limit", pooledHeader(200, 0)},
    {"internal pool never created", pooledHeader(28, 511)},
    {"another class's pool", pooledHeader(60, 0)},
    {"free-slot mark", pooledHeader(28, 0) | 1},
};

TEST(MemcoreFatalDeathTest, CorruptedHeaderEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Corruption& c : kCorruptions) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                void* p = mem::qv_malloc(20);
                headerOf(p) = c.header;
                mem::qv_free(p);
            },
            kBadHeader);
    }
}

// A pointer into the middle of a block, behind a copy of the block's own
// header, is no block at all. In a pooled build the pointer lies 16 bytes or
// more past a slot boundary of the classes with 48-, 64-, 80- and 96-byte
// slots: on a 16-, 32- or 48-byte boundary that is not the slot size's.
TEST(MemcoreFatalDeathTest, PointerIntoABlockEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::size_t request, at;
    };
    const Case cases[] = {{40, 16}, {40, 32}, {56, 16}, {56, 32}, {56, 48},
                          {72, 16}, {72, 48}, {84, 32}, {84, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " bytes, pointer at " << c.at);
        EXPECT_DEATH(
            {
                auto* p = static_cast<unsigned char*>(mem::qv_malloc(c.request));
                const std::uint64_t header = headerOf(p);
                std::memset(p, 0, c.request);
                headerOf(p + c.at) = header;
                mem::qv_free(p + c.at);
            },
            kBadHeader);
    }
}

TEST(MemcoreFatalDeathTest, SecondFreeOfAPooledBlockEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (inspect::passThrough())
        GTEST_SKIP() << "pass-through build: a double free is the C library's (and the sanitizer's) to catch";
    EXPECT_DEATH(
        {
            void* p = mem::qv_malloc(30);
            mem::qv_free(p);
            mem::qv_free(p);
        },
        kBadHeader);
}

// Heap blocks: small ones from the C library, large ones (from 128 KB) from
// memcore's own range, over-aligned ones with a longer header.
struct HeapMisuse {
    const char* what;
    std::size_t size;
    std::size_t alignment;
    // The pointer passed to qv_free the last time, from the block.
    void (*misuse)(void* block, std::size_t size);
    bool poolsOnly;  // a pass-through build leaves it to the C library and the sanitizer
};

void freeTwice(void* block, std::size_t)
{
    mem::qv_free(block);
    mem::qv_free(block);
}

// Copies the block's header words (two; an over-aligned block has three) in
// front of a pointer `at` bytes into the block, and frees that.
template <std::size_t at, std::size_t headerWords = 2>
void freeBehindCopiedHeader(void* block, std::size_t)
{
    auto* words = static_cast<std::uint64_t*>(block);
    std::memcpy(words + at / 8 - headerWords, words - headerWords, headerWords * 8);
    mem::qv_free(words + at / 8);
}

// A large block freed, its old header written back in front of it (its pages
// are kept for reuse), freed again.
void freeAgainWithRestoredHeader(void* block, std::size_t)
{
    std::uint64_t saved[2];
    std::memcpy(saved, static_cast<std::uint64_t*>(block) - 2, sizeof saved);
    mem::qv_free(block);
    std::memcpy(static_cast<std::uint64_t*>(block) - 2, saved, sizeof saved);
    mem::qv_free(block);
}

const HeapMisuse kHeapMisuses[] = {
    {"second free of a heap block", 200, 16, freeTwice, true},
    {"second free of a large block", 1 << 20, 16, freeTwice, true},
    {"second free of a block the C library would map on its own", 40 << 20, 16, freeTwice, true},
    {"second free of an over-aligned block", 500, 256, freeTwice, true},
    {"second free of an over-aligned large block", 300000, 4096, freeTwice, true},
    {"second free of a large block with its header written back", 1 << 20, 16, freeAgainWithRestoredHeader, true},
    {"pointer into a heap block behind a copied header", 400, 16, freeBehindCopiedHeader<64>, false},
    {"pointer into an over-aligned block behind a copied header", 400, 128, freeBehindCopiedHeader<128, 3>, false},
    {"pointer into a large block behind a copied header", 1 << 20, 16, freeBehindCopiedHeader<64>, false},
    {"pointer into a large block's second granule", 1 << 20, 16, freeBehindCopiedHeader<(300 << 10) + 16>, false},
};

TEST(MemcoreFatalDeathTest, MisusedHeapBlockEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const HeapMisuse& m : kHeapMisuses) {
        SCOPED_TRACE(m.what);
        if (m.poolsOnly && inspect::passThrough())
            continue;
        EXPECT_DEATH(
            {
                void* p = mem::qv_malloc_aligned(m.size, m.alignment);
                std::memset(p, 0x3C, m.size);
                m.misuse(p, m.size);
            },
            kBadHeader);
    }
}

// Heap blocks freed the right way, on the owning thread or another, pass the
// check: the same sizes and alignments as above.
TEST(MemcoreFatal, HeapBlocksFreedCorrectlyPassTheCheck)
{
    for (const HeapMisuse& m : kHeapMisuses) {
        SCOPED_TRACE(m.what);
        void* a = mem::qv_malloc_aligned(m.size, m.alignment);
        void* b = mem::qv_malloc_aligned(m.size, m.alignment);
        std::memset(a, 0x3C, m.size);
        EXPECT_EQ(mem::getSizeOfAllocation(a), m.size);
        mem::qv_free(a);
        std::thread([b] { mem::qv_free(b); }).join();
        // The address again, after a second free of the same address would have failed.
        void* c = mem::qv_malloc_aligned(m.size, m.alignment);
        mem::qv_free(c);
    }
}

TEST(MemcoreFatalDeathTest, SizeTheHeaderCannotHoldIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::size_t size, alignment;
        const char* report;
    };
    const Case cases[] = {
        {SIZE_MAX, 16, "memcore\\.dll: all alloc attempts failed for size 18446744073709551615"},
        {SIZE_MAX - 15, 16, "memcore\\.dll: all alloc attempts failed for size 18446744073709551600"},
        {SIZE_MAX / 4, 16, "memcore\\.dll: all alloc attempts failed for size 4611686018427387903"},
        {100, std::size_t{1} << 63, "memcore\\.dll: all alloc attempts failed for size 100"},
        {SIZE_MAX - 100, 64, "memcore\\.dll: all alloc attempts failed for size 18446744073709551515"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_DEATH(mem::qv_malloc_aligned(c.size, c.alignment), std::string("QV7300 Memory Error: ") + c.report);
    }
}

TEST(MemcoreFatalDeathTest, HeapThatCannotSupplyTheBlockEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(QV_TEST_ASAN)
    GTEST_SKIP() << "the address sanitizer reports an impossible size itself";
#endif
    // 1 PiB: representable, but no heap supplies it. The sanity report comes
    // first, then the fatal one.
    EXPECT_DEATH(mem::qv_malloc(std::size_t{1} << 50),
                 "QV7300 Memory Error: memcore\\.dll: sanity check: block size 1125899906842624 "
                 "\\(1073741824\\.00 MB\\) doesn't seem sane\n"
                 "QV7300 Memory Error: memcore\\.dll: all alloc attempts failed for size 1125899906842624");
}

TEST(MemcoreFatalDeathTest, FiveHundredThirteenthInternalPoolEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (inspect::passThrough())
        GTEST_SKIP() << "pass-through build: no pools";
    // 512 internal pools of 96-byte slots fill; the next request of the class
    // needs a 513th.
    EXPECT_DEATH(
        {
            for (;;)
                mem::qv_malloc(84);
        },
        "QV7300 Memory Error: memcore\\.dll: setInternalPoolByIndex\\(\\) fails, should not come here");
}

TEST(MemcoreFatal, SanityReportIsRecoverable)
{
    testing::internal::CaptureStderr();
    void* limit = mem::qv_malloc(0x6000000);
    std::string quiet = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    void* above = mem::qv_malloc(0x6000001);
    std::string report = testing::internal::GetCapturedStderr();

    ASSERT_NE(limit, nullptr);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(report,
              "QV7300 Memory Error: memcore.dll: sanity check: block size 100663297 (96.00 MB) doesn't seem sane\n");
    EXPECT_EQ(mem::getSizeOfAllocation(above), 0x6000001u);
    mem::qv_free(limit);
    mem::qv_free(above);
}

// The failed state, seen from the abort that follows a fatal report (where the
// crash guard would run): allocations still answer, without a header, and
// every free is ignored, whatever the pointer.
void* g_blockBeforeFailure = nullptr;

enum FailedStateResult { kFailedStateHolds = 3, kFailedStateBroken = 4 };

void checkFailedState(int)
{
    bool ok = true;
    void* small = mem::qv_malloc(24);
    void* large = mem::qv_malloc(100000);
    void* wide = mem::qv_malloc_aligned(100, 256);
    ok = ok && small && large && wide;
    ok = ok && reinterpret_cast<std::uintptr_t>(wide) % 256 == 0;
    if (ok) {
        std::memset(small, 1, 24);
        std::memset(large, 1, 100000);
        std::memset(wide, 1, 100);
    }
    ok = ok && mem::getSizeOfAllocation(g_blockBeforeFailure) == 0;
    mem::qv_free(g_blockBeforeFailure);
    mem::qv_free(small);
    mem::qv_free(reinterpret_cast<void*>(16));  // never read: a read would fault
    int* object = new int(5);
    ok = ok && *object == 5;
    delete object;
    _exit(ok ? kFailedStateHolds : kFailedStateBroken);
}

TEST(MemcoreFatalDeathTest, FailedStateAfterAFatalReport)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGABRT, checkFailedState);
            g_blockBeforeFailure = mem::qv_malloc(20);
            void* bad = mem::qv_malloc(20);
            headerOf(bad) = pooledHeader(28, 600);
            mem::qv_free(bad);
        },
        testing::ExitedWithCode(kFailedStateHolds), kBadHeader);
}

} // namespace
