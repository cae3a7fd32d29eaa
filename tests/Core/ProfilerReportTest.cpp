/*
 * Runs a profiler on a clock moved by hand and compares its text and XML reports with rows worked
 * out in advance. A test runs frames and timers, lets spend() move the time, then reads the result
 * from buildReport or from the files that writeReport leaves in a temporary folder. The fixture
 * supplies files through the class manager's singleton and system information through an event
 * that m_info answers. SetUp therefore installs both managers before it creates the profiler, and
 * TearDown releases the profiler before it puts the old ones back. The table test for masked
 * values calls its function directly and needs no fixture.
 */
#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/Profiler.h"
#include "Core/ProfilerReport.h"
#include "Core/SimulationClock.h"
#include "Core/Thread.h"
#include "IO/File/IFileSystem.h"
#include "Platform/Clock.h"
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;
// Start value for a test's timer id. startTimer takes the id by reference and fills it in on first
// use, so a later start with the same variable reaches the same timer.
constexpr int kUnset = core::Profiler::kNoTimer;

// The file manager as the profiler sees it, over a temporary folder.
class TempFolderFiles : public core::RefCounted<io::IFileManager> {
public:
    explicit TempFolderFiles(fs::path root) : m_root(std::move(root)) {}

    void* queryInterface(int id) override
    {
        // The three ids share one pointer, converted to the interface first, because the caller
        // gets a bare void* and cannot adjust it. No reference is added here.
        if (id == core::kIdRefCounted || id == io::kIdFileSystem || id == io::kIdFileManager)
            return static_cast<io::IFileManager*>(this);
        return nullptr;
    }

    // The hook is asked before the disk, so it sees every path that is tried, even one that is
    // really there.
    bool exists(const std::string& path) override { return (alsoExists && alsoExists(path)) || fs::exists(m_root / path); }
    bool writeFile(const std::string& path, const void* data, std::uint32_t size, bool overwrite) override
    {
        // Refusing before the disk is touched means that a simulated failure leaves no file
        // behind.
        if (failWrite && failWrite(path))
            return false;
        const fs::path target = m_root / path;
        if (!overwrite && fs::exists(target))
            return false;
        // The root starts out empty, so a path such as "Reports/odd.txt" needs its folder made
        // first.
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), size);
        // An empty write counts as failed, although the file has been created or cut to nothing by
        // then.
        return out.good() && size > 0;
    }

    // The interface demands the remaining calls, but these tests need only exists and writeFile.
    // The others do nothing and report failure, null or an empty result.
    void initialize() override {}
    bool wasLastOpenFromArchive() override { return false; }
    io::IStream* open(const std::string&, io::FileOpenMode, io::FileAccess, std::uint32_t) override { return nullptr; }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string&, void*, std::uint32_t, std::uint32_t&) override { return false; }
    std::uint32_t findFiles(const std::string&, bool, std::vector<io::FileInfo>& out) override
    {
        out.clear();
        return 0;
    }
    bool getFileInfo(const std::string&, io::FileInfo&) override { return false; }
    bool compareFileTime(const std::string&, const std::string&) override { return false; }
    bool getFullFileName(std::string&) override { return false; }
    void update() override {}
    std::string getHomeDirectory() override { return m_root.string(); }
    std::string getRootDirectory() override { return m_root.string(); }
    std::string resolveExisting(const std::string&, bool) override { return ""; }
    void setFileSystem(io::IFileSystem*) override {}
    io::IFileSystem* getFileSystem() override { return nullptr; }
    void addArchiveHandler(io::IArchiveHandler*) override {}
    void removeArchiveHandler(io::IArchiveHandler*) override {}
    bool addPathAlias(const std::string&, const std::string&) override { return false; }
    bool removePathAlias(const std::string&, const std::string&) override { return false; }
    bool notUsed(const std::string&, const std::string&) override { return false; }
    bool removeNamedEntry(const std::string&) override { return false; }
    io::IArchive* openArchive(const std::string&, bool) override { return nullptr; }
    void setMountingAllowed(bool) override {}
    io::IArchive* mountArchive(const std::string&, const std::string&, bool) override { return nullptr; }
    bool unmountArchive(const std::string&) override { return false; }
    void unmountAll() override {}
    void getArchives(std::vector<io::IArchive*>&) override {}
    bool hasMounts() override { return false; }
    // The caller gets a reference, so the list has to be a member; it stays empty because
    // addSearchPath ignores its argument.
    const std::vector<std::string>& getSearchPaths() override { return m_searchPaths; }
    void addSearchPath(const std::string&) override {}
    void removeSearchPath(const std::string&) override {}
    void clearSearchPaths() override {}
    // The path goes back unchanged and still relative; writeFile is what joins it to the root.
    void getWritePath(const std::string& path, std::string& out) override { out = path; }
    io::FileResolveMode getFileResolveMode() override { return io::FRM_Any; }
    void setFileResolveMode(io::FileResolveMode) override {}
    void discardNameList(std::vector<std::string>&) override {}

    // Both hooks start out empty, which tests as false, so files behave normally until a test sets
    // one. Assigning nullptr switches a hook off again.
    std::function<bool(const std::string&)> failWrite;
    std::function<bool(const std::string&)> alsoExists;

