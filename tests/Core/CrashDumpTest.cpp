/*
 * Runs a separate crash program for each test, since the process that faults has to end, and
 * inspects what it leaves behind. runCrash starts it through the shell with a mode word and
 * collects the exit code, the dump text and stderr in a CrashRun; commentOf then cuts the dump
 * down to the part most checks compare. Each mode is expected to exit with 42 and to leave exactly
 * one dump.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct CrashRun {
    // Stays -1 unless the command ended with a normal exit.
    int exitCode = -1;
    std::string dump;   // the one dump file's text
    int dumpCount = 0;
    std::string stderrText;
};

// A file that cannot be opened gives an empty string, so it shows up as a failed search in the
// test.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the crash program in the given mode with a fresh dump folder.
CrashRun runCrash(const std::string& mode)
{
    // The mode and process id keep simultaneous runs apart. Leftovers under the same name are
    // removed first so that an old dump is not counted.
    const fs::path folder = fs::temp_directory_path() / ("qv_core_crash_" + mode + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    // Dumps get a folder of their own, so stderr.txt beside it is not counted as one.
    fs::create_directories(folder / "dmp");
    const std::string cmd = std::string("'") + QV_BIN_DIR + "/core_crash' '" +
                            (folder / "dmp" / "qv7300_v1.06.25.0.dmp").string() + "' " + mode + " 2>'" +
                            (folder / "stderr.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    CrashRun run;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    for (const auto& entry : fs::directory_iterator(folder / "dmp")) {
        ++run.dumpCount;
        // With several files the last one read wins, which is why the tests assert a dumpCount of
        // 1 before they use the text.
        run.dump = readFile(entry.path());
    }
    run.stderrText = readFile(folder / "stderr.txt");
    fs::remove_all(folder);
    return run;
}

// The comment block: from its first line to the end marker.
std::string commentOf(const std::string& dump)
{
    // Without this marker the result is empty, and the searches for expected text fail.
    const std::size_t at = dump.find("Quarrybound7300 MiniDump. Address: ");
    return at == std::string::npos ? std::string() : dump.substr(at);
}

TEST(CrashDump, AFaultWritesTheCommentWithTheLastFourLines)
{
#if defined(QV_SANITIZE)
    GTEST_SKIP() << "the sanitizer owns SIGSEGV in this build";
#endif
    const CrashRun run = runCrash("fault");
    EXPECT_EQ(run.exitCode, 42);
    ASSERT_EQ(run.dumpCount, 1);
    EXPECT_NE(run.dump.find("signal: SIGSEGV"), std::string::npos) << run.dump;
    const std::string comment = commentOf(run.dump);
    EXPECT_NE(comment.find(" (In Windbg type: .ecxr)\ncore crash test\nASSERT INFORMATION:\n[...]\n"
                           "Core/CoreCrash.cpp(2): Error: Core: report 2\n"
                           "Core/CoreCrash.cpp(3): Error: Core: report 3\n"
                           "Core/CoreCrash.cpp(4): Error: Core: report 4\n"
                           "Core/CoreCrash.cpp(5): Error: Core: report 5\n[EOF]"),
              std::string::npos)
        << run.dump;
    EXPECT_EQ(comment.find("report 1"), std::string::npos);
    // The address is the faulting one: null here.
    EXPECT_EQ(comment.rfind("Quarrybound7300 MiniDump. Address: (nil) ", 0), 0u) << comment;
}

TEST(CrashDump, AStoppingAssertionIsReportedAsAnAssertThenDumps)
{
    const CrashRun run = runCrash("assert");
    EXPECT_EQ(run.exitCode, 42);
    ASSERT_EQ(run.dumpCount, 1);
    EXPECT_NE(run.dump.find("signal: SIGTRAP"), std::string::npos) << run.dump;
    const std::string comment = commentOf(run.dump);
    const std::size_t marker = comment.find("[...]\n");
    ASSERT_NE(marker, std::string::npos) << run.dump;
    // The marker is six characters long, five for [...] and one for the line break, so lines
    // begins at the first kept report.
    const std::string lines = comment.substr(marker + 6);
    // The assertion takes one of the four places, so report 2 is gone as well. The expected prefix
    // stops at the bracket to leave the assertion's line number open.
    EXPECT_EQ(lines.rfind("Core/CoreCrash.cpp(3): Error: Core: report 3\n"
                          "Core/CoreCrash.cpp(4): Error: Core: report 4\n"
                          "Core/CoreCrash.cpp(5): Error: Core: report 5\n"
                          "tests/Core/crash/CoreCrash.cpp(",
                          0),
              0u)
        << lines;
    EXPECT_NE(lines.find("): Assert: crash: (players > 0) no players\n[EOF]"), std::string::npos) << lines;
}

TEST(CrashDump, AFatalErrorStopsTheSameWay)
{
    const CrashRun run = runCrash("error");
    EXPECT_EQ(run.exitCode, 42);
    ASSERT_EQ(run.dumpCount, 1);
    EXPECT_NE(commentOf(run.dump).find("): Error: crash: fatal 7\n[EOF]"), std::string::npos) << run.dump;
}

TEST(CrashDump, TheDefaultOutputShowsTheBoxOnStderrThenStops)
{
    const CrashRun run = runCrash("default");
    EXPECT_EQ(run.exitCode, 42);
    ASSERT_EQ(run.dumpCount, 1);
    EXPECT_NE(run.stderrText.find("Debug assertion failed!\n\nModule: Core\nFile: Core/CoreCrash.cpp\nLine: 99\n\n"
                                  "Expression: x == y\nText: boxed\n"),
              std::string::npos)
        << run.stderrText;
    // The boxed assertion is not among the kept lines: the end follows the marker directly.
    EXPECT_NE(commentOf(run.dump).find("[...]\n[EOF]"), std::string::npos) << run.dump;
}

} // namespace
