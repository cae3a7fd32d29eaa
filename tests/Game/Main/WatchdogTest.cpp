// The watchdog: quiet while the main thread advances the alive counter or
// no round is played, tripping on a main thread that stalls during play,
// and ending such a process through the crash path.

#include "Core/LoadStat.h"
#include "Core/System.h"
#include "Game/Main/Application.h"
#include "Game/Main/Watchdog.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using game::CheckServerAliveThread;

struct Watchdog : ::testing::Test {
    game::Application app{nullptr};
    std::atomic<int> stalls{0};
    std::atomic<int> stallCheck{0};

    static void onStall(CheckServerAliveThread& watchdog, void* data)
    {
        auto* self = static_cast<Watchdog*>(data);
        self->stallCheck = watchdog.getCheckCount();
        ++self->stalls;
    }
    void start(int periodMs)
    {
        app.startWatchdog(periodMs, &onStall, this);
        ASSERT_NE(app.getWatchdog(), nullptr);
    }
    // Runs step until the watchdog has made the given number of checks (or
    // stopped after a stall).
    template <class Step>
    void runChecks(int checks, Step step)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (app.getWatchdog()->getCheckCount() < checks && stalls == 0 &&
               std::chrono::steady_clock::now() < limit) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(app.getWatchdog()->getCheckCount() >= checks || stalls > 0);
    }
    void TearDown() override { app.stopWatchdog(); }
};

TEST_F(Watchdog, AMainLoopThatKeepsRunningKeepsItQuiet)
{
    // No game logic: only the frames advance the counter.
    start(100);
    runChecks(5, [this] { app.countAliveFrame(); });
    EXPECT_EQ(stalls, 0);
}

TEST_F(Watchdog, WhileNoRoundIsPlayedItAdvancesTheCounterItself)
{
    for (int status : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(status);
        app.publishGameStatus(status);
        const int before = app.getAliveCounter();
        start(5);
        runChecks(4, [] {});
        EXPECT_EQ(stalls, 0);
        app.stopWatchdog();
        EXPECT_GE(app.getAliveCounter() - before, 4);
    }
}

TEST_F(Watchdog, AStalledMainThreadDuringPlayTripsItAtTheSecondCheck)
{
    app.publishGameStatus(1);
    start(5);
    runChecks(3, [] {});
    EXPECT_EQ(stalls, 1);
    EXPECT_EQ(stallCheck, 2);
}

TEST_F(Watchdog, WithoutAGameLogicAStalledMainThreadTripsItToo)
{
    // The counter only moves with the frames when no game logic exists.
    start(5);
    runChecks(3, [] {});
    EXPECT_EQ(stalls, 1);
}

TEST_F(Watchdog, TheLoadReportersKeepAliveAdvancesTheCounter)
{
    core::g_system = new core::System();
    start(3600 * 1000);
    core::g_loadStat->start([] {});
    const int before = app.getAliveCounter();
    for (int i = 0; i < 5; ++i)
        core::g_loadStat->addProgress(1);
    EXPECT_EQ(app.getAliveCounter() - before, 5);
    core::g_loadStat->finish();
    core::g_system->release();
    core::g_system = nullptr;
}

TEST_F(Watchdog, StoppingWakesItFromItsSleep)
{
    // A period of an hour: a stop that waited for the sleep would hang here.
    start(3600 * 1000);
    runChecks(1, [] {});
    app.stopWatchdog();
    EXPECT_EQ(app.getWatchdog(), nullptr);
    EXPECT_EQ(stalls, 0);
}

TEST(WatchdogPeriod, ComesFromTheDeveloperSwitch)
{
    const char* name = CheckServerAliveThread::kPeriodVariable;
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"1", 1}, {"0", 30000}, {"-5", 30000}, {"12x", 30000}, {"", 30000}, {"999999999999", 30000}};
    for (const auto& [text, period] : cases) {
        setenv(name, text, 1);
        EXPECT_EQ(CheckServerAliveThread::configuredPeriodMs(), period) << text;
    }
    unsetenv(name);
    EXPECT_EQ(CheckServerAliveThread::configuredPeriodMs(), 30000);
}

// --- the real crash path ------------------------------------------------------------

using game::test::readFile;

TEST(WatchdogProcess, AHungMainThreadEndsTheProcessWithADumpAndExitCode42)
{
    const fs::path root = fs::temp_directory_path() / ("qv_watchdog_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "mods");
    game::test::copySampleMod(root / "mods" / "qv7300");
    const fs::path home = root / "home";

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(root.c_str()) != 0)
            _exit(99);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv(CheckServerAliveThread::kPeriodVariable, "300", 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        const std::string program = std::string(QV_BIN_DIR) + "/watchdog_hang";
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 42);

    const fs::path dumps = home / "Quarrybound 7300" / "dmp";
    std::string dump;
    if (fs::exists(dumps))
        for (const auto& entry : fs::directory_iterator(dumps))
            dump = readFile(entry.path());
    EXPECT_NE(dump.find("signal: SIGABRT"), std::string::npos) << dump;
    // The dump was written by the hung main thread, where it hung.
    EXPECT_NE(dump.find("hangMainThread"), std::string::npos) << dump;
    fs::remove_all(root);
}

} // namespace
