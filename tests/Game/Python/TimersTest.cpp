// Script timers: firing once per pass, re-arming, one-shot timers, the round
// gate, removal of broken timers (a failing callback reported) and removals
// queued by the scripts.
#include "Game/Python/PythonApi.h"

#include "Core/System.h"
#include "NeutralGameLogic.h"
#include "PythonTestSupport.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

// Time moves only when a test writes `now`, so due times can be checked exactly. It starts at 100.
class TimersTestClock final : public core::System {
public:
    double getTime() override { return now; }
    double now = 100.0;
};

class TimersTestLogic final : public gametest::NeutralGameLogic {
public:
    int getRoundPhase() override { return phase; }
    int phase = 3;
};

class TimersTest : public ::testing::Test {
protected:
    // Both globals are replaced before the host starts. Constructing a `T` registers it with the
    // host at once, and `alwaysTrigger` is set only when given, so timers that lack the attribute
    // are covered too. `names` sorts, which keeps the tests independent of the order in which the
    // host holds its timers.
    void SetUp() override
    {
        m_savedSystem = core::g_system;
        m_savedLogic = game::g_gameLogic;
        clock = new TimersTestClock();
        core::g_system = clock;
        game::g_gameLogic = &logic;
        ASSERT_TRUE(env.start());
        ASSERT_TRUE(env.run("import host\n"
                            "class T:\n"
                            "    def __init__(self, name, time, interval, always=None):\n"
                            "        self.name, self.time, self.interval = name, time, interval\n"
                            "        if always is not None: self.alwaysTrigger = always\n"
                            "        host.timer_created(self)\n"
                            "    def onTrigger(self):\n"
                            "        calls.append(self.name)\n"
                            "def names(): return sorted(t.name for t in host.timer_getTimers())\n"));
    }
    void TearDown() override
    {
        // The scripts are shut down while the clock and the logic are still in place. The clock is
        // reference-counted, so it is released rather than deleted, and only after the global has
        // stopped pointing at it.
        env.host.shutdownScripts();
        core::g_system = m_savedSystem;
        game::g_gameLogic = m_savedLogic;
        clock->release();
    }

    TimersTestClock* clock = nullptr;
    TimersTestLogic logic;
    ScriptHostEnvironment env;

private:
    core::System* m_savedSystem = nullptr;
    game::IGameLogic* m_savedLogic = nullptr;
};

TEST_F(TimersTest, DueTimersFireOnceAndRearmOrGo)
{
    // Five registrations but four timers, because `late` registers itself in its constructor and
    // is then offered again.
    ASSERT_TRUE(env.run("late = T('late', 50, 2)\n"      // long overdue: once, no catching up
                        "once = T('once', 100, 0)\n"     // one-shot
                        "later = T('later', 100.5, 1)\n" // not yet
                        "whole = T('whole', 99, 3)\n"    // integers are accepted
                        "host.timer_created(late)\n"));  // registered once
    EXPECT_EQ(env.eval("host.timer_getWallTime()"), "100.0");
    EXPECT_EQ(env.eval("len(host.timer_getTimers())"), "4");
    env.host.update();
    EXPECT_EQ(env.eval("sorted(calls)"), "['late', 'once', 'whole']");
    // The next time counts from the moment of the pass, not from the old due time: `late` becomes
    // 100 + 2 = 102 rather than 52, and `whole` becomes 100 + 3 = 103 rather than 102.
    EXPECT_EQ(env.eval("(late.time, whole.time)"), "(102.0, 103.0)");
    // An interval of 0 marks a one-shot timer, so `once` is gone after firing.
    EXPECT_EQ(env.eval("names()"), "['late', 'later', 'whole']");
    env.host.update();
    EXPECT_EQ(env.eval("len(calls)"), "3") << "nothing is due at the same time";
    // `late` is due at exactly 102, which counts as due, and `later` has been due since 100.5.
    // `whole` waits for 103.
    clock->now = 102.0;
    env.host.update();
    EXPECT_EQ(env.eval("sorted(calls[3:])"), "['late', 'later']");
}

TEST_F(TimersTest, OutsideARunningRoundOnlyAlwaysTimersAreCalled)
{
    logic.phase = 2; // the pregame countdown
    // All five are overdue at 100. Only the integer 1 opens the gate; the text 'yes' does not
    // count as an always flag, although Python itself would treat it as true.
    ASSERT_TRUE(env.run("plain = T('plain', 90, 5)\n"
                        "plainOnce = T('plainOnce', 90, 0)\n"
                        "always = T('always', 90, 5, 1)\n"
                        "notAlways = T('notAlways', 90, 5, 0)\n"
                        "textAlways = T('textAlways', 90, 5, 'yes')\n"));
    env.host.update();
    EXPECT_EQ(env.eval("calls"), "['always']");
    // The gate skips just the callback. The timers still move on to 100 + 5 = 105, and `plainOnce`
    // is used up without ever being called.
    EXPECT_EQ(env.eval("(plain.time, notAlways.time)"), "(105.0, 105.0)") << "re-armed all the same";
    EXPECT_EQ(env.eval("names()"), "['always', 'notAlways', 'plain', 'textAlways']");
}

