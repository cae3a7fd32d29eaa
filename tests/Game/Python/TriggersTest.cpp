// Script triggers: the round-robin scan of five visits a frame, entering and
// leaving objects with and without data, objects and sources that go, the
// controllable-object filter, hemispheres, the round gate, the immediate
// test after leaving a vehicle, the function errors, and callbacks that
// change the trigger list during the scan.
#include "Game/Python/PythonApi.h"

#include "NeutralGameLogic.h"
#include "ScriptWorldSupport.h"

#include "Game/Common/IGameLogic.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

// Runs small Python snippets against a test world and compares the printed text of the calls that
// triggers make into the scripts. The fixture puts in a game logic whose round phase can be set,
// defines the callback cb and makes triggers around fresh source objects. A test spawns, moves or
// destroys objects, then runs host.update() for a frame's scan or dispatchTriggerEvents() for one
// object. takeCalls() reads the script list calls and empties it, so each check sees just what
// happened since the one before.
class TriggersTestLogic final : public gametest::NeutralGameLogic {
public:
    int getRoundPhase() override { return phase; }
    // In phase 3 triggers without the always flag call back too; the round gate test sets 2 to
    // silence them.
    int phase = 3;
};

// A point of the test world: the cullers keep nothing at height 0, so the
// world is lifted by 10.
math::Vec3 at()
{
    return math::Vec3(0.0f, 10.0f, 0.0f);
}
// y counts from the lifted origin: at(1, -2, 0) stands at height 8, below a source made with at()
// but still clear of height 0.
math::Vec3 at(float x, float y, float z)
{
    return math::Vec3(x, 10.0f + y, z);
}

// The game logic is a global pointer, so TearDown restores it while the members still exist;
// g_gameLogic is not left pointing at a destroyed logic.
class TriggersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLogic = game::g_gameLogic;
        game::g_gameLogic = &logic;
        ASSERT_TRUE(w.start());
        // cb records the id less first, the source's template, the object's template and whatever
        // follows: 1 for entering or 0 for leaving, then the data if there is some. The "and"
        // gives None for an object that is gone instead of failing on its attribute.
        ASSERT_TRUE(w.env.run("import host\n"
                              "def cb(*args):\n"
                              "    calls.append((args[0] - first, args[1].templateName,\n"
                              "                  args[2] and args[2].templateName) + args[3:])\n"
                              "first = 0\n"));
        beacon = w.makeTemplate("Beacon");
        crate = w.makeTemplate("Crate");
    }
    void TearDown() override { game::g_gameLogic = m_savedLogic; }

    // A trigger around a new source object at the position; its id less
    // the first id of the test.
    int trigger(const math::Vec3& at, const std::string& templateName, float radius, const std::string& extra = "None",
                int hemisphere = 0, ScriptTestObject** source = nullptr)
    {
        ScriptTestObject* s = w.spawn(beacon, at);
        if (source)
            *source = s;
        // src is bound anew on each call, so later script text that says src means the newest
        // source. The -1 matches no expected index, so the caller's assertion fails.
        if (!w.expose("src", s))
            return -1;
        // extra is pasted in as Python source, so a string needs its own quotes, as in "'d'". With
        // the default None the callback gets no data argument at all.
        const std::string id = w.env.eval("host.trig_create(src, cb, '" + templateName + "', " +
                                          std::to_string(radius) + ", " + std::to_string(hemisphere) + ", " + extra +
                                          ")");
        // 0 stands for "no trigger made yet". The first id is kept on both sides, here and as the
        // script's first, so ids 41 and 42 would read as 0 and 1 in the results and in the return
        // value.
        if (firstId == 0) {
            firstId = std::stoi(id);
            w.env.run("first = " + id);
        }
        return std::stoi(id) - firstId;
    }
    // The list is emptied in place rather than replaced, after its text has been taken.
    std::string takeCalls()
    {
        const std::string calls = w.env.eval("calls");
        w.env.run("del calls[:]");
        return calls;
    }
    // The culler updates are processed by hand, so that the next scan finds the object where it
    // now stands.
    void move(world::IObject* object, const math::Vec3& to)
    {
        object->setAbsolutePosition(to);
        w.manager->processCullerUpdates();
    }

    // Declared before w and therefore destroyed after it.
    TriggersTestLogic logic;
    ScriptWorld w;
    ScriptTestTemplate* beacon = nullptr;
    ScriptTestTemplate* crate = nullptr;
    int firstId = 0;

