/*
 * Tests the time stamp in dump names and what the crash guard does in a program that really
 * faults. The faults happen in a child process, crash_fault, because a handled crash ends the
 * process, with status 42. Each run gets its own folder, so the files found there afterwards are
 * that run's dumps, and the tests read the name and text of what was left.
 */
#include "Platform/CrashGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

TEST(CrashGuard, InsertsTheTimeBeforeTheExtension)
{
    char out[256];
    ASSERT_TRUE(platform::insertTimeBeforeExtension("qv7300_v1.dmp", 2007, 3, 4, 5, 6, 7, out, sizeof out));
    EXPECT_STREQ(out, "qv7300_v1_2007-03-04_05.06.07.dmp");
    // The only dot here belongs to a folder, so the file name has no extension and the time goes
    // at the end.
    ASSERT_TRUE(platform::insertTimeBeforeExtension("/a.b/dump", 2026, 12, 31, 23, 59, 0, out, sizeof out));
    EXPECT_STREQ(out, "/a.b/dump_2026-12-31_23.59.00");
    // Ten bytes cannot hold the stamped name, and the answer is false rather than a shortened
    // name.
    EXPECT_FALSE(platform::insertTimeBeforeExtension("qv7300_v1.dmp", 2007, 3, 4, 5, 6, 7, out, 10));
}

// Runs the crash program with a fault of the given kind; returns its exit
// status and the dump files it left in a fresh folder.
struct CrashRun {
    // Stays -1 when the child did not exit normally; a real exit status is 0 to 255.
    int exitCode = -1;
    std::vector<fs::path> dumps;
};

CrashRun runCrash(const std::string& kind)
{
    // The process id keeps test programs running at the same time apart, and remove_all clears
    // what an earlier run with the same id left.
    fs::path folder = fs::temp_directory_path() / ("qv_crash_" + kind + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The dump name has several dots, so the test also shows that only the last one starts the
    // extension.
    std::string cmd = std::string("'") + QV_BIN_DIR + "/crash_fault' '" + (folder / "qv7300_v1.06.25.0.dmp").string() +
                      "' " + kind + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    CrashRun run;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    for (auto& entry : fs::directory_iterator(folder))
        run.dumps.push_back(entry.path());
    return run;
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(CrashGuard, FaultsWriteADumpAndExit42)
{
    const char* kinds[] = {
#if !defined(QV_SANITIZE)
        "segv", "thread-overflow",
#endif
        "abort", "trap"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        CrashRun run = runCrash(kind);
        EXPECT_EQ(run.exitCode, 42);
        ASSERT_EQ(run.dumps.size(), 1u);
        std::string name = run.dumps[0].filename().string();
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(name.rfind("qv7300_v1.06.25.0_", 0), 0u) << name;
        EXPECT_EQ(run.dumps[0].extension(), ".dmp");
        std::string text = readFile(run.dumps[0]);
        EXPECT_NE(text.find("signal: "), std::string::npos);
        EXPECT_NE(text.find("backtrace:"), std::string::npos);
        EXPECT_NE(text.find("note from the program"), std::string::npos);
        // A signal sent rather than raised by a fault names no address.
        if (std::string(kind) == "abort" || std::string(kind) == "trap") {
            EXPECT_NE(text.find("address: 0x0000000000000000"), std::string::npos) << text;
        }
        fs::remove_all(run.dumps[0].parent_path());
    }
}

#if !defined(QV_SANITIZE)
TEST(CrashGuard, AFaultInsideTheHandlerEndsTheProcess)
{
    fs::path folder = fs::temp_directory_path() / ("qv_crash_nested_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // timeout(1) answers 124 when the process is still there after 20 s.
    std::string cmd = std::string("timeout 20 '") + QV_BIN_DIR + "/crash_fault' '" +
                      (folder / "nested.dmp").string() + "' note-fault 2>/dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // 0 is what crash_fault returns when no fault ended it, so both a hang and a normal return
    // fail the test.
    EXPECT_NE(WEXITSTATUS(status), 124);
    EXPECT_NE(WEXITSTATUS(status), 0);
    fs::remove_all(folder);
}
#endif

} // namespace
