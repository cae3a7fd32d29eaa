/*
 * Tests the reporter of loading progress: when it calls back, how steps move the progress value
 * and texts, and what finishing resets. Time comes from a hand-driven clock, so the tests choose
 * exactly how far apart two reports are. The callbacks are plain functions and leave their results
 * in globals that SetUp clears. The update interval and the time of the next allowed callback are
 * shared by the whole program, so SetUp restores the first and moves the clock past the second.
 */
#include "Core/LoadStat.h"
#include "Core/System.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Calls {
    int callbacks = 0;
    int keepAlives = 0;
    // What isFinal() returned during each callback; the flag is already cleared when finish()
    // returns.
    std::vector<bool> finalFlags;
    core::System* keepAliveSystem = nullptr;
};
Calls g_calls;
// The progress callback takes no arguments, so it finds the reporter under test through this
// pointer.
core::LoadStat* g_current = nullptr;

void onProgress()
{
    ++g_calls.callbacks;
    g_calls.finalFlags.push_back(g_current->isFinal());
}

void onProgressReentering()
{
    ++g_calls.callbacks;
    // Reports progress from within the callback. The work is counted, but a second callback must
    // not start, or this would recurse.
    g_current->addProgress(1);
}

void keepAlive(core::System* system)
{
    ++g_calls.keepAlives;
    g_calls.keepAliveSystem = system;
}

// One hand-driven clock for the whole suite, so that real time only grows
// (the time of the next allowed callback is program-wide).
class LoadStatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The clock comes before the system that reads time from it, and in the teardown it goes
        // after it.
        s_clock = new platform::ManualClock(1'000'000'000LL);
        s_system = new core::System();
        s_system->init();
    }
    static void TearDownTestSuite()
    {
        s_system->release();
        delete s_clock;
    }

    void SetUp() override
    {
        // The reporter looks at the global system, so each test swaps in the suite's own and
        // TearDown restores the old one.
        m_savedSystem = core::g_system;
        core::g_system = s_system;
        // Past any callback time an earlier test left.
        s_clock->advanceSeconds(10.0);
        g_calls = Calls{};
        g_current = &m_stat;
        core::LoadStat::setUpdateInterval(0.5);
    }
    void TearDown() override
    {
        core::g_system = m_savedSystem;
        g_current = nullptr;
    }

    static platform::ManualClock* s_clock;
    static core::System* s_system;
    core::System* m_savedSystem = nullptr;
    core::LoadStat m_stat;
};

platform::ManualClock* LoadStatTest::s_clock = nullptr;
core::System* LoadStatTest::s_system = nullptr;

TEST_F(LoadStatTest, CallbackAtMostOncePerIntervalKeepAliveEveryTime)
{
    m_stat.setKeepAliveCallback(keepAlive);
    m_stat.start(onProgress);
    for (int i = 0; i < 20; ++i) {
        m_stat.addProgress(2);
        s_clock->advanceSeconds(0.01);
    }
    // The loop covers 0.2 s. The first report calls back at once and the other 19 fall within the
    // 0.5 s interval, while the keep-alive runs on each of the 20.
    EXPECT_EQ(g_calls.callbacks, 1);
    EXPECT_EQ(g_calls.keepAlives, 20);
    EXPECT_EQ(g_calls.keepAliveSystem, s_system);
    EXPECT_EQ(m_stat.getWork(), 40);

    s_clock->advanceSeconds(0.31); // 0.5 s after the first callback
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 2);

    // A new interval counts from the next callback on.
    core::LoadStat::setUpdateInterval(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(core::LoadStat::getUpdateInterval(), 1.0 / 30.0);
    // The next callback time was fixed at 0.5 s when the last one ran, so 0.04 s is still too
    // early despite the shorter interval. At 0.50 s the callback runs, and from there 0.04 s is
    // enough for 1/30 s.
    s_clock->advanceSeconds(0.04);
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 2);
    s_clock->advanceSeconds(0.46);
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 3);
    s_clock->advanceSeconds(0.04);
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 4);
}

TEST_F(LoadStatTest, NothingRunsWithoutSystemCallbackOrWhileSuppressed)
{
    m_stat.setKeepAliveCallback(keepAlive);
    m_stat.addProgress(1); // no callback yet
    m_stat.start(onProgress);
    m_stat.setSuppressed(true);
    m_stat.addProgress(1);
    m_stat.setSuppressed(false);
    core::g_system = nullptr;
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 0);
    EXPECT_EQ(g_calls.keepAlives, 0);
    // Work is counted even when no callback may run: one unit before start, one while suppressed
    // and one without a system.
    EXPECT_EQ(m_stat.getWork(), 3);
    core::g_system = s_system;
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 1);
}

TEST_F(LoadStatTest, ACallbackThatReportsProgressIsNotReentered)
{
    m_stat.start(onProgressReentering);
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 1);
    EXPECT_EQ(m_stat.getWork(), 2);
}

