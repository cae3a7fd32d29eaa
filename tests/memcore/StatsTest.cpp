// Statistics, traces and limits: fixed answers, the resource identifier table
// and the maximum allocation size.

#include "memcore/MemcoreInternal.h"
#include "memcore/memcore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace mem = vosk::zum::memory;
namespace inspect = vosk::zum::memory::internal;
namespace fs = std::filesystem;

namespace {

// Most calls here return nothing, so the test only requires that they return, including with a
// null module name. The other calls must give the same answer whatever argument they get.
TEST(MemcoreStats, FixedAnswersWithTrackingOff)
{
    const std::string status = "memcore.dll Ver:1.01 Date:2005/01/10 - Final";
    EXPECT_EQ(mem::getStatus(nullptr), status);
    EXPECT_EQ(mem::getStatus("anything"), status);
    EXPECT_EQ(mem::addMemoryName("externDll"), 0);
    EXPECT_EQ(mem::addMemoryName(nullptr), 0);
    EXPECT_STREQ(mem::memoryTraceReport(), "use_traceIdentifiers not enabled");

    mem::set_all_allocations_to_zero();
    mem::memory_update_modules("botmind.dll");
    mem::memory_update_modules(nullptr);
    mem::nextVisualFrame();
    mem::nextPhysicFrame();
    mem::histogramClearPeaks();
    mem::histogramClearCurrent();
    mem::memoryTraceReset();
    mem::endMemoryTrace(3);
    mem::register_err_callback([](bool, const char*) { FAIL() << "memory errors never reach a callback"; });
    // The id goes in as -1 and must come out as -1: starting a trace here hands out no id, unlike
    // resourceTraceAllocate in the tests below, which writes the id it resolves back into the
    // variable.
    int traceId = -1;
    mem::startMemoryTrace(traceId, "frame");
    EXPECT_EQ(traceId, -1);

    void* block = mem::qv_malloc(1000);  // the counters stay at zero whatever is allocated
    EXPECT_EQ(mem::get_total_bytes_allocated(), 0);
    EXPECT_EQ(mem::get_accumulated_bytes_allocated(), 0);
    EXPECT_EQ(mem::get_total_allocation_call_count(), 0);
    EXPECT_EQ(mem::get_accumulated_allocation_call_count(), 0);
    EXPECT_EQ(mem::histogramCurrentUsedMemory(), 0u);
    EXPECT_EQ(mem::histogramPeakUsedMemory(), 0u);
    mem::qv_free(block);
}

TEST(MemcoreStats, CallstackTextIsThirtyOneBytes)
{
    char out[40];
    // The text is 30 characters plus its terminator, so it fills bytes 0 to 30. With the buffer
    // set to 'x' beforehand, byte 31 shows whether anything was written just past the terminator,
    // even though the call was told 40 bytes are available.
    std::memset(out, 'x', sizeof out);
    mem::get_callstack_debug_str(out, 7, 40);
    EXPECT_STREQ(out, "Only available in DEBUG builds");
    EXPECT_EQ(out[31], 'x');
}

TEST(MemcoreStats, DumpsAndReportsLeaveNoFile)
{
    // The process id keeps test runs going on at the same time out of each other's folder, and the
    // removal clears what an earlier process with the same id may have left, since the final check
    // needs an empty folder.
    fs::path folder = fs::temp_directory_path() / ("qv_memcore_dumps_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "out.txt").string();

    EXPECT_STREQ(mem::dump_allocations_to_file(path.c_str(), 1), "no active in final build");
    EXPECT_STREQ(mem::dump_active_allocations_to_file(path.c_str()), "no active in final build");
    mem::histogramDumpToFile(path.c_str());
    mem::memoryTraceReportToFile(path.c_str());
    mem::histogramDumpToFile(nullptr);

    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

TEST(MemcoreStats, MaximumAllocationSize)
{
    EXPECT_EQ(mem::get_max_alloc_size(), 16777216u);
    // The new limit reads back exactly as set, not rounded to a power of two. The limit outlives
    // the call, so the reset also puts the default of 16 MiB back for tests that run later in this
    // process.
    mem::set_max_alloc_size(26000000);
    EXPECT_EQ(mem::get_max_alloc_size(), 26000000u);
    mem::reset_max_alloc_size();
    EXPECT_EQ(mem::get_max_alloc_size(), 16777216u);
}

// The identifier table outlives a single test. Emptying it before each one makes ids start at 0
// again, which the exact ids and entry counts below depend on; emptying it afterwards leaves no
// names behind for other tests.
class MemcoreTraces : public testing::Test {
protected:
    void SetUp() override { inspect::resetTraces(); }
    void TearDown() override { inspect::resetTraces(); }

    static inspect::TraceInfo entry(int id)
    {
        inspect::TraceInfo info;
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed lookup is
        // recorded and the test carries on.
        EXPECT_TRUE(inspect::inspectTrace(id, &info)) << "trace id " << id;
        return info;
    }
};

TEST_F(MemcoreTraces, NamesResolveOnceIgnoringCase)
{
    // Each variable starts at -1, an unresolved id, so its first call has to look the name up.
    int textures = -1, texturesUpper = -1, meshes = -1;
    mem::resourceTraceAllocate(textures, "Textures", 10);
    mem::resourceTraceAllocate(texturesUpper, "TEXTURES", 20);
    mem::resourceTraceAllocate(meshes, "meshes", 5);
    EXPECT_EQ(textures, 0);
    EXPECT_EQ(texturesUpper, 0);
    EXPECT_EQ(meshes, 1);

    // A resolved id is used as it is, whatever name comes with it.
    mem::resourceTraceFree(meshes, "Textures", 5);
    EXPECT_EQ(meshes, 1);
    EXPECT_EQ(entry(1).count, 0);
    EXPECT_EQ(entry(0).count, 2);
    EXPECT_STREQ(entry(0).name, "Textures");

    // An id the library never handed out is resolved by name.
    int stray = 77;
    mem::resourceTraceAllocate(stray, "meshes", 1);
    EXPECT_EQ(stray, 1);
    EXPECT_EQ(inspect::traceEntryCount(), 2);
}

TEST_F(MemcoreTraces, CountsBytesAndExtremes)
{
    int id = -1;
    mem::resourceTraceAllocate(id, "sounds", 300);
    mem::resourceTraceAllocate(id, "sounds", 100);
    mem::resourceTraceAllocate(id, "sounds", 500);
    mem::resourceTraceFree(id, "sounds", 500);
    mem::resourceTraceFree(id, "sounds", 100);
    mem::resourceTraceAllocate(id, "sounds", -50);  // bytes only: no extreme changes
    inspect::TraceInfo info = entry(id);
    // Three allocations less two frees leave 1, and the call with -50 still counts as an
    // allocation, giving 2. The bytes are 900 - 600 - 50 = 250.
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.maxCount, 3);
    EXPECT_EQ(info.bytes, 250);
    EXPECT_EQ(info.maxBytes, 900);
    EXPECT_EQ(info.minSize, 100);
    EXPECT_EQ(info.maxSize, 500);

    // Frees have no lower bound.
    for (int i = 0; i < 5; ++i)
        mem::resourceTraceFree(id, "sounds", 1000);
    info = entry(id);
    // Five frees of 1000 take the count from 2 to -3 and the bytes from 250 to -4750, while the
    // maximum stays where it was.
    EXPECT_EQ(info.count, -3);
    EXPECT_EQ(info.bytes, -4750);
    EXPECT_EQ(info.maxCount, 3);
}

TEST_F(MemcoreTraces, LongNamesAreCutAndStillMatch)
{
    const std::string longName(300, 'q');
    int first = -1, second = -1;
    mem::resourceTraceAllocate(first, longName.c_str(), 1);
    mem::resourceTraceAllocate(second, longName.c_str(), 1);
    // Both calls start unresolved, so the second must find the shortened entry by the full
    // 300-character name. Comparing the uncut name with the stored 256 characters would add a
    // second entry.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(entry(first).name), std::string(256, 'q'));
}

TEST_F(MemcoreTraces, TableHoldsTwoThousandFortyEightNames)
{
    for (int i = 0; i < 2048; ++i) {
        int id = -1;
        mem::resourceTraceAllocate(id, ("name" + std::to_string(i)).c_str(), 1);
        // Ids follow the order in which names first appear. The fatal check stops at the first
        // wrong id instead of reporting up to 2048 failures.
        ASSERT_EQ(id, i);
    }
    int extra = -1;
    mem::resourceTraceAllocate(extra, "one too many", 7);
    // With the table full, a new name is charged to entry 0, whose own name is overwritten by the
    // error text. Its earlier figures stay: one allocation of 1 byte from name0 plus this one of 7
    // gives count 2 and 8 bytes.
    EXPECT_EQ(extra, 0);
    EXPECT_STREQ(entry(0).name, "ERROR. TOO MANY IDENTIFIERS");
    EXPECT_EQ(entry(0).count, 2);
    EXPECT_EQ(entry(0).bytes, 8);

    int another = -1;
    mem::resourceTraceFree(another, "yet another", 1);
    // A free under an unknown name falls back to entry 0 in the same way, and the table does not
    // grow.
    EXPECT_EQ(another, 0);
    EXPECT_EQ(inspect::traceEntryCount(), 2048);
    // Names already in the table still resolve to their own entries.
    int known = -1;
    mem::resourceTraceAllocate(known, "NAME2047", 1);
    EXPECT_EQ(known, 2047);
}

} // namespace