private:
    game::IGameLogic* m_savedLogic = nullptr;
};

TEST_F(TriggersTest, SevenTriggersAreVisitedFiveAFrameRoundRobin)
{
    for (int i = 0; i < 7; ++i) {
        // The sources stand 100 apart with a radius of 5, so a crate one unit from its source is
        // inside that trigger alone.
        ASSERT_EQ(trigger(at(100.0f * i, 0, 0), "Crate", 5.0f), i);
        w.spawn(crate, at(100.0f * i + 1, 0, 0));
    }
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 1), (1, 'Beacon', 'Crate', 1), (2, 'Beacon', 'Crate', 1), "
                           "(3, 'Beacon', 'Crate', 1), (4, 'Beacon', 'Crate', 1)]");
    // New crates at the first three: the second frame visits 6, 7, 1 and 2.
    for (int i = 0; i < 3; ++i)
        w.spawn(crate, at(100.0f * i - 1, 0, 0));
    w.env.host.update();
    // Only four triggers report in the frame that passes the end of the list; the new crate at
    // trigger 2 has to wait for the third frame.
    EXPECT_EQ(takeCalls(), "[(5, 'Beacon', 'Crate', 1), (6, 'Beacon', 'Crate', 1), (0, 'Beacon', 'Crate', 1), "
                           "(1, 'Beacon', 'Crate', 1)]");
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(2, 'Beacon', 'Crate', 1)]");
}

TEST_F(TriggersTest, EnteringAndLeavingWithDataAndObjectsThatGo)
{
    // The lower-case name still finds the template Crate: names are matched without regard to
    // case.
    ASSERT_EQ(trigger(at(), "crate", 5.0f, "'d'"), 0);
    ScriptTestObject* box = w.spawn(crate, at(3, 0, 0));
    // Inside the radius but of another template, so it must appear neither in the calls nor in the
    // trigger's objects.
    ScriptTestObject* other = w.spawn(w.makeTemplate("Barrel"), at(1, 0, 0));
    (void)other;
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 1, 'd')]");
    ASSERT_TRUE(w.expose("box", box));
    EXPECT_EQ(w.env.eval("host.trig_getObjects(first) == (box,)"), "True");
    // Nothing changes while it stays; it leaves; it comes back and goes.
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[]");
    // 9 is beyond the radius of 5, so the next scan reports leaving with a 0.
    move(box, at(9, 0, 0));
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 0, 'd')]");
    move(box, at(2, 0, 0));
    w.env.host.update();
    // The destroyed box keeps its place in the trigger as None until the next scan, which reports
    // it as leaving with None for the object. The list below holds both that call and the entering
    // from the update before.
    w.destroy(box);
    EXPECT_EQ(w.env.eval("host.trig_getObjects(first)"), "(None,)");
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 1, 'd'), (0, 'Beacon', None, 0, 'd')]");
}

TEST_F(TriggersTest, ATriggerWhoseSourceWentIsDroppedSilently)
{
    ScriptTestObject* source = nullptr;
    ASSERT_EQ(trigger(at(), "Crate", 5.0f, "None", 0, &source), 0);
    w.spawn(crate, at(1, 0, 0));
    w.env.host.update();
    takeCalls();
    w.destroy(source);
    // Destroying the source leaves the trigger in the list; it is the next scan that drops it,
    // without a leaving call for the crate still inside.
    EXPECT_EQ(w.env.host.getTriggerCount(), 1u);
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[]");
    EXPECT_EQ(w.env.host.getTriggerCount(), 0u);
    EXPECT_EQ(w.attempt("host.trig_destroy(first)"), "RuntimeError('no such trigger')");
}