private:
    fs::path m_root;
    std::vector<std::string> m_searchPaths;
};

// Answers the system-information collection with the entries it is given.
class SystemInfoSource : public core::IEventHandler {
public:
    void handleEvent(int, int eventId, core::Event*, void* data) override
    {
        // The check must come before the cast: data is known to be a list of entries for this
        // event alone.
        if (eventId != core::ECCoreCECollectSystemInfo)
            return;
        auto* list = static_cast<core::SystemInfoList*>(data);
        // Entries are appended, so what other handlers have put into the list stays.
        for (const auto& entry : entries)
            list->push_back(entry);
    }
    core::SystemInfoList entries;
};

// Pads with blanks on the right, as the report does for its columns: padded("A", 35) is the letter
// and 34 blanks. Longer text is returned whole; without the size check the unsigned subtraction
// would wrap to a huge count.
std::string padded(const std::string& text, std::size_t width)
{
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string readFile(const fs::path& path)
{
    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
    // empty string, so a comparison with expected text fails.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A profiler on a hand-driven clock whose reports go to a temporary folder
// through the "FileManager" singleton, with the step event manager in place.
class ProfilerReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs that go on at the same time apart. The folder is cleared
        // first because an aborted run with the same id may have left files in it.
        m_folder = fs::temp_directory_path() / ("qv_profiler_report_" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);

        m_savedClassManager = core::g_classManager;
        m_savedEventManager = core::g_eventManager;
        m_savedTick = core::getTick();
        // The tick count stays at 0 in all these tests, which is why the expected rows show 0
        // ticks per frame and 0.0000 ms per tick.
        core::setTick(0);

        m_files = new TempFolderFiles(m_folder);
        // The singleton is registered by the address of a pointer variable, so that variable is a
        // member and lives as long as the registration. It has the interface type because it is
        // read back through a void**, where no conversion from the derived class can happen.
        m_filesVariable = m_files;
        m_classManager = new core::ClassManager();
        m_classManager->registerSingleton({"FileManager", reinterpret_cast<void**>(&m_filesVariable),
                                           io::kIdFileManager, 0, core::SRFExternal});
        core::g_classManager = m_classManager;
        m_events = new core::EventManager();
        m_events->registerEventHandler(core::kEventCategoryCore, &m_info, 0);
        core::g_eventManager = m_events;

        // The profiler comes last, when the tick, both managers and the handler for system
        // information are in place.
        m_profiler = new core::Profiler();
        m_profiler->setEnabled(true);
    }
    void TearDown() override
    {
        // The profiler goes first, while the managers it uses are still installed. The globals are
        // restored before the test's own managers are released, and m_info is unregistered while
        // the event manager still exists.
        m_profiler->release();
        core::g_eventManager = m_savedEventManager;
        core::g_classManager = m_savedClassManager;
        m_events->unregisterEventHandler(core::kEventCategoryCore, &m_info);
        m_events->release();
        m_classManager->release();
        m_files->release();
        core::setTick(m_savedTick);
        fs::remove_all(m_folder);
    }

    // The clock counts nanoseconds, so spend(0.25) moves it by 250,000 ticks. Nothing else moves
    // it, which makes the expected times exact.
    void spend(double ms) { m_clock.advanceTicks(static_cast<std::int64_t>(ms * kNsPerMs)); }
    void frame(double ms)
    {
        m_profiler->beginFrame();
        spend(ms);
        m_profiler->endFrame();
    }
    // Starts the timer, spends the time and stops it. The id is passed on by reference, so the
    // caller's variable holds the new timer's id afterwards.
    void timed(int& id, const char* name, double ms)
    {
        m_profiler->startTimer(id, name, 0.0f);
        spend(ms);
        m_profiler->stopTimer(id);
    }
    // Both forms are asked for with the same first two arguments, so they describe the same data;
    // only the last flag chooses XML.
    std::string text() { return m_profiler->buildReport(0.0f, 32, false); }
    std::string xml() { return m_profiler->buildReport(0.0f, 32, true); }

    // The XML parses and has the report's shape.
    static void expectWellFormed(const fs::path& file)
    {
        // Python ends with a nonzero status when the parse or an assertion fails, and system()
        // passes that on. The script stands in double quotes for the shell, so its own strings use
        // single ones. The columns must number 17, and the four top nodes must come in this order.
        const std::string command =
            "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
            "assert r.tag == 'Root' and r.get('schema') == 'QV7Profiler 1.0'; "
            "assert len(r.find('Columns')) == 17; "
            "assert [n.get('name') for n in r.find('Nodes')] == "
            "['Summary', 'Profile per Frame', 'Report per Timer', 'Process and Threads']\" '" +
            file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << readFile(file);
    }

    // The profiler is never handed this clock. As a member it exists before SetUp creates the
    // profiler and is destroyed only after TearDown.
    platform::ManualClock m_clock{5'000'000'000};
    fs::path m_folder;
    TempFolderFiles* m_files = nullptr;
    io::IFileManager* m_filesVariable = nullptr;
    core::ClassManager* m_classManager = nullptr;
    core::ClassManager* m_savedClassManager = nullptr;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_savedEventManager = nullptr;
    SystemInfoSource m_info;
    core::Profiler* m_profiler = nullptr;
    unsigned m_savedTick = 0;
};

TEST_F(ProfilerReportTest, NoDataBeforeAnyFrame)
{
    EXPECT_EQ(text(), "No profiling data available\n");
    EXPECT_EQ(xml(), "No profiling data available\n");
    // Having no data is no failure: both files are written, and the ".ddv" one, which otherwise
    // holds XML, gets the same plain sentence.
    ASSERT_TRUE(m_profiler->writeReport("empty.txt"));
    EXPECT_EQ(readFile(m_folder / "empty.txt"), "No profiling data available\n");
    EXPECT_EQ(readFile(m_folder / "empty.txt.ddv"), "No profiling data available\n");
}

TEST_F(ProfilerReportTest, SummaryOfAHundredFramesOfTwentyMilliseconds)
{
    // 100 frames of 20 ms make 2000 ms, hence 2 seconds, and 1000 / 20 gives 50 frames per second.
    // As all frames are alike, the average and the extremes agree.
    for (int i = 0; i < 100; ++i)
        frame(20.0);
    const std::string report = text();
    for (const char* line : {"\nSummary\n", "Frames:           : 100\n", "Seconds:          : 2\n",
                             "Average fps:      : 50\n", "Min     fps:      : 50\n", "Average ms/frame: : 20\n",
                             "Max     ms/frame: : 20\n", "------------------\n", "NumTicksPerFrame: : 0\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The frame row, exactly.
    EXPECT_NE(report.find("\nProfile per Frame\n"
                          "0   Global Timer                        PF:0 {0.0000 ms/tick 0.00 c/tick} {20.0000 ms/f "
                          "1.00 c/f} 20.0000000 ms/call [20.0000, 20.0000] guardTime 0.0 ms 0.00% (100.00%) MEM/f "
                          "alloc 0.0 (0.0), calls 0.0 (0.0) \n"),
              std::string::npos)
        << report;

    const std::string tree = xml();
    // rfind with start position 0 can match only at the very beginning, so this tests how the
    // document starts.
    EXPECT_EQ(tree.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root schema=\"QV7Profiler 1.0\">\n<Columns>\n"
                         "<Column name=\"Counter\" attribute=\"name\" align=\"Left\"/>\n",
                         0),
              0u);
    EXPECT_NE(tree.find("<Node name=\"Frames:           \" id=\"100.0000\" pageFaults=\"\" timePerTick=\"\""),
              std::string::npos);
    EXPECT_NE(tree.find("<Node name=\"Global Timer\" id=\"0\" pageFaults=\"0\" timePerTick=\"0.0000\" "
                        "callsPerTick=\"0.00\" timePerFrame=\"20.0000\" callsPerFrame=\"1.00\" timePerCall=\"20.0000\" "
                        "minTime=\"20.0000\" maxTime=\"20.0000\" guardTime=\"0.0000\" allocatedMemory=\"0.0\" "
                        "allocatedMemoryIncrease=\"0.0\" allocationCalls=\"0.0\" allocationCallIncrease=\"0.0\" "
                        "localPercent=\"0.00\" globalPercent=\"100.00\" >\n"),
              std::string::npos)
        << tree;
    // The closing tags with their line breaks are 9 + 8 = 17 characters, so nothing may follow
    // them.
    EXPECT_EQ(tree.substr(tree.size() - 17), "</Nodes>\n</Root>\n");
}

TEST_F(ProfilerReportTest, CallTreeOrderSummariesAndHiddenNodes)
{
    int a = kUnset;
    int b = kUnset;
    int c = kUnset;
    // Adding these two ahead of the others gives them ids 1 and 2; A, C and B get theirs in the
    // order they are first started.
    int hidden = m_profiler->findOrAddTimer("Hidden");
    int never = m_profiler->findOrAddTimer("Never");
    m_profiler->disableTimer(hidden);

    m_profiler->beginFrame();
    m_profiler->startTimer(a, "A", 0.0f);
    timed(c, "C", 1.0);
    // Together with C's 1 ms this brings A to 3 ms, the same total as B.
    spend(2.0);
    m_profiler->stopTimer(a);
    timed(b, "B", 3.0); // equal total, higher id: listed first
    // The name may be null because the timer already exists under its id.
    m_profiler->startTimer(hidden, nullptr, 0.0f);
    timed(never, nullptr, 1.0); // inside a disabled timer: never runs
    m_profiler->stopTimer(hidden);
    // This time belongs to no timer but the frame's own: 3 (A) + 3 (B) + 1 (Hidden) + 3 make 10
    // ms.
    spend(3.0);
    m_profiler->endFrame();
    m_profiler->enableTimer(hidden);

    // Ids: Hidden 1, Never 2, A 3, C 4, B 5. The frame took 10 ms.
    const std::string report = text();
    // Each level below the frame adds one "| " before the name. A, B and Hidden ran directly in
    // the frame, and C ran inside A.
    const std::size_t rowB = report.find("5   | B    ");
    const std::size_t rowA = report.find("3   | A    ");
    const std::size_t rowC = report.find("4   | | C    ");
    const std::size_t rowHidden = report.find("1   | Hidden ");
    ASSERT_NE(rowB, std::string::npos) << report;
    ASSERT_NE(rowA, std::string::npos) << report;
    ASSERT_NE(rowC, std::string::npos) << report;
    ASSERT_NE(rowHidden, std::string::npos) << "a disabled timer is measured";
    // Siblings are listed by falling total time, and a timer's children follow it directly. So B
    // and A with 3 ms each come first, then C under A, and Hidden with 1 ms last.
    EXPECT_LT(rowB, rowA);
    EXPECT_LT(rowA, rowC);
    EXPECT_LT(rowC, rowHidden);
    // C: a third of A (local), a tenth of the frame (global).
    EXPECT_NE(report.find("{1.0000 ms/f 1.00 c/f} 1.0000000 ms/call [1.0000, 1.0000] guardTime 0.0 ms 33.33% "
                          "(10.00%)",
                          rowC),
              std::string::npos)
        << report;
    // The sum line carries whole percents: C's 33.33% of A appears here as 33.00%.
    EXPECT_NE(report.find("3   | " + padded("A", 35) + std::string(16, ' ') + "33.00% (sum)\n\n"), std::string::npos)
        << report;
    // Shown: A 3 + B 3 + Hidden 1 of 10 ms.
    EXPECT_NE(report.find("0   " + padded("Global Timer", 35) + std::string(16, ' ') + "70.00% (sum)\n\n"),
              std::string::npos)
        << report;
    // Never was started inside the disabled timer, so its 1 ms counts for Hidden alone.
    EXPECT_EQ(report.find("| Never"), std::string::npos) << "a node that never ran has no row";

    // The flat listing sums every call path of a timer and skips unused ones.
    const std::size_t perTimer = report.find("\nReport per Timer\n");
    ASSERT_NE(perTimer, std::string::npos);
    EXPECT_NE(report.find("4   C  ", perTimer), std::string::npos);
    EXPECT_EQ(report.find("Never", perTimer), std::string::npos);

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before Python reads it.
    expectWellFormed([&] {
        std::ofstream(m_folder / "tree.xml") << xml();
        return m_folder / "tree.xml";
    }());
}

TEST_F(ProfilerReportTest, ShortFramesLeaveTheCallTreeEmpty)
{
    int work = kUnset;
    // Each frame takes 0.25 + 0.5 = 0.75 ms, and Work's share of that is 33.33%.
    for (int i = 0; i < 4; ++i) {
        m_profiler->beginFrame();
        timed(work, "Work", 0.25);
        spend(0.5);
        m_profiler->endFrame();
    }
    const std::string report = text();
    // The heading of the flat listing follows the call tree's heading at once, so there are no
    // tree rows, yet both timers appear in the flat listing.
    EXPECT_NE(report.find("\nProfile per Frame\n\nReport per Timer\n0   Global Timer "), std::string::npos) << report;
    EXPECT_NE(report.find("1   Work                                PF:0 {0.0000 ms/tick 0.00 c/tick} {0.2500 ms/f "
                          "1.00 c/f} 0.2500000 ms/call [0.2500, 0.2500] guardTime 0.0 ms 0.00% (33.33%)"),
              std::string::npos)
        << report;
    // getTimerReport gives the flat listing alone: no summary, and the row of timer 0 right at the
    // start.
    EXPECT_EQ(m_profiler->getTimerReport().find("Summary"), std::string::npos);
    EXPECT_EQ(m_profiler->getTimerReport().rfind("0   Global Timer ", 0), 0u);
    EXPECT_NE(m_profiler->getTimerReport().find("1   Work "), std::string::npos);
}

TEST_F(ProfilerReportTest, XmlValuesAndNamesAreEscapedAndTheFileParses)
{
    // The first entry has an empty value and is expected as a bare line without a colon. The
    // second holds all five characters that XML needs escaped.
    m_info.entries = {{"- QV7Engine -", ""}, {"Build", "a&b<c>\"d\"'e'"}};
    int odd = kUnset;
    m_profiler->beginFrame();
    timed(odd, "Tom & \"Jerry\" <1>", 2.0);
    spend(1.0);
    m_profiler->endFrame();

    const std::string tree = xml();
    EXPECT_NE(tree.find("<Node name=\"Build\" id=\"a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;\" "), std::string::npos)
        << tree;
    // Timer names come from the caller just as values do, so they need the same escaping.
    EXPECT_NE(tree.find("<Node name=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;\" id=\"1\""), std::string::npos);
    EXPECT_NE(text().find("\nBuild: a&b<c>\"d\"'e'\n"), std::string::npos) << "the text form is not escaped";
    EXPECT_NE(text().find("\n- QV7Engine -\n"), std::string::npos);

    ASSERT_TRUE(m_profiler->writeReport("Reports/odd.txt"));
    expectWellFormed(m_folder / "Reports/odd.txt.ddv");
}

// Names and values from anywhere (a timer's name, a setting) keep the XML
// well-formed: control characters and bytes that are not UTF-8 included.
TEST_F(ProfilerReportTest, XmlStaysWellFormedForAnyBytes)
{
    m_info.entries = {{"Map\x01", "tab\there\nline\rend"}, {"Latin-1 caf\xE9", "\xFF\xFE ok \xC3\xA9 \xE2\x82\xAC"}};
    int odd = kUnset;
    m_profiler->beginFrame();
    // This name mixes a control character with sequences that XML or UTF-8 forbids: an encoded
    // surrogate, a noncharacter, a code point beyond the Unicode range and a lead byte with
    // nothing after it.
    timed(odd, "bell\x07 \xED\xA0\x80 \xEF\xBF\xBF \xF4\x90\x80\x80 \xC3", 2.0);
    spend(1.0);
    m_profiler->endFrame();

    const std::string tree = xml();
    // Tab and line breaks have to be written as numeric references, because an XML parser turns
    // raw ones in an attribute into blanks. Further on, the two invalid bytes become one
    // replacement character each.
    EXPECT_NE(tree.find("id=\"tab&#9;here&#10;line&#13;end\""), std::string::npos) << tree;
    // Valid UTF-8 passes unchanged.
    EXPECT_NE(tree.find("\xEF\xBF\xBD\xEF\xBF\xBD ok \xC3\xA9 \xE2\x82\xAC"), std::string::npos) << tree;
    ASSERT_TRUE(m_profiler->writeReport("Reports/bytes.txt"));
    expectWellFormed(m_folder / "Reports/bytes.txt.ddv");
    // Reads the value back to show that the references restore the real tab and line breaks. The
    // doubled backslashes leave \t, \n and \r in the script; the shell passes them on and Python
    // decodes them.
    const std::string command = "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
                                "r = E.parse(sys.argv[1]).getroot(); "
                                "assert any(n.get('id') == 'tab\\there\\nline\\rend' for n in r.iter('Node'))\" '" +
                                (m_folder / "Reports/bytes.txt.ddv").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// A frame of no measurable length gives no infinite rate.
TEST_F(ProfilerReportTest, ZeroLengthFrameHasNoInfiniteRate)
{
    // The clock does not move in this frame, so its rate would be 1000 / 0. The report is expected
    // to show 0 as the highest rate.
    frame(0.0);
    frame(20.0);
    const std::string report = text();
    EXPECT_NE(report.find("Max     fps:      : 0\n"), std::string::npos) << report;
    EXPECT_EQ(report.find(": inf"), std::string::npos) << report;
    EXPECT_EQ(xml().find("\"inf\""), std::string::npos);
}

TEST_F(ProfilerReportTest, WriteReportWritesBothFormsAndRestarts)
{
    for (int i = 0; i < 3; ++i)
        frame(40.0);

    // Any failed write keeps the statistics for a later attempt.
    m_files->failWrite = [](const std::string& path) { return path.ends_with(".ddv"); };
    // Only the XML file fails here, so one failed write out of two is enough to return false and
    // keep all three frames.
    EXPECT_FALSE(m_profiler->writeReport("profile.txt"));
    EXPECT_EQ(m_profiler->getFrameCount(), 3u);
    m_files->failWrite = [](const std::string&) { return true; };
    EXPECT_FALSE(m_profiler->writeReport("profile.txt"));
    EXPECT_EQ(m_profiler->getFrameCount(), 3u);
    m_files->failWrite = nullptr;

    frame(40.0);
    ASSERT_TRUE(m_profiler->writeReport("profile.txt"));
    // The fourth frame was added to the three that the failed attempts kept.
    EXPECT_NE(readFile(m_folder / "profile.txt").find("Frames:           : 4\n"), std::string::npos);
    EXPECT_NE(readFile(m_folder / "profile.txt.ddv").find("<Node name=\"Frames:           \" id=\"4.0000\""),
              std::string::npos);
    // A successful write starts the statistics afresh, so the next report has no data until
    // another frame runs.
    EXPECT_EQ(m_profiler->getFrameCount(), 0u);
    EXPECT_EQ(m_profiler->getRoot().callCount, 0u);
    EXPECT_EQ(m_profiler->buildReport(0.0f, 32, false), "No profiling data available\n");

    // Without a file manager nothing can be written.
    frame(40.0);
    // The fixture still holds its manager in m_classManager, so TearDown can release it although
    // the global is null.
    core::g_classManager = nullptr;
    EXPECT_FALSE(m_profiler->writeReport("other.txt"));
    // The count is 1, not 5, because the earlier successful write had cleared the first four
    // frames.
    EXPECT_EQ(m_profiler->getFrameCount(), 1u);
}

TEST_F(ProfilerReportTest, SecretsNeverReachTheReport)
{
    // The three entries cover the ways a value is recognised: by an option on a command line, by
    // the name at the start of a settings line, and by the name of the entry itself.
    m_info.entries = {
        {"Command line", "+dedicated 1 +password \"my pass\" +zoAccountPassword hunter2 +port 17567"},
        {"Server settings", "sv.serverName \"Quiet\"\nsv.password \"s3cret\"\nsv.voipSharedPassword v0ip\n"
                            "sv.maxPlayers 16\n"},
        {"Admin Password", "letmein"},
    };
    frame(20.0);
    // Both forms are searched, so masking has to happen for the text as well as for the XML.
    for (const std::string& report : {text(), xml()}) {
        for (const char* secret : {"my pass", "hunter2", "s3cret", "v0ip", "letmein"})
            EXPECT_EQ(report.find(secret), std::string::npos) << secret << "\n" << report;
    }
    const std::string report = text();
    // Option names and quotation marks stay, so a reader can still see that a value was set; the
    // options around it are untouched.
    EXPECT_NE(report.find("Command line: +dedicated 1 +password \"****\" +zoAccountPassword **** +port 17567\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Server settings: sv.serverName \"Quiet\"\nsv.password \"****\"\n"
                          "sv.voipSharedPassword ****\nsv.maxPlayers 16\n"),
              std::string::npos)
        << report;
}

TEST(ProfilerMaskSecrets, HidesPasswordValuesOnly)
{
    struct Case {
        const char* name;
        const char* value;
        const char* shown;
    };
    // A name counts when it ends in "password" in any case, so "+passwordHint" is left alone. On a
    // command line it needs a '+' before it. A quoted value runs to its closing quote, even across
    // a line break, and a bare one to the next blank or line end. An empty value stays empty.
    const Case cases[] = {
        {"Command line", "+password abc", "+password ****"},
        {"Command line", "+PASSWORD abc +port 1", "+PASSWORD **** +port 1"},
        {"Command line", "+password \"a b\" +multi 1", "+password \"****\" +multi 1"},
        {"Command line", "+password  +port 1", "+password  +port 1"},          // empty value
        {"Command line", "+password \"never closed", "+password \"****"},     // hides the rest
        {"Command line", "+playerName x+password y", "+playerName x+password ****"}, // a '+' anywhere
        {"Command line", "+playerName password +port 1", "+playerName password +port 1"},
        {"Command line", "+passwordHint abc", "+passwordHint abc"},
        {"Server settings", "sv.password \"\"\nsv.serverName \"password x\"\n",
         "sv.password \"\"\nsv.serverName \"password x\"\n"},
        {"Server settings", "sv.password \"a\"\r\nsv.voipSharedPassword b\r\n",
         "sv.password \"****\"\r\nsv.voipSharedPassword ****\r\n"},
        {"Server settings", "sv.password \"multi\nline\"", "sv.password \"****\""},
        {"Password", "x", "****"},
        {"Password", "", ""},
        {"Version", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::maskSecrets(c.name, c.value), c.shown) << c.name << ": " << c.value;
}

TEST_F(ProfilerReportTest, ProcessAndThreadRows)
{
    // Threads named "UnknownThread" are listed last, and only when no named
    // thread has the same id.
    class Parked : public core::Thread {
    public:
        // Reports that it is running and then waits, so the thread is still alive when the report
        // reads its times.
        void run() override
        {
            started.set();
            stop.wait(0);
        }
        platform::ManualEvent started;
        platform::ManualEvent stop;
    };
    Parked first;
    Parked second;
    first.start("first", 2);
    second.start("second", 2);
    // Both threads must be running before their ids are registered.
    first.started.wait(0);
    second.started.wait(0);
    const std::uint32_t self = platform::currentThreadId();
    // Id 0x51 is registered twice, once without a real name and once as "Worker", and 0x52 only
    // without one. The report should therefore show Worker for 51 and UnknownThread for 52.
    m_profiler->registerThread(self, 0x51, "UnknownThread");
    m_profiler->registerThread(first.getThreadId(), 0x51, "Worker");
    m_profiler->registerThread(second.getThreadId(), 0x52, "UnknownThread");
    frame(20.0);

    const std::string report = text();
    // The threads are let go and joined before the first check. A failing ASSERT leaves the
    // function at once, and the thread objects would then be destroyed with their threads still
    // parked.
    first.stop.set();
    second.stop.set();
    first.join();
    second.join();

    // A row is the name padded to 25 characters and then the id in hexadecimal; the process itself
    // is listed under id 0.
    const std::size_t process = report.find("\n" + padded("Process", 25) + "  0: userTime/f = ");
    const std::size_t worker = report.find("\n" + padded("Worker", 25) + " 51: userTime/f = ");
    const std::size_t unknown = report.find("\n" + padded("UnknownThread", 25) + " 52: userTime/f = ");
    ASSERT_NE(process, std::string::npos) << report;
    ASSERT_NE(worker, std::string::npos) << report;
    ASSERT_NE(unknown, std::string::npos) << report;
    EXPECT_LT(process, worker);
    EXPECT_LT(worker, unknown);
    // The search starts behind Worker's row, so a second row with that id would be found.
    EXPECT_EQ(report.find(" 51: ", report.find('\n', worker + 1)), std::string::npos) << "id 51 is listed once";

    const std::string tree = xml();
    // Thread rows reuse the timer columns, so the first node names what each one holds here:
    // timePerTick, for instance, carries the user time.
    EXPECT_NE(tree.find("<Node name=\"\" id=\"Thread Id\" pageFaults=\"\" timePerTick=\"User Time\" "
                        "callsPerTick=\"User Time Min\" timePerFrame=\"User Time Max\" callsPerFrame=\"Kernel Time\" "
                        "timePerCall=\"Kernel Time Min\" minTime=\"Kernel Time Max\" maxTime=\"\" guardTime=\"\" "
                        "allocatedMemory=\"\" allocatedMemoryIncrease=\"\" allocationCalls=\"\" "
                        "allocationCallIncrease=\"\" localPercent=\"\" globalPercent=\"\"> \n<Node name=\"Process\" "
                        "id=\"0\" pageFaults=\"\" timePerTick=\""),
              std::string::npos)
        << tree;
    // The XML gives the id in decimal, and 0x51 is 81; the text form prints 51.
    EXPECT_NE(tree.find("<Node name=\"Worker\" id=\"81\" "), std::string::npos);
}

TEST_F(ProfilerReportTest, ThreadTimesAreWholeMillisecondsPerFrame)
{
    // Two frames: the process row divides the summed whole milliseconds by
    // the frame count, and extremes are whole milliseconds too.
    frame(10.0);
    frame(10.0);
    // Processor times differ from run to run, so the expected row is built from the profiler's own
    // figures instead of fixed numbers.
    const core::ProfilerCpuStats& times = m_profiler->getProcessTimes();
    char expected[160];
    // The integer division by 10000 comes before the conversion to double, so parts of a
    // millisecond are dropped before the sum is shared among the two frames. A sum of 35000 gives
    // 3 / 2 = 1.50 ms, not 1.75.
    std::snprintf(expected, sizeof expected,
                  "%-25s %2x: userTime/f = %5.2fms [%5.2f, %5.2f], kernelTime/f = %5.2fms  [%5.2f, %5.2f]\n",
                  "Process", 0u, static_cast<double>(times.userSum / 10000) / 2, static_cast<double>(times.userMin / 10000),
                  static_cast<double>(times.userMax / 10000), static_cast<double>(times.kernelSum / 10000) / 2,
                  static_cast<double>(times.kernelMin / 10000), static_cast<double>(times.kernelMax / 10000));
    EXPECT_NE(text().find(expected), std::string::npos) << expected << text();
}

TEST_F(ProfilerReportTest, LogFolderAndGuardFileNames)
{
    frame(20.0);
    frame(20.0);
    // Pretend the plain name is taken: the next free number is used.
    std::string tried;
    // Only the name without a number is reported as taken, which forces one more try. The hook
    // also records each path asked about, so the last one recorded is the name that was chosen.
    // Frames of 20 ms give the "fps50" part.
    m_files->alsoExists = [&tried](const std::string& path) {
        tried = path;
        return std::regex_match(path, std::regex("Logs/profiler/Profile25_[0-9]{14}_fps50\\.txt"));
    };
    ASSERT_TRUE(m_profiler->writeReportToLogFolder(0.0f, 32));
    EXPECT_TRUE(std::regex_match(tried, std::regex("Logs/profiler/Profile25_[0-9]{14}_fps50_1\\.txt"))) << tried;
    EXPECT_TRUE(fs::exists(m_folder / tried));
    // The XML file takes the chosen name, number included, and adds its own ending.
    EXPECT_TRUE(fs::exists(m_folder / (tried + ".ddv")));
    EXPECT_NE(readFile(m_folder / tried).find("Frames:           : 2\n"), std::string::npos);
    EXPECT_EQ(m_profiler->getFrameCount(), 0u);
    // The hook refers to a local variable and would outlive it, as the file manager is released
    // only in TearDown.
    m_files->alsoExists = nullptr;

    // With number 01 taken, the guard file must move on to 02 and leave the existing one as it
    // was.
    std::ofstream(m_folder / "ProfilerGuard01.txt") << "taken";
    // This succeeds although the report above has just cleared all frames: the guard file holds
    // one fixed line and needs no statistics.
    ASSERT_TRUE(m_profiler->writeGuardFile());
    EXPECT_EQ(readFile(m_folder / "ProfilerGuard01.txt"), "taken");
    EXPECT_EQ(readFile(m_folder / "ProfilerGuard02.txt"), "Profiler guard reports are switched off.\n");
}

} // namespace
