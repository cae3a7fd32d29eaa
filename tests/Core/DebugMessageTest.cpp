#include "Core/DebugMessage.h"
#include "Core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Report {
    int level;
    std::string module;
    std::string fileName;
    int line;
    std::string expression;
    std::string text;
    std::string path;
    void* data;
};

std::vector<Report> g_reports;

void capture(int level, const std::string& module, const std::string& fileName, int line,
             const std::string& expression, const std::string& text, const std::string& path, void* data)
{
    g_reports.push_back({level, module, fileName, line, expression, text, path, data});
}

// Captures every level; leaves the tables as the program starts them.
class DebugMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_reports.clear();
        for (int level = 0; level < core::kDebugLevelCount; ++level)
            core::setDebugCallback(level, capture, &m_data);
    }
    void TearDown() override
    {
        for (int level = 0; level < core::kDebugLevelCount; ++level) {
            core::setDebugCallback(level, nullptr, nullptr);
            core::enableDebugLevel(level);
        }
        g_reports.clear();
    }

    static void emit(int level, const char* path, const char* text = "text", const char* expression = "")
    {
        core::DebugMessage(level, path, 12, expression).stream() << text;
    }

    int m_data = 0;
};

TEST_F(DebugMessageTest, TheCallbackGetsTheRecordSplitIntoModuleAndFileName)
{
    core::DebugMessage(core::DLWarning, "Core/EventManager.cpp", 77, "").stream() << "count " << 3 << ' ' << 1.5;
    ASSERT_EQ(g_reports.size(), 1u);
    const Report& r = g_reports[0];
    EXPECT_EQ(r.level, core::DLWarning);
    EXPECT_EQ(r.module, "Core");
    EXPECT_EQ(r.fileName, "EventManager.cpp");
    EXPECT_EQ(r.line, 77);
    EXPECT_EQ(r.text, "count 3 1.5");
    EXPECT_EQ(r.path, "Core/EventManager.cpp");
    EXPECT_EQ(r.data, &m_data);
}

TEST(DebugPath, ModuleIsTheFolderJustBeforeTheFile)
{
    struct Case {
        const char* path;
        const char* module;
        const char* fileName;
    };
    const Case cases[] = {
        {"d:\\src\\Core\\Dumper.cpp", "Core", "Dumper.cpp"},
        {"IO/File/FileManager.cpp", "File", "FileManager.cpp"},
        {"Core/ClassManager", "Core", "ClassManager"},
        {"Game/Main\\QV7Log", "Main", "QV7Log"},
        {"main.cpp", "", "main.cpp"},
        {"/top.cpp", "", "top.cpp"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string module, fileName;
        core::splitDebugPath(c.path, module, fileName);
        EXPECT_EQ(module, c.module);
        EXPECT_EQ(fileName, c.fileName);
    }
}

TEST_F(DebugMessageTest, AFilteredStoppingMessageNeitherReportsNorStops)
{
    // Were either to stop, the test program would end here. A stopping
    // message that passes the filter is run by the crash program.
    core::disableDebugModule(core::DLAssert, "Core");
    emit(core::DLAssertStop, "Core/Thing.cpp", "dropped", "x != 0");
    core::disableDebugModule(core::DLError, "Core");
    emit(core::DLErrorStop, "Core/Thing.cpp", "dropped");
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(DebugMessageTest, AWarningOffForAllButOneModule)
{
    core::disableDebugLevel(core::DLWarning);
    core::enableDebugModule(core::DLWarning, "Core");
    emit(core::DLWarning, "d:\\src\\Core\\EventManager.cpp", "reported");
    emit(core::DLWarning, "d:\\src\\IO\\File\\FileManager.cpp", "dropped");
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].text, "reported");
    // Other levels are not affected.
    emit(core::DLInfo, "IO/File/FileManager.cpp", "info");
    EXPECT_EQ(g_reports.size(), 2u);
}