TEST_F(TriggersTest, ControlObjectTriggersReportOccupiedOnesOfAnyTemplate)
{
    // This special name selects by control and occupant instead of by template.
    ASSERT_EQ(trigger(at(), "<<PCO>>", 10.0f), 0);
    ScriptTestObject* jeep = w.spawn(w.makeTemplate("Jeep"), at(2, 0, 0));
    jeep->control = true;
    jeep->occupant = w.players[1].get();
    ScriptTestObject* emptyTank = w.spawn(w.makeTemplate("Tank"), at(3, 0, 0));
    emptyTank->control = true;
    ScriptTestObject* truck = w.spawn(w.makeTemplate("Truck"), at(4, 0, 0));
    truck->control = true;
    // The truck has no occupant of its own; the player in its attached seat is enough for the
    // truck to be reported.
    ScriptTestObject* seat = w.attach(truck, w.makeTemplate("Seat"));
    seat->control = true;
    seat->occupant = w.players[2].get();
    w.env.host.update();
    const std::string calls = takeCalls();
    // Looked up piece by piece, so the check does not depend on the order in which the objects are
    // reported.
    EXPECT_NE(calls.find("'Jeep', 1)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("'Truck', 1)"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("'Tank'"), std::string::npos) << calls;
    // The jeep's driver gets out: the jeep goes out of the trigger.
    jeep->occupant = nullptr;
    // The jeep has not moved; losing its occupant alone counts as leaving.
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Jeep', 0)]");
}

TEST_F(TriggersTest, HemisphereTriggersSeeOnlyTheSideAboveTheirSource)
{
    ASSERT_EQ(trigger(at(), "Crate", 10.0f, "None", 1), 0);
    // Both crates are about 2.4 from the source, well within 10, so only the height tells them
    // apart.
    w.spawn(crate, at(1, -2, 0));
    ScriptTestObject* above = w.spawn(crate, at(1, 2, 0));
    w.env.host.update();
    ASSERT_TRUE(w.expose("above", above));
    EXPECT_EQ(w.env.eval("host.trig_getObjects(first) == (above,)"), "True");
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 1)]");
}

TEST_F(TriggersTest, OutsideARunningRoundOnlyAlwaysTriggersCallButAllTrack)
{
    ScriptTestObject* source = w.spawn(beacon, at());
    ASSERT_TRUE(w.expose("src", source));
    // The seventh argument, 1, makes loud an always trigger. Both share one source, and first is
    // set by hand because trigger() is not used.
    ASSERT_TRUE(w.env.run("quiet = host.trig_create(src, cb, 'Crate', 5.0, 0, None)\n"
                          "loud = host.trig_create(src, cb, 'Crate', 5.0, 0, 'x', 1)\n"
                          "first = quiet\n"));
    ScriptTestObject* box = w.spawn(crate, at(1, 0, 0));
    ASSERT_TRUE(w.expose("box", box));
    logic.phase = 2; // the countdown
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[(1, 'Beacon', 'Crate', 1, 'x')]");
    // quiet made no call but has the box on its list all the same.
    EXPECT_EQ(w.env.eval("host.trig_getObjects(quiet) == (box,)"), "True");
    // Paused: nothing is scanned.
    logic.phase = 3;
    // The phase is back at 3, so the silence below comes from the pause state 4 alone: the box at
    // 50 is far outside the radius and would otherwise be reported as leaving.
    int paused = 4;
    w.env.host.handleEvent(core::kEventCategoryGameLogic, 1, nullptr, &paused);
    move(box, at(50, 0, 0));
    w.env.host.update();
    EXPECT_EQ(takeCalls(), "[]");
}

TEST_F(TriggersTest, LeavingAVehicleIsSeenAtOnce)
{
    ASSERT_EQ(trigger(at(), "Crate", 5.0f), 0);
    ASSERT_EQ(trigger(at(), "Crate", 5.0f, "None", 1), 1);
    ScriptTestObject* box = w.spawn(crate, at(30, 0, 0));
    w.env.host.dispatchTriggerEvents(box);
    EXPECT_EQ(takeCalls(), "[]");
    // In the radius, below the second trigger's plane: only the first.
    move(box, at(3, -1, 0));
    // The box is about 3.2 away, inside both radii, but at height 9 against the sources' 10.
    w.env.host.dispatchTriggerEvents(box);
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 1)]");
    // The first trigger already holds the box, so testing it again reports nothing.
    w.env.host.dispatchTriggerEvents(box);
    EXPECT_EQ(takeCalls(), "[]");
    // 6 is outside the radius of 5. Only the first trigger reports it, since the second never held
    // the box.
    move(box, at(6, 0, 0));
    w.env.host.dispatchTriggerEvents(box);
    EXPECT_EQ(takeCalls(), "[(0, 'Beacon', 'Crate', 0)]");
}

