/*
 * Checks the process figures, the physical memory totals, the computer name, the time text and the
 * tick counter of core::SystemInfo. The parsing tests write small stat, status and meminfo files
 * into a scratch folder and hand its path to a SystemInfo of their own, so exact numbers can be
 * expected. The tests on the shared instance read the real machine and therefore check relations,
 * bounds and formats. The tick counter is tested under a manual clock.
 */
#include "Core/SystemInfo.h"
#include "Platform/Paths.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A prepared /proc folder.
class FakeProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test programs that run side by side out of each other's
        // folder; the removal clears what an earlier run with the same id left behind.
        m_root = fs::temp_directory_path() / ("qv_fakeproc_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        // An output stream creates files but no folders, so self has to exist before self/stat is
        // written.
        fs::create_directories(m_root / "self");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Replaces the whole file. The stream's destructor flushes and closes it, so the text can be
    // read as soon as write returns.
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream out(m_root / name, std::ios::binary);
        out << text;
    }

    fs::path m_root;
};

// The command name holds spaces and a ')' of its own, so the fields can only be counted from the
// last ')'. Counted that way, 1500 is field 10 (minor faults) and 25 is field 12 (major faults).
const char* kStat = "4242 (qv server (x)) S 1 4242 4242 0 -1 4194560 1500 0 25 0 10 20 0 0 20 0 5 0 100 "
                    "1000000 300 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";

TEST_F(FakeProc, ProcessFiguresComeFromStatAndStatus)
{
    write("self/stat", kStat);
    write("self/status", "Name:\tqv\nVmRSS:\t    2048 kB\nRssAnon:\t    1024 kB\nVmSwap:\t    4096 kB\n");
    core::SystemInfo info(m_root.string());
    // Minor (1500) plus major (25) faults.
    EXPECT_EQ(info.getPageFaultCount(), 1525u);
    // The larger of private (1024 + 4096 kB) and resident (2048 kB) bytes.
    EXPECT_EQ(info.getMemoryUsage(), 5120u * 1024u);

    // The resident figure is now the larger one, and the missing VmSwap line adds nothing. The
    // same object answers the new figure, so the file is read again on each call.
    write("self/status", "VmRSS:\t    8000000 kB\nRssAnon:\t    10 kB\n");
    EXPECT_EQ(info.getMemoryUsage(), 8000000ull * 1024u) << "figures above 4 GiB are kept whole";
}

TEST_F(FakeProc, PhysicalMemoryFromMeminfo)
{
    write("meminfo", "MemTotal:       16000000 kB\nMemFree:          100 kB\nMemAvailable:    9000000 kB\n");
    core::SystemInfo info(m_root.string());
    std::uint64_t total = 1, available = 1;
    info.getPhysicalMemory(total, available);
    EXPECT_EQ(total, 16000000ull * 1024u);
    EXPECT_EQ(available, 9000000ull * 1024u);

    // Older kernels: free memory, buffers and page cache.
    write("meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n");
    // No MemAvailable line this time: 100 + 20 + 300 = 420 kB.
    info.getPhysicalMemory(total, available);
    EXPECT_EQ(total, 1000u * 1024u);
    EXPECT_EQ(available, 420u * 1024u);
}

TEST_F(FakeProc, MissingOrBrokenFiguresGiveZero)
{
    core::SystemInfo missing((m_root / "absent").string());
    EXPECT_EQ(missing.getPageFaultCount(), 0u);
    EXPECT_EQ(missing.getMemoryUsage(), 0u);
    // Started at 1, so the zeros below must have been written by the call.
    std::uint64_t total = 1, available = 1;
    missing.getPhysicalMemory(total, available);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(available, 0u);

    write("self/stat", "4242 (truncated) S 1 2");
    // A resident figure alone is not enough: without RssAnon the usage is 0, not 10 kB.
    write("self/status", "VmRSS: 10 kB\n");
    write("meminfo", "MemFree: 10 kB\n");
    core::SystemInfo broken(m_root.string());
    EXPECT_EQ(broken.getPageFaultCount(), 0u);
    EXPECT_EQ(broken.getMemoryUsage(), 0u);
    broken.getPhysicalMemory(total, available);
    EXPECT_EQ(total, 0u);
}

TEST(SystemInfo, TheRunningProcessHasFigures)
{
    core::SystemInfo& info = core::SystemInfo::getInstance();
    EXPECT_GT(info.getMemoryUsage(), 0u);
    std::uint64_t total = 0, available = 0;
    info.getPhysicalMemory(total, available);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
}

TEST(SystemInfo, ComputerNameIsAskedOnceAndBounded)
{
    core::SystemInfo& info = core::SystemInfo::getInstance();
    const std::string& name = info.getComputerName();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), core::SystemInfo::kMaxComputerNameLength);
    // The same address on a second call shows that the name is kept, not built anew.
    EXPECT_EQ(&info.getComputerName(), &name);
    EXPECT_EQ(name, core::SystemInfo::computerNameFrom(platform::computerName()));
}

// Most host names are longer than the name's width: they are cut, not lost.
TEST(SystemInfo, LongHostNamesAreCutToTheWidth)
{
    // The width is 14 characters: "fifteen-chars-x" has 15 and loses its last one. The cut goes by
    // length alone and pays no heed to dots, and a host without a name gets a fixed word.
    const std::pair<const char*, const char*> cases[] = {
        {"", "unknown"},
        {"srv1", "srv1"},
        {"fourteen-chars", "fourteen-chars"},
        {"fifteen-chars-x", "fifteen-chars-"},
        {"ip-172-31-20-115.eu-west-1.compute.internal", "ip-172-31-20-1"},
    };
    for (const auto& [host, kept] : cases)
        EXPECT_EQ(core::SystemInfo::computerNameFrom(host), kept) << host;
}

TEST(SystemInfo, TimeStringHasTheLogFormat)
{
    const std::string text = core::SystemInfo::getInstance().getTimeString();
    // Has to stop the test on failure, because the loop below indexes the text up to the pattern's
    // length.
    ASSERT_EQ(text.size(), 19u) << text;
    const std::string pattern = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd')
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        else
            EXPECT_EQ(text[i], pattern[i]) << text;
    }
}

TEST(SystemInfo, TheTickCounterIsTheMonotonicClock)
{
    platform::ManualClock clock(5'000'000'000LL);
    EXPECT_EQ(core::readTimeStampCounter(), 5'000'000'000ull);
    // The counter is in nanoseconds, so a quarter of a second adds 250,000,000.
    clock.advanceSeconds(0.25);
    EXPECT_EQ(core::readTimeStampCounter(), 5'250'000'000ull);
}

} // namespace