TEST_F(DebugMessageTest, ModuleFiltersFollowTheLevelSwitch)
{
    // On: the set lists the exceptions.
    core::disableDebugModule(core::DLInfo, "IO");
    emit(core::DLInfo, "Game/IO/a.cpp", "io");
    emit(core::DLInfo, "Game/Core/a.cpp", "core");
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].text, "core");

    // Enabling the module again takes it out of the set.
    core::enableDebugModule(core::DLInfo, "IO");
    emit(core::DLInfo, "Game/IO/a.cpp", "io again");
    ASSERT_EQ(g_reports.size(), 2u);

    // Module names compare exactly.
    core::disableDebugModule(core::DLInfo, "io");
    emit(core::DLInfo, "Game/IO/a.cpp", "case differs");
    EXPECT_EQ(g_reports.size(), 3u);

    // Switching a level empties its set: every module reports again / none.
    core::disableDebugModule(core::DLInfo, "IO");
    core::enableDebugLevel(core::DLInfo);
    emit(core::DLInfo, "Game/IO/a.cpp", "after enable");
    EXPECT_EQ(g_reports.size(), 4u);
    core::enableDebugModule(core::DLLog, "Core");
    core::disableDebugLevel(core::DLLog);
    emit(core::DLLog, "Core/a.cpp", "after disable");
    EXPECT_EQ(g_reports.size(), 4u);
    // Off: disabling a module that is not listed changes nothing.
    core::disableDebugModule(core::DLLog, "Core");
    emit(core::DLLog, "Core/a.cpp", "still off");
    EXPECT_EQ(g_reports.size(), 4u);
}

TEST_F(DebugMessageTest, ARunOfEqualMessagesIsReportedOnceWithACount)
{
    for (int i = 0; i < 1000; ++i)
        emit(core::DLLog, "IO/Console/OldConsole.cpp", "Scripts nested too deep");
    ASSERT_EQ(g_reports.size(), 1u);
    // Another message brings the count first, from the same source and level.
    emit(core::DLLog, "IO/Console/OldConsole.cpp", "other");
    ASSERT_EQ(g_reports.size(), 3u);
    EXPECT_EQ(g_reports[1].text, "Last message repeated 999 more times");
    EXPECT_EQ(g_reports[1].level, core::DLLog);
    EXPECT_EQ(g_reports[1].path, "IO/Console/OldConsole.cpp");
    EXPECT_EQ(g_reports[1].line, 12);
    EXPECT_EQ(g_reports[2].text, "other");

    // Messages that differ in level, source, expression or text are no run;
    // a message after a count is reported again.
    g_reports.clear();
    emit(core::DLLog, "Core/a.cpp", "same");
    emit(core::DLInfo, "Core/a.cpp", "same");
    emit(core::DLInfo, "Core/b.cpp", "same");
    emit(core::DLInfo, "Core/b.cpp", "same", "x");
    emit(core::DLInfo, "Core/b.cpp", "same", "x");
    core::flushRepeatedDebugMessages();
    emit(core::DLInfo, "Core/b.cpp", "same", "x");
    core::flushRepeatedDebugMessages();
    std::vector<std::string> texts;
    for (const Report& r : g_reports)
        texts.push_back(std::to_string(r.level) + " " + r.path + " " + r.expression + " " + r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "8 Core/a.cpp  same",
                         "1 Core/a.cpp  same",
                         "1 Core/b.cpp  same",
                         "1 Core/b.cpp x same",
                         "1 Core/b.cpp x Last message repeated 1 more times",
                         "1 Core/b.cpp x same",
                     }));

    // A count still pending when the callback changes goes to the old one.
    g_reports.clear();
    emit(core::DLLog, "Core/a.cpp", "last");
    emit(core::DLLog, "Core/a.cpp", "last");
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[1].text, "Last message repeated 1 more times");
}