TEST_F(TriggersTest, FunctionErrorsAndIds)
{
    ASSERT_EQ(trigger(at(), "Crate", 5.0f), 0);
    ScriptTestObject* gone = w.spawn(beacon, at());
    ASSERT_TRUE(w.expose("gone", gone));
    w.destroy(gone);
    // The order matters: the create that succeeds answers 1, which shows that the refused ones
    // before it used up no id, and the two destroying calls then empty the list for the count
    // below.
    const struct {
        const char* call;
        const char* answer;
    } cases[] = {
        {"host.trig_create(gone, cb, 'Crate', 1.0, 0, None)", "RuntimeError('trigger source object no longer exists')"},
        {"host.trig_create(src, 3, 'Crate', 1.0, 0, None)", "RuntimeError('expected a callable')"},
        {"host.trig_create(src, cb, 'Nope', 1.0, 0, None)", "RuntimeError(\"unknown object template 'Nope'\")"},
        {"host.trig_create(src, cb, 'Crate', float('nan'), 0, None)", "RuntimeError('expected a finite float')"},
        {"host.trig_create(src, cb, 'Crate', 1.0, 0)", "IndexError('tuple index out of range')"},
        {"host.trig_create(object(), cb, 'Crate', 1.0, 0, None)",
         "RuntimeError('the token attribute is missing or not a PyCObject')"},
        {"host.trig_create(src, cb, 'Crate', 1.0, 0, None, 'x')", "RuntimeError('expected an integer')"},
        {"host.trig_destroy(first + 1000)", "RuntimeError('no such trigger')"},
        {"host.trig_getObjects(first + 1000)", "RuntimeError('no such trigger')"},
        {"host.trig_create(src, cb, 'Crate', 1.0, 0, None) - first", "1"},
        {"host.trig_destroy(first)", "None"},
        {"host.trig_destroyAll()", "None"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.attempt(c.call), c.answer) << c.call;
    EXPECT_EQ(w.env.host.getTriggerCount(), 0u);
    // Ids go on across a restart of the scripts.
    w.env.host.shutdownScripts();
    // The new scripts need cb and src again, while firstId lives on in the fixture. Offsets 0 and
    // 1 were used before the restart, so the next is 2.
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.env.run("import host\ndef cb(*a): pass\n"));
    ASSERT_TRUE(w.expose("src", w.spawn(beacon, at())));
    EXPECT_EQ(w.env.eval("host.trig_create(src, cb, 'Crate', 1.0, 0, None) - " + std::to_string(firstId)), "2");
}

TEST_F(TriggersTest, CallbacksMayChangeTheTriggersDuringTheScan)
{
    // selfish destroys its own trigger from inside its call and adds a new one at the same source;
    // wipe ends the whole list while the scan is still running over it.
    ASSERT_TRUE(w.env.run("def selfish(*args):\n"
                          "    calls.append(('selfish', args[0]))\n"
                          "    host.trig_destroy(args[0])\n"
                          "    host.trig_create(args[1], cb, 'Crate', 5.0, 0, None)\n"
                          "def wipe(*args):\n"
                          "    calls.append(('wipe', args[3]))\n"
                          "    host.trig_destroyAll()\n"));
    for (int i = 0; i < 4; ++i) {
        ScriptTestObject* s = w.spawn(beacon, at(100.0f * i, 0, 0));
        // Two crates per source, so a second report is still due when the first one destroys the
        // trigger.
        w.spawn(crate, at(100.0f * i + 1, 0, 0));
        w.spawn(crate, at(100.0f * i - 1, 0, 0));
        ASSERT_TRUE(w.expose("src", s));
        ASSERT_TRUE(w.env.run(i == 3 ? "host.trig_create(src, wipe, 'Crate', 5.0, 0, None)"
                                     : "host.trig_create(src, selfish, 'Crate', 5.0, 0, None)"));
    }
    for (int frame = 0; frame < 6; ++frame)
        w.env.host.update();
    // A selfish trigger reports its first crate, then is gone: the second
    // crate is never reported for it. The wipe ended every trigger.
    EXPECT_EQ(w.env.eval("len([c for c in calls if c[0] == 'selfish']) > 0"), "True");
    // A selfish id seen twice would be a duplicate. So would a replacement trigger's report, as cb
    // would record the same tuple for both of its crates.
    EXPECT_EQ(w.env.eval("len(set(calls)) == len(calls)"), "True");
    // Once, although two crates lie in its radius: the wipe removes its own trigger too.
    EXPECT_EQ(w.env.eval("len([c for c in calls if c[0] == 'wipe'])"), "1");
    EXPECT_EQ(w.env.host.getTriggerCount(), 0u);
}

} // namespace
} // namespace pythontest
