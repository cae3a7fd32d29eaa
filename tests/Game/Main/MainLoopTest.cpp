#include "AppTestSupport.h"
#include "Core/System.h"
#include "Core/Vars.h"
#include "Game/Main/Application.h"
#include "Game/Common/TickAccumulator.h"
#include "Game/Main/Version.h"
#include "IO/Console/IConsole.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPeriod = static_cast<double>(1.0f / 30.0f);

TEST(Version, TextAndNetworkVersion)
{
    EXPECT_STREQ(game::getVersionString(), "1.06.25.0");
    EXPECT_EQ(game::getVersionString(), game::getVersionString());
    EXPECT_EQ(game::getNetworkVersion(), 369105152u);
}

TEST(TickAccumulator, StepsForFrameTimes)
{
    struct Step {
        double now;
        int steps;
        double lastStepAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> sequence;
    };
    const Case cases[] = {
        {"less than a period", {{0.02, 0, 0.0}}},
        {"one period", {{kPeriod, 1, kPeriod}}},
        {"two and a half periods", {{2.5 * kPeriod, 2, 2 * kPeriod}, {3.1 * kPeriod, 1, 3 * kPeriod}}},
        {"exactly ten periods", {{10 * kPeriod, 10, 10 * kPeriod}}},
        {"eleven periods drop the backlog", {{11 * kPeriod, 10, 11 * kPeriod}}},
        {"a stall of one second", {{1.0, 10, 1.0}, {1.0 + kPeriod, 1, 1.0 + kPeriod}}},
        {"steady 30 per second", {{kPeriod, 1, kPeriod}, {2 * kPeriod, 1, 2 * kPeriod}, {3 * kPeriod, 1, 3 * kPeriod}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::TickAccumulator acc(10, 30);
        EXPECT_EQ(acc.getPeriod(), 0.033333335f);
        for (const Step& s : c.sequence) {
            EXPECT_EQ(acc.advance(s.now), s.steps);
            EXPECT_DOUBLE_EQ(acc.getLastStep(), s.lastStepAfter);
        }
    }
}

TEST(TickAccumulator, ResynchronisesAllMarks)
{
    game::TickAccumulator acc(10, 30);
    acc.advance(kPeriod);
    EXPECT_DOUBLE_EQ(acc.getNextStep(), 2 * kPeriod);
    EXPECT_EQ(acc.advance(5.0), 10);
    EXPECT_EQ(acc.getLastStep(), 5.0);
    EXPECT_EQ(acc.getPreviousStep(), 5.0);
    EXPECT_EQ(acc.getNextStep(), 5.0);
}

// A game that records what the frame asks of it.
struct FakeGame : game::IMainLoopGame {
    platform::ManualClock* clock = nullptr;
    std::vector<int> updates;
    double stallSeconds = 0; // real time one update takes, once
    int objectUpdates = 0;
    int playerUpdates = 0;
    bool stop = false;
    bool updateResult = true;
    bool stopRequested() override { return stop; }
    bool hasGameLogic() override { return true; }
    bool update(int steps, float stepLength) override
    {
        EXPECT_EQ(stepLength, 0.033333335f);
        updates.push_back(steps);
        if (stallSeconds > 0) {
            clock->advanceSeconds(stallSeconds);
            stallSeconds = 0;
        }
        return updateResult;
    }
    void preUpdateObjects() override {}
    void updateRagdolls(float) override {}
    void updateObjects(float) override { ++objectUpdates; }
    void updatePlayers(float) override { ++playerUpdates; }
    int getTimeScaleValue() override { return 100; }
    bool runsAntiCheat() override { return false; }
    int getGameStatus() override { return status; }
    bool agreesToEndGame() override { return false; }
    int status = 1;
};

struct CountingHook : game::IFrameHook {
    int calls = 0;
    float lastDelta = 0;
    void onFrame(float delta) override
    {
        ++calls;
        lastDelta = delta;
    }
};

struct MainLoop : ::testing::Test {
    platform::ManualClock clock{1'000'000'000LL};
    game::ApplicationShell shell;
    game::Application* app = nullptr;
    FakeGame fakeGame;
    CountingHook frameEvents;
    // The application starts in a folder of its own: what it writes (log,
    // user settings) stays there.
    std::unique_ptr<game::test::WorkingFolder> folder;

    void SetUp() override
    {
        folder = std::make_unique<game::test::WorkingFolder>("qv_main_loop");
        game::test::copySampleMod("mods/qv7300");
        game::setTextConsoleFactory(&game::test::noScreen);
        core::g_system = new core::System();
        game::Application::lastFrameTime = 0.0;
        // The fake game stands in for a hosted one.
        ASSERT_TRUE(shell.init("+dedicated 0"));
        app = shell.application();
        fakeGame.clock = &clock;
        app->services().game = &fakeGame;
        app->services().frameEvents = &frameEvents;
    }
    void TearDown() override
    {
        if (app)
            app->shutdown();
        shell.destroyApplication();
        core::g_system->release();
        core::g_system = nullptr;
        game::setTextConsoleFactory(nullptr);
        folder.reset();
    }
    int totalSteps() const
    {
        int n = 0;
        for (int s : fakeGame.updates)
            n += s;
        return n;
    }
};

TEST_F(MainLoop, RunsThirtyFramesAndStepsPerSecond)
{
    EXPECT_EQ(app->getAverageFps(), 1); // an empty ring counts as one frame per second
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(app->frame());
    double seconds = core::g_system->getRealTime();
    EXPECT_NEAR(seconds, 10.0, 0.05);
    // Whole steps of the game time up to the last frame's start (299/30 s);
    // a step (0.033333335 s) is a hair longer than a frame.
    EXPECT_NEAR(totalSteps(), 299, 1);
    EXPECT_EQ(app->getAliveCounter(), 300);
    EXPECT_EQ(frameEvents.calls, 300);
    EXPECT_EQ(app->getAverageFps(), 30);
    EXPECT_GE(app->getFrameDelta(), 0.033f);
    EXPECT_LE(app->getFrameDelta(), 0.0345f);
}

TEST_F(MainLoop, TheFirstFrameMeasuresAgainstZeroAndIsClampedToTheMaximum)
{
    // The start-up took its time on the clock that init started: the first
    // frame measures all of it against a last frame time of 0.
    clock.advanceSeconds(0.5);
    ASSERT_TRUE(app->frame());
    EXPECT_FLOAT_EQ(app->getFrameDelta(), 0.0666667f);
    EXPECT_FLOAT_EQ(app->getStepDelta(), 0.0666667f);
    // The game clock's backlog of the start-up is not caught up.
    ASSERT_EQ(fakeGame.updates.size(), 1u);
    EXPECT_EQ(fakeGame.updates[0], 10);
    ASSERT_TRUE(app->frame());
    EXPECT_NEAR(app->getFrameDelta(), 1.0 / 30, 0.001);
}

TEST_F(MainLoop, FirstFrameIsClampedAndAStallIsCappedAtTenSteps)
{
    ASSERT_TRUE(app->frame());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(app->frame());
    fakeGame.updates.clear();
    fakeGame.stallSeconds = 1.0;
    ASSERT_TRUE(app->frame()); // this frame's update stalls for a second
    ASSERT_TRUE(app->frame()); // the next one sees the backlog
    ASSERT_EQ(fakeGame.updates.size(), 2u);
    EXPECT_EQ(fakeGame.updates[1], 10);
    EXPECT_FLOAT_EQ(app->getFrameDelta(), 0.0666667f);
    EXPECT_FLOAT_EQ(app->getStepDelta(), 0.0666667f);
    // The backlog was dropped: the following frames run one step each.
    fakeGame.updates.clear();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame());
    EXPECT_LE(totalSteps(), 6);
    EXPECT_GE(totalSteps(), 4);
}

// An idle frame costs one sleep to its deadline, never a run of yields, and
// the frame period stays 1/30 s.
TEST_F(MainLoop, EachFrameSleepsOnceToItsDeadline)
{
    ASSERT_TRUE(app->frame());
    const double start = core::g_system->getRealTime();
    const std::int64_t yields = clock.yields();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(app->frame());
    EXPECT_EQ(clock.yields() - yields, 0);
    EXPECT_NEAR(core::g_system->getRealTime() - start, 10.0, 1e-6);
}

// A frame woken late keeps the beat: the next deadline is one period after
// the last, not after the late start. A frame longer than a period starts
// the beat afresh.
TEST_F(MainLoop, ALateWakeDoesNotLengthenTheFramePeriod)
{
    ASSERT_TRUE(app->frame());
    const double start = core::g_system->getRealTime();
    clock.advanceSeconds(0.004); // woken 4 ms late
    ASSERT_TRUE(app->frame());
    EXPECT_NEAR(core::g_system->getRealTime() - start, 1.0 / 30, 1e-6);
    ASSERT_TRUE(app->frame());
    EXPECT_NEAR(core::g_system->getRealTime() - start, 2.0 / 30, 1e-6);
    clock.advanceSeconds(0.1); // a stall: no catching up
    const double stalled = core::g_system->getRealTime();
    ASSERT_TRUE(app->frame());
    EXPECT_NEAR(core::g_system->getRealTime() - stalled, 1.0 / 30, 1e-6);
}

TEST_F(MainLoop, TheConsoleInputStatePassesItsFlagOnToTheConsole)
{
    game::ConsoleInputState& input = app->consoleInput();
    for (bool on : {true, false, true}) {
        input.setActive(on);
        EXPECT_EQ(input.active, on);
        EXPECT_EQ(io::g_mainConsole->isVisible(), on);
    }
}

TEST_F(MainLoop, PausedClockRunsNoSimulationButKeepsTheFrameAlive)
{
    core::g_system->setTimeScale(0);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(app->frame());
    EXPECT_TRUE(fakeGame.updates.empty());
    EXPECT_EQ(fakeGame.objectUpdates, 0);
    EXPECT_EQ(fakeGame.playerUpdates, 0);
    EXPECT_EQ(frameEvents.calls, 30);
    EXPECT_EQ(app->getAliveCounter(), 30);
    EXPECT_NEAR(core::g_system->getRealTime(), 1.0, 0.01);
}

TEST_F(MainLoop, StopRequestsAndFailedUpdatesStopTheGame)
{
    fakeGame.stop = true;
    ASSERT_TRUE(app->frame());
    EXPECT_EQ(app->services().game, nullptr);

    app->services().game = &fakeGame;
    fakeGame.stop = false;
    fakeGame.updateResult = false;
    core::g_system->setTimeScale(50);
    for (int i = 0; i < 5 && app->services().game; ++i)
        ASSERT_TRUE(app->frame());
    EXPECT_EQ(app->services().game, nullptr);
    EXPECT_EQ(core::g_system->getTimeScale(), 100); // stopping a game restores the clock
}

TEST_F(MainLoop, QuitEndsTheLoop)
{
    ASSERT_TRUE(app->frame());
    game::quitCallback(app);
    EXPECT_FALSE(app->frame());
    EXPECT_EQ(app->getAliveCounter(), 1);
}

TEST_F(MainLoop, SleepOverheadShortensTheFrame)
{
    static float overhead;
    overhead = 0.005f;
    app->services().sleepOverhead = [] { return overhead; };
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(app->frame());
    // Each frame sleeps 1/30 s less the overhead once per sleep round.
    double perFrame = core::g_system->getRealTime() / 100;
    EXPECT_LT(perFrame, 1.0 / 30 - 0.004);
    EXPECT_GT(perFrame, 1.0 / 30 - 0.011);
}

TEST_F(MainLoop, ANegativeOrNonFiniteSleepOverheadSleepsTheWholeFrame)
{
    // Set from a script: the application's own reading of the variable.
    float* overhead = core::Vars::getFloat("server-sleep-overhead-time", 0.0f);
    ASSERT_NE(overhead, nullptr);
    const float saved = *overhead;
    for (float value : {-0.05f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        *overhead = value;
        const double start = core::g_system->getRealTime();
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(app->frame());
        EXPECT_NEAR(core::g_system->getRealTime() - start, 1.0, 0.01) << value;
    }
    *overhead = saved;
}

TEST_F(MainLoop, LockFpsIgnoresValuesBelowOne)
{
    EXPECT_EQ(app->getLockFps(), 60);
    app->setLockFps(0);
    EXPECT_EQ(app->getLockFps(), 60);
    app->setLockFps(25);
    EXPECT_EQ(app->getLockFps(), 25);
}

} // namespace