TEST_F(DebugMessageTest, ARunWritesABoundedNumberOfDistinctMessagesAndOneCount)
{
    // Distinct messages (each names its own line) pass the collapse: a run
    // emits the first 1,000 and counts the rest, runs nested in it included.
    core::beginDebugMessageRun();
    for (int i = 0; i < 1500; ++i) {
        if (i == 700)
            core::beginDebugMessageRun();
        emit(core::DLLog, "IO/Console/OldConsole.cpp", ("Init.con(" + std::to_string(i) + "): failed").c_str());
        if (i == 1200)
            core::endDebugMessageRun("inner.inc");
    }
    emit(core::DLInfo, "Core/a.cpp", "info counts too");
    ASSERT_EQ(g_reports.size(), 1000u);
    EXPECT_EQ(g_reports.back().text, "Init.con(999): failed");
    core::endDebugMessageRun("Init.con");
    ASSERT_EQ(g_reports.size(), 1001u);
    EXPECT_EQ(g_reports.back().text, "501 further errors in the run of Init.con");
    EXPECT_EQ(g_reports.back().level, core::DLLog);

    // Each run starts afresh; outside a run nothing is counted, nor on
    // another thread.
    g_reports.clear();
    core::setDebugMessageRunLimit(2);
    core::beginDebugMessageRun();
    for (int i = 0; i < 3; ++i)
        emit(core::DLLog, "Core/a.cpp", std::to_string(i).c_str());
    struct Other : core::Thread {
        void run() override { core::DebugMessage(core::DLLog, "Core/b.cpp", 12, "").stream() << "other thread"; }
    } other;
    ASSERT_TRUE(other.start("other", 2));
    other.join();
    core::endDebugMessageRun("a console line");
    emit(core::DLLog, "Core/a.cpp", "after");
    core::setDebugMessageRunLimit(core::kMaxRunMessages);
    std::vector<std::string> texts;
    for (const Report& r : g_reports)
        texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "other thread", "1 further errors in the run of a console line",
                                               "after"}));
}

TEST_F(DebugMessageTest, RemovingACallbackStopsItsReports)
{
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    // Without a callback a Log report goes to the default output, which
    // shows nothing of it in this build.
    emit(core::DLLog, "Core/a.cpp");
    EXPECT_TRUE(g_reports.empty());
    emit(core::DLInfo, "Core/a.cpp");
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(DebugMessageTest, LevelsOutsideTheTablesNeverReachACallback)
{
    // The tables hold levels 0 to 8 only; other levels go to the default
    // output, and setting a filter or callback for them does nothing.
    emit(9, "Core/a.cpp");
    emit(-1, "Core/a.cpp");
    EXPECT_TRUE(g_reports.empty());
    core::setDebugCallback(9, capture, nullptr);
    core::enableDebugModule(-1, "Core");
    emit(core::DLInfo, "Core/a.cpp");
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST(DebugMessageNames, LevelNames)
{
    const char* names[] = {"Debug", "Info", "Warning", "Assert", "Assert", "DxAssert", "Error", "Error", "Log"};
    for (int level = 0; level < 9; ++level)
        EXPECT_STREQ(core::debugLevelName(level), names[level]) << level;
    EXPECT_STREQ(core::debugLevelName(9), "(unknown)");
    EXPECT_STREQ(core::debugLevelName(-1), "(unknown)");
}

TEST(DebugMessageBox, ListsExpressionAndTextOnlyWhenGiven)
{
    EXPECT_EQ(core::debugMessageBoxText("Core", "Core/ClassManager.cpp", 42, "server", "Cannot register NULL server"),
              "Debug assertion failed!\n\nModule: Core\nFile: Core/ClassManager.cpp\nLine: 42\n\n"
              "Expression: server\nText: Cannot register NULL server\n\n");
    EXPECT_EQ(core::debugMessageBoxText("Core", "Core/a.cpp", 1, "", "only text"),
              "Debug assertion failed!\n\nModule: Core\nFile: Core/a.cpp\nLine: 1\n\nText: only text\n\n");
    EXPECT_EQ(core::debugMessageBoxText("Core", "Core/a.cpp", 1, "", ""),
              "Debug assertion failed!\n\nModule: Core\nFile: Core/a.cpp\nLine: 1\n\n\n");
}

#if QV_DIAGNOSTICS == 0
TEST_F(DebugMessageTest, TheServerBuildLeavesTheDiagnosticReportsOut)
{
    int evaluated = 0;
    auto touch = [&evaluated] { return ++evaluated; };
    QV_DEBUG << touch();
    QV_WARNING << touch();
    QV_ERROR << touch();
    QV_ASSERT(touch() == 0) << touch();
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(g_reports.empty());

    // Info, Log and a stopping assertion that holds are built in.
    QV_INFO << "info " << touch();
    QV_LOG << "log";
    QV_ASSERT_STOP(touch() == 2) << "never";
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0].level, core::DLInfo);
    EXPECT_EQ(g_reports[0].text, "info 1");
    EXPECT_EQ(g_reports[0].fileName, "DebugMessageTest.cpp");
    EXPECT_EQ(g_reports[1].level, core::DLLog);
    EXPECT_EQ(evaluated, 2);
}
#else
TEST_F(DebugMessageTest, TheDiagnosticsBuildReportsAtEveryLevel)
{
    int evaluated = 0;
    auto touch = [&evaluated] { return ++evaluated; };
    QV_DEBUG << "debug " << touch();
    QV_WARNING << "warning " << touch();
    QV_ERROR << "error " << touch();
    QV_ASSERT(touch() == 0) << "assert " << touch();
    QV_ASSERT(touch() == 6) << "holds";
    ASSERT_EQ(g_reports.size(), 4u);
    EXPECT_EQ(g_reports[0].level, core::DLDebug);
    EXPECT_EQ(g_reports[0].text, "debug 1");
    EXPECT_EQ(g_reports[1].level, core::DLWarning);
    EXPECT_EQ(g_reports[2].level, core::DLError);
    EXPECT_EQ(g_reports[2].text, "error 3");
    EXPECT_EQ(g_reports[3].level, core::DLAssert);
    EXPECT_EQ(g_reports[3].expression, "touch() == 0");
    EXPECT_EQ(g_reports[3].text, "assert 5");
    EXPECT_EQ(g_reports[3].fileName, "DebugMessageTest.cpp");
    EXPECT_EQ(evaluated, 6);
}
#endif

