// Script events: the name table, registration, the dispatch gate of the
// round, game status handlers with pause and resume, and changes to the
// handler lists made by the handlers themselves.
#include "Game/Python/PythonApi.h"

#include "NeutralGameLogic.h"
#include "PythonTestSupport.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

// The dispatch gate reads these two values from the logic. The defaults, status 1 and phase 3, are
// the pair that lets ordinary handlers run, so a test that leaves them alone starts with the gate
// open.
class ScriptEventsLogic final : public gametest::NeutralGameLogic {
public:
    int getGameStatus() override { return status; }
    int getRoundPhase() override { return phase; }
    int status = 1;
    int phase = 3;
};

// A started host, a game logic that tests can move between phases, and
// handlers `h` (always 0) and `a` (always 1) on TimeLimitReached.
class ScriptEventsTest : public ::testing::Test {
protected:
    // The logic is published before the host starts, and the old global is kept for TearDown. Each
    // script function records its own name followed by its arguments, so one look at `calls` shows
    // who ran, in what order and with what.
    void SetUp() override
    {
        m_saved = game::g_gameLogic;
        game::g_gameLogic = &logic;
        ASSERT_TRUE(env.start());
        ASSERT_TRUE(env.run("import host\n"
                            "def h(*args): calls.append(('h',) + args)\n"
                            "def a(*args): calls.append(('a',) + args)\n"
                            "def status(s): calls.append(('status', s))\n"));
    }
    // `logic` dies with the fixture, so the global must stop pointing at it here. This also puts
    // the pointer back after the gate test, whose last row leaves it null.
    void TearDown() override { game::g_gameLogic = m_saved; }

    ScriptEventsLogic logic;
    ScriptHostEnvironment env;

private:
    game::IGameLogic* m_saved = nullptr;
};

TEST_F(ScriptEventsTest, NamesAndChatChannels)
{
    EXPECT_EQ(game::scriptEventIndex("Reset"), 0);
    EXPECT_EQ(game::scriptEventIndex("ConsoleSendCommand"), 38);
    EXPECT_EQ(game::scriptEventIndex("PrePlayerConnect"), 58);
    EXPECT_EQ(game::scriptEventIndex("PlayerChallenge"), 60);
    EXPECT_EQ(game::scriptEventIndex("playerKilled"), -1) << "names are case-sensitive";
    // The round trip also proves the names distinct: if two indexes shared a name, the lookup
    // could return only one of them and the check would fail for the other.
    for (int i = 0; i < game::kScriptEventCount; ++i)
        EXPECT_EQ(game::scriptEventIndex(game::scriptEventName(i)), i);
    EXPECT_EQ(game::scriptEventName(61), nullptr);

    // Channels 15 and 16 share one name. 19 has a name of its own, "Invalid", while values outside
    // the table on either side, 20 and -1, give "(unknown)" rather than null.
    const std::pair<int, const char*> channels[] = {
        {0, "Global"},       {5, "SquadId"}, {14, "Player"},     {15, "LocalRevive"}, {16, "LocalRevive"},
        {18, "SquadAndLocalEnemies"}, {19, "Invalid"}, {20, "(unknown)"}, {-1, "(unknown)"},
    };
    for (const auto& [channel, name] : channels)
        EXPECT_STREQ(game::chatChannelName(channel), name) << channel;
}