// Timers that cannot be read or re-armed go without a word; a callback
// that raises is reported with its traceback and its timer goes too.
TEST_F(TimersTest, BrokenTimersAreRemovedAndAFailingCallbackIsReported)
{
    // `Frozen` accepts its first `time`, set in the constructor, and refuses any later one, so it
    // breaks only when the host re-arms it. Several of these timers are bound to no name: the
    // host's own list is what keeps them alive.
    ASSERT_TRUE(env.run("class Raising(T):\n"
                        "    def onTrigger(self): raise RuntimeError('x')\n"
                        "class Frozen(T):\n"
                        "    def __setattr__(self, name, value):\n"
                        "        if name == 'time' and hasattr(self, 'time'): raise AttributeError(name)\n"
                        "        object.__setattr__(self, name, value)\n"
                        "T('textTime', 'soon', 1)\n"
                        "T('nanTime', float('nan'), 1)\n"
                        "T('infInterval', 90, float('inf'))\n"
                        "noInterval = T('noInterval', 90, 1)\n"
                        "del noInterval.interval\n"
                        "Raising('raising', 90, 1)\n"
                        "Frozen('frozen', 90, 1)\n"
                        "T('good', 90, 1)\n"));
    env.takeLog();
    env.host.update();
    EXPECT_EQ(env.eval("names()"), "['good']");
    // `frozen` was called before it was dropped, so the callback comes before re-arming. The
    // timers with an unusable time or interval were removed without a call.
    EXPECT_EQ(env.eval("sorted(calls)"), "['frozen', 'good']");
    const std::vector<std::string> log = env.takeLog();
    // Five timers were removed but only the raising one is logged.
    ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0].rfind("python timer failed: ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find("Traceback"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("in onTrigger"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("RuntimeError: x"), std::string::npos) << log[0];
    // An exception left set in the interpreter would surface in the next, unrelated evaluation.
    EXPECT_EQ(env.eval("1 + 1"), "2") << "no error is left pending";
    // The other timers go on.
    clock->now = 101.0;
    env.host.update();
    EXPECT_EQ(env.eval("sorted(calls)"), "['frozen', 'good', 'good']");
    EXPECT_TRUE(env.takeLog().empty());
}

TEST_F(TimersTest, CallbacksMayCreateAndDestroyTimersDuringThePass)
{
    // The child's time of 0 makes it overdue from the moment it is created, so only the rule that
    // a pass ignores timers added during it keeps it from firing at once. The spawner also asks
    // for its own removal while its callback is still running.
    ASSERT_TRUE(env.run("class Spawner(T):\n"
                        "    def onTrigger(self):\n"
                        "        calls.append(self.name)\n"
                        "        T('child', 0, 0)\n"
                        "        for t in host.timer_getTimers():\n"
                        "            if t.name != 'child': host.timer_destroy(t)\n"
                        "Spawner('spawner', 90, 1)\n"
                        "T('other', 90, 1)\n"));
    env.host.update();
    // Every timer of the pass fired; the queued removals took all but the
    // child, which waits for the next pass.
    EXPECT_EQ(env.eval("sorted(calls)"), "['other', 'spawner']");
    EXPECT_EQ(env.eval("names()"), "['child']");
    // The child fires now, and its interval of 0 removes it.
    env.host.update();
    EXPECT_EQ(env.eval("calls[-1]"), "'child'");
    EXPECT_EQ(env.eval("names()"), "[]");
}

TEST_F(TimersTest, PausedTimersStandStillAndFireOnceOnResume)
{
    // Due at 101, one second after the pause begins at 100. The clock then jumps to 110 with the
    // game paused, and two passes must leave the timer alone.
    ASSERT_TRUE(env.run("t = T('t', 101, 1)\n"));
    int status = 4;
    env.host.handleEvent(core::kEventCategoryGameLogic, 1, nullptr, &status);
    clock->now = 110.0;
    env.host.update();
    env.host.update();
    EXPECT_EQ(env.eval("calls"), "[]");
    status = 1;
    env.host.handleEvent(core::kEventCategoryGameLogic, 1, nullptr, &status);
    env.host.update();
    env.host.update();
    // Nine seconds late with an interval of 1, it still fires once. The first pass re-arms it to
    // 110 + 1 = 111, so the second finds nothing due.
    EXPECT_EQ(env.eval("(calls, t.time)"), "(['t'], 111.0)");
}

TEST_F(TimersTest, ShutdownDropsTimersAndTheirQueuedRemovals)
{
    // No update runs between the request and the shutdown, so the removal is still queued when the
    // scripts go down.
    ASSERT_TRUE(env.run("t = T('t', 200, 1)\nhost.timer_destroy(t)\n"));
    env.host.shutdownScripts();
    ASSERT_TRUE(env.start());
    // The timer was not due until 200, so an empty tuple here means that the shutdown dropped it,
    // not that it had fired.
    ASSERT_TRUE(env.run("import host\nassert host.timer_getTimers() == ()\n"));
    env.host.update(); // the old run's queued removal is never touched
}

} // namespace
} // namespace pythontest