TEST_F(LoadStatTest, StepsMoveTheProgressAndTheTexts)
{
    core::LoadStat::Step half{10, 3.0f, "terrain"};
    m_stat.setProgress(&half);
    m_stat.addProgress(4);
    // The expected values fit 0.15 of progress per unit of weight: 3 * 0.15 = 0.45 here, and a
    // weight of 1/3 adds 0.05 further down. The 4 units of work reported don't change this value.
    EXPECT_FLOAT_EQ(m_stat.getProgress(), 0.45f);
    EXPECT_EQ(m_stat.getUnits(), 10);
    EXPECT_EQ(m_stat.getCurrentText(), "terrain");

    // A null step or one of 0 units changes nothing.
    core::LoadStat::Step empty{0, 5.0f, "nothing"};
    m_stat.setProgress(&empty);
    m_stat.setProgress(nullptr);
    EXPECT_FLOAT_EQ(m_stat.getProgress(), 0.45f);
    // The ignored steps leave the work at 4, whereas the next valid step resets it to 0.
    EXPECT_EQ(m_stat.getWork(), 4);

    core::LoadStat::Step more{5, 1.0f / 3.0f, "objects"};
    m_stat.setProgress(&more);
    EXPECT_FLOAT_EQ(m_stat.getProgress(), 0.5f);
    EXPECT_FLOAT_EQ(m_stat.getPreviousProgress(), 0.45f);
    EXPECT_EQ(m_stat.getWork(), 0);

    // Weight 10 from 0.5 stops at 1.
    core::LoadStat::Step heavy{1, 10.0f, nullptr};
    m_stat.setProgress(&heavy);
    EXPECT_FLOAT_EQ(m_stat.getProgress(), 1.0f);
    EXPECT_EQ(m_stat.getCurrentText(), "");
    EXPECT_EQ(m_stat.getSavedText(), "");

    // Weight 0 leaves the progress where it is but still sets the text. That text is also saved,
    // so restoreText() brings it back after a more detailed one was shown.
    core::LoadStat::Step named{1, 0.0f, "statics"};
    m_stat.setProgress(&named);
    m_stat.setCurrentText("statics/tree.con");
    m_stat.restoreText();
    EXPECT_EQ(m_stat.getCurrentText(), "statics");
}

TEST_F(LoadStatTest, FinishRunsTheClosingCallbackThenNoMoreUntilStart)
{
    m_stat.start(onProgress);
    m_stat.countOpenedFile();
    m_stat.countFileLookup();
    core::LoadStat::Step step{4, 1.0f, "x"};
    m_stat.setProgress(&step);
    const std::int64_t slept = s_clock->sleptMilliseconds();

    m_stat.finish();
    ASSERT_EQ(g_calls.callbacks, 1);
    EXPECT_TRUE(g_calls.finalFlags[0]);
    // finish() pauses for 100 ms after starting the closing phase; the manual clock records the
    // sleep.
    EXPECT_EQ(s_clock->sleptMilliseconds() - slept, 100);
    EXPECT_FALSE(m_stat.isFinal());
    EXPECT_FLOAT_EQ(m_stat.getProgress(), 0.0f);
    EXPECT_EQ(m_stat.getOpenedFiles(), 0);
    EXPECT_EQ(m_stat.getFileLookups(), 0);
    EXPECT_EQ(m_stat.getCurrentText(), "");
    EXPECT_EQ(m_stat.getStartTime(), -1.0f);

    // Well past the interval, so the missing callback can only come from finish() having dropped
    // it.
    s_clock->advanceSeconds(5.0);
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 1);

    m_stat.start(onProgress);
    m_stat.addProgress(1);
    EXPECT_EQ(g_calls.callbacks, 2);
}

TEST_F(LoadStatTest, FinishWithinTheIntervalSkipsTheClosingCallback)
{
    m_stat.start(onProgress);
    m_stat.addProgress(1);
    // No time has passed since the callback on the line before, so the interval also holds back
    // the closing one.
    m_stat.finish();
    EXPECT_EQ(g_calls.callbacks, 1);
}

TEST_F(LoadStatTest, StartRecordsTheStartTimeOnlyForTheFirstCallback)
{
    const float now = static_cast<float>(s_system->getRealTime());
    m_stat.start(onProgress);
    EXPECT_FLOAT_EQ(m_stat.getStartTime(), now);
    s_clock->advanceSeconds(3.0);
    m_stat.start(onProgressReentering);
    // The second start replaces the callback 3 s later but keeps the first start time.
    EXPECT_FLOAT_EQ(m_stat.getStartTime(), now);
}

TEST_F(LoadStatTest, ReportNamesTheNonLinearJumps)
{
    m_stat.countNonLinearJump();
    m_stat.countNonLinearJump();
    EXPECT_EQ(m_stat.getReport(), "LoadStat report\nNumberOfNonLinearJumps:2");
}

TEST(LoadStatProgram, TheProgramHasOneReporter)
{
    ASSERT_NE(core::g_loadStat, nullptr);
    // A start time of -1 means that no load has been started.
    EXPECT_EQ(core::g_loadStat->getStartTime(), -1.0f);
}

} // namespace