TEST_F(ScriptEventsTest, RegistrationRulesAndErrors)
{
    // Four event registrations leave two handlers. Python makes a new object each time `c.m` is
    // read, so the second one is recognised only if handlers are compared by equality, not
    // identity. Status handlers are not checked for duplicates: `status` goes in twice.
    ASSERT_TRUE(env.run("host.registerHandler('PlayerKilled', h)\n"
                        "host.registerHandler('PlayerKilled', h, 1)\n" // already there: unchanged
                        "class C:\n"
                        "    def m(self, *args): calls.append(('m',) + args)\n"
                        "c = C()\n"
                        "host.registerHandler('PlayerKilled', c.m)\n"
                        "host.registerHandler('PlayerKilled', c.m)\n" // an equal bound method
                        "host.registerGameStatusHandler(status)\n"
                        "host.registerGameStatusHandler(status)\n"));
    EXPECT_EQ(env.host.getHandlerCount(1), 2u);
    EXPECT_EQ(env.host.getStatusHandlerCount(), 2u);

    // Phase 2 closes the gate for ordinary handlers. Had the repeated registration with 1 changed
    // `h` into an always handler, it would show up in `calls` here.
    logic.phase = 2; // h kept its always 0
    env.host.dispatchEvent(1, {5});
    EXPECT_EQ(env.eval("calls"), "[]");
    logic.phase = 3;
    // With the gate open the handlers run in the order they were registered, `h` before `m`.
    env.host.dispatchEvent(1, {5});
    EXPECT_EQ(env.eval("calls"), "[('h', 5), ('m', 5)]");

    int playing = 1;
    // The new status travels as a pointer to an int. The handler registered twice runs twice; the
    // slice skips the two entries left by the event above.
    env.host.handleEvent(core::kEventCategoryGameLogic, 1, nullptr, &playing);
    EXPECT_EQ(env.eval("calls[2:]"), "[('status', 1), ('status', 1)]");

    struct Case {
        const char* call;
        const char* error;
    };
    // Registering under an unknown name raises, but unregistering is lenient: an unknown event or
    // a handler that was not registered gives None, as the last two rows show. A handler that
    // cannot be called is refused in both directions. 2**40 is an integer to Python but does not
    // fit in 32 bits.
    const Case errors[] = {
        {"host.registerHandler('NoSuchEvent', h)", "RuntimeError('illegal event name')"},
        {"host.registerHandler('PlayerKilled', 3)", "RuntimeError('not callable')"},
        {"host.registerHandler(b'PlayerKilled', h)", "RuntimeError('expected a string')"},
        {"host.registerHandler('PlayerKilled', h, 2**40)", "RuntimeError('expected an integer')"},
        {"host.registerHandler('PlayerKilled')", "IndexError('tuple index out of range')"},
        {"host.unregisterHandler('PlayerKilled', None)", "RuntimeError('not callable')"},
        {"host.registerGameStatusHandler('text')", "RuntimeError('not callable')"},
        {"host.unregisterGameStatusHandler(1)", "RuntimeError('not callable')"},
        {"host.unregisterHandler('NoSuchEvent', h)", "None"},
        {"host.unregisterHandler('Reset', h)", "None"},
    };
    for (const Case& c : errors) {
        // The script stores the repr of the outcome, whether a value or an exception, so `result`
        // is a string in either case and `run` itself succeeds.
        ASSERT_TRUE(env.run(std::string("try:\n    result = repr(") + c.call +
                            ")\nexcept Exception as e:\n    result = repr(e)\n"));
        const std::string error = c.error;
        // `eval` gives the repr of a string that is itself a repr, so quotes are added around it.
        // Python picks single quotes unless the text contains one: None becomes 'None', while
        // RuntimeError('not callable') comes wrapped in double quotes.
        const char quote = error.find('\'') == std::string::npos ? '\'' : '"';
        EXPECT_EQ(env.eval("result"), quote + error + quote) << c.call;
    }

    // Reading `c.m` once more makes yet another bound method, which still finds the registered
    // one. A single call for `status` removes both of its entries, taking the count from 2 to 0.
    ASSERT_TRUE(env.run("host.unregisterHandler('PlayerKilled', c.m)\n"
                        "host.unregisterGameStatusHandler(status)\n"));
    EXPECT_EQ(env.host.getHandlerCount(1), 1u);
    EXPECT_EQ(env.host.getStatusHandlerCount(), 0u);
}

TEST_F(ScriptEventsTest, GateLetsOnlyAlwaysHandlersRunOutsideARunningRound)
{
    ASSERT_TRUE(env.run("host.registerHandler('TimeLimitReached', h)\n"
                        "host.registerHandler('TimeLimitReached', a, 1)\n"));
    struct Case {
        bool withLogic;
        int status;
        int phase;
        const char* calls;
    };
    // The ordinary handler `h` needs all three conditions: a logic that exists, status 1 and phase
    // 3. Each later row breaks just one of them, and `a` runs regardless, even with no logic at
    // all.
    const Case cases[] = {
        {true, 1, 3, "[('h', 0), ('a', 0)]"},
        {true, 1, 2, "[('a', 0)]"}, // the pregame countdown
        {true, 3, 3, "[('a', 0)]"},
        {false, 1, 3, "[('a', 0)]"},
    };
    for (const Case& c : cases) {
        logic.status = c.status;
        logic.phase = c.phase;
        game::g_gameLogic = c.withLogic ? &logic : nullptr;
        // Emptied before each row, so that an expected list holds the calls of its own dispatch
        // only.
        ASSERT_TRUE(env.run("calls.clear()"));
        env.host.dispatchEvent(31, {0});
        EXPECT_EQ(env.eval("calls"), c.calls) << c.status << " " << c.phase << " " << c.withLogic;
    }
}