// Reports from several threads at once, while another thread changes the
// filters: each report reaches its callback whole and alone, none is lost,
// each thread's reports keep their order, and a callback that reports
// again on its own thread does not wait for itself.
std::string g_inCallback; // touched only inside callbacks, so only under the lock
std::vector<std::string> g_threadReports[4];
int g_torn = 0;

void collectOrdered(int level, const std::string&, const std::string&, int, const std::string&,
                    const std::string& text, const std::string&, void*)
{
    // Written a character at a time: an unlocked second caller would tear it.
    g_inCallback.clear();
    for (char c : text)
        g_inCallback.push_back(c);
    if (g_inCallback != text)
        ++g_torn;
    if (level == core::DLInfo) {
        const int thread = text[0] - '0';
        g_threadReports[thread].push_back(text);
        if (g_threadReports[thread].size() % 100 == 0)
            QV_LOG << "nested " << text;
    }
}

class ReportingThread : public core::Thread {
public:
    explicit ReportingThread(int index) : m_index(index) {}
    void run() override
    {
        for (int i = 0; i < kReports; ++i)
            QV_INFO << m_index << " report " << i << " of a text long enough to be torn apart";
    }
    static constexpr int kReports = 500;

private:
    int m_index;
};

class FilterThread : public core::Thread {
public:
    void run() override
    {
        for (int i = 0; i < 2000 && !stop; ++i) {
            core::disableDebugModule(core::DLWarning, "Core" + std::to_string(i % 7));
            core::enableDebugModule(core::DLWarning, "Core" + std::to_string(i % 7));
        }
    }
    std::atomic<bool> stop{false};
};

TEST(DebugMessageThreads, ReportsFromSeveralThreadsStayWholeAndInOrder)
{
    g_inCallback.clear();
    g_torn = 0;
    for (auto& reports : g_threadReports)
        reports.clear();
    core::setDebugCallback(core::DLInfo, collectOrdered, nullptr);
    core::setDebugCallback(core::DLLog, collectOrdered, nullptr);
    std::vector<std::unique_ptr<ReportingThread>> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(std::make_unique<ReportingThread>(i));
    FilterThread filters;
    ASSERT_TRUE(filters.start("filters", 2));
    for (auto& thread : threads)
        ASSERT_TRUE(thread->start("reports", 2));
    for (auto& thread : threads)
        thread->join();
    filters.stop = true;
    filters.join();
    core::setDebugCallback(core::DLInfo, nullptr, nullptr);
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    core::enableDebugLevel(core::DLWarning);

    EXPECT_EQ(g_torn, 0);
    for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(g_threadReports[t].size(), static_cast<std::size_t>(ReportingThread::kReports)) << t;
        for (int i = 0; i < ReportingThread::kReports; ++i)
            ASSERT_EQ(g_threadReports[t][static_cast<std::size_t>(i)],
                      std::to_string(t) + " report " + std::to_string(i) + " of a text long enough to be torn apart");
    }
}

} // namespace