TEST_F(ScriptEventsTest, PauseAndResumeAreNotSeenByStatusHandlers)
{
    ASSERT_TRUE(env.run("host.registerGameStatusHandler(status)\n"));
    // Traced: 1 is delivered; 4 pauses and 1 resumes, both silently; the next 4 pauses silently
    // and the one after it is delivered. 2 ends the pause and is swallowed although it is not 1,
    // and 3 is delivered as usual.
    const int statuses[] = {1, 4, 1, 4, 4, 2, 3};
    std::string paused;
    for (int value : statuses) {
        int status = value;
        env.host.handleEvent(core::kEventCategoryGameLogic, 1, nullptr, &status);
        // One letter per status, taken after the event was handled, so the string lines up with
        // `statuses` position by position.
        paused += env.host.isPaused() ? 'P' : '-';
    }
    EXPECT_EQ(paused, "-P-PP--");
    // Pausing twice in a row delivers the second pause.
    EXPECT_EQ(env.eval("calls"), "[('status', 1), ('status', 4), ('status', 3)]");
    // Other events of the channel are not status changes.
    int status = 5;
    env.host.handleEvent(core::kEventCategoryGameLogic, 6, nullptr, &status);
    EXPECT_EQ(env.eval("len(calls)"), "3");
}

TEST_F(ScriptEventsTest, HandlersMayChangeTheListsDuringADispatch)
{
    // The handlers run in the order failing, first, second, last. `first` removes itself and
    // `second`, which has not run yet and must now be skipped, and adds `third`, which must wait
    // for the next dispatch. The pass therefore has to cope with its own list shrinking and
    // growing.
    ASSERT_TRUE(env.run("def first(*args):\n"
                        "    calls.append('first')\n"
                        "    host.unregisterHandler('ConsoleSendCommand', first)\n"
                        "    host.unregisterHandler('ConsoleSendCommand', second)\n"
                        "    host.registerHandler('ConsoleSendCommand', third, 1)\n"
                        "    host.registerGameStatusHandler(status)\n"
                        "def second(*args): calls.append('second')\n"
                        "def third(*args): calls.append('third')\n"
                        "def failing(*args): raise RuntimeError('handler broke')\n"
                        "def last(*args): calls.append('last')\n"
                        "for f in (failing, first, second, last):\n"
                        "    host.registerHandler('ConsoleSendCommand', f, 1)\n"));
    // Drops whatever was logged earlier, so the size check below counts this dispatch alone.
    env.takeLog();
    env.host.dispatchConsoleCommand("go", {});
    EXPECT_EQ(env.eval("calls"), "['first', 'last']");
    const std::vector<std::string> log = env.takeLog();
    // One entry, from `failing`. Its exception is logged and does not stop the handlers after it.
    ASSERT_EQ(log.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(log[0].rfind("script event 38 failed: ", 0), 0u);
    EXPECT_NE(log[0].find("RuntimeError: handler broke"), std::string::npos);
    // The list is now failing, last, third: the new handler was added at the end, and neither
    // `first` nor `second` comes back.
    env.host.dispatchConsoleCommand("again", {});
    EXPECT_EQ(env.eval("calls"), "['first', 'last', 'last', 'third']");
}

TEST_F(ScriptEventsTest, ClientCommandCarriesThePlayersScriptObject)
{
    ASSERT_TRUE(env.run("host.registerHandler('ClientCommand', h)\n"));
    const std::int32_t values[4] = {1, 2, 3, 4};
    // A null player reaches the script as None, and of the four values only the first is passed
    // on. `h` is not an always handler, so this relies on the gate being open by default.
    env.host.dispatchClientCommand(12, nullptr, values);
    EXPECT_EQ(env.eval("calls"), "[('h', 12, None, 1)]");
}

} // namespace
} // namespace pythontest
