// The trigger manager over stand-in trigger objects: the round-robin scan
// of idle triggers, the active set, shots and explosions, purge, and
// triggers that go away while the manager calls them.

#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Game/TriggerManager.h"

#include "../../Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using game::TriggerManager;

// A trigger at a point on the x axis: objects are near while the test says
// so; it records its tests and events.
class StandInTrigger final : public game::ITriggerObject {
public:
    StandInTrigger(float x, int events) : x(x), events(events) {}

    int getEvents() override { return events; }
    // Only x counts, and the limit is inclusive: a trigger at 100 covers 90 to 110.
    bool isInRange(const math::Vec3& p) override { return std::fabs(p.x - x) <= 10.0f; }
    void onEvent(int kind, world::IObject*) override { received.push_back(kind); }
    // The count goes up before the callback runs, so a callback that removes triggers from the
    // manager still leaves this call counted.
    void test() override
    {
        ++tests;
        if (onTest)
            onTest();
    }
    bool hasObjectsNear() override
    {
        ++queries;
        return near;
    }
    void prepare() override { ++prepared; }
    bool isReady() override { return linked; }

    float x;
    int events;
    bool near = false;
    bool linked = true;
    int tests = 0;
    int queries = 0;
    int prepared = 0;
    std::vector<int> received;
    std::function<void()> onTest;
};

// Triggers stand at x = 0, 100, 200 and so on with a reach of 10, so a point lies in range of at
// most one of them. The field owns them and the manager is handed plain pointers, which is why a
// trigger taken out of the manager can still be inspected.
struct TriggerField {
    explicit TriggerField(int count, int events = game::TEKPeriodicA)
    {
        for (int i = 0; i < count; ++i) {
            triggers.push_back(std::make_unique<StandInTrigger>(100.0f * static_cast<float>(i), events));
            manager.addTrigger(triggers.back().get());
        }
    }
    TriggerManager manager;
    std::vector<std::unique_ptr<StandInTrigger>> triggers;
};

// A world object standing at x as the source of a shot or an explosion.
struct TriggerSource {
    explicit TriggerSource(float x)
    {
        object->setAbsolutePosition(math::Vec3{x, 0.0f, 0.0f});
    }
    ~TriggerSource()
    {
        object->release();
        templ->release();
    }
    worldtest::TestTemplate* templ = new worldtest::TestTemplate("source");
    worldtest::CountingObject* object = new worldtest::CountingObject(templ);
};

// Three idle triggers are asked per step, so ten need at most four steps (4 x 3 = 12). The test
// tries each list position from three scan positions.
TEST(TriggerManagerTest, AnIdleTriggerIsFoundWithinFourStepsWhereverItIsListed)
{
    for (int index = 0; index < 10; ++index) {
        for (int warmUp = 0; warmUp < 3; ++warmUp) {
            TriggerField field(10);
            // Each warm-up step moves the scan on by three: after two of them it stands at index
            // 6, and a trigger at index 5 has to wait for the scan to wrap round.
            for (int i = 0; i < warmUp; ++i)
                field.manager.update();
            field.triggers[static_cast<std::size_t>(index)]->near = true;
            int steps = 0;
            // The limit of ten steps ends the loop when a trigger is never found, so the test
            // fails instead of hanging.
            while (!field.manager.isActive(field.triggers[static_cast<std::size_t>(index)].get()) && steps < 10) {
                field.manager.update();
                ++steps;
            }
            EXPECT_LE(steps, 4) << "trigger " << index << " after " << warmUp << " steps";
        }
    }
}

TEST(TriggerManagerTest, ActiveTriggersAreTestedEveryStepAndLeaveAtOnce)
{
    TriggerField field(3);
    StandInTrigger& periodic = *field.triggers[0];
    StandInTrigger& shotOnly = *field.triggers[1];
    StandInTrigger& other = *field.triggers[2];
    // The events change after addTrigger, so the expectations below hold only if the manager asks
    // getEvents when it runs and does not keep an answer from the time of adding.
    shotOnly.events = game::TEKWeaponFired;
    other.events = game::TEKPeriodicB;
    periodic.near = shotOnly.near = other.near = true;
    field.manager.update();
    // Newcomers with events 1 or 4 are tested at once.
    EXPECT_EQ(periodic.tests, 1);
    EXPECT_EQ(other.tests, 1);
    EXPECT_EQ(shotOnly.tests, 0);
    EXPECT_EQ(field.manager.getActiveCount(), 3u);
    field.manager.update();
    field.manager.update();
    EXPECT_EQ(periodic.tests, 3);
    EXPECT_EQ(shotOnly.tests, 0);
    // Nothing near: out of the active set in that step, and not tested.
    periodic.near = false;
    field.manager.update();
    EXPECT_FALSE(field.manager.isActive(&periodic));
    EXPECT_EQ(periodic.tests, 3);
    EXPECT_EQ(other.tests, 4);
}

TEST(TriggerManagerTest, ShotsReachActiveTriggersAndExplosionsAllListedOnes)
{
    TriggerField field(3, game::TEKWeaponFired | game::TEKExplosion);
    StandInTrigger& idle = *field.triggers[0];
    StandInTrigger& active = *field.triggers[1];
    StandInTrigger& deaf = *field.triggers[2];
    deaf.events = game::TEKPeriodicA;
    active.near = true;
    deaf.near = true;
    field.manager.update();
    ASSERT_TRUE(field.manager.isActive(&active));
    ASSERT_FALSE(field.manager.isActive(&idle));

    struct Case {
        int kind;
        float x;
        bool source;
        std::vector<int> idleGets, activeGets;
    };
    // idle stands at x = 0 and active at x = 100: a source at 105 is 5 away from active, and one
    // at 50 is 50 away from both.
    const Case cases[] = {
        {game::TEKWeaponFired, 0.0f, true, {}, {}},        // next to the idle one only
        {game::TEKWeaponFired, 100.0f, true, {}, {2}},     // next to the active one
        {game::TEKExplosion, 0.0f, true, {8}, {}},         // an explosion reaches the idle one
        {game::TEKExplosion, 105.0f, true, {}, {8}},
        {game::TEKPeriodicB, 0.0f, true, {}, {}},          // kind 4: nothing
        {game::TEKExplosion, 0.0f, false, {}, {}},         // no source: nothing
        {game::TEKExplosion, 50.0f, true, {}, {}},         // out of every range
    };
    for (const Case& c : cases) {
        idle.received.clear();
        active.received.clear();
        TriggerSource source(c.x);
        field.manager.notifyTriggers(c.kind, c.source ? source.object : nullptr);
        EXPECT_EQ(idle.received, c.idleGets) << c.kind << " at " << c.x;
        EXPECT_EQ(active.received, c.activeGets) << c.kind << " at " << c.x;
    }
    EXPECT_TRUE(deaf.received.empty());
}

TEST(TriggerManagerTest, PurgeDropsTriggersWithoutLinkedObjects)
{
    TriggerField field(5);
    field.triggers[1]->linked = false;
    field.triggers[3]->linked = false;
    field.triggers[3]->near = true;
    // Index 3 lies beyond the first three, so it takes the second step to become active.
    field.manager.update();
    field.manager.update();
    ASSERT_TRUE(field.manager.isActive(field.triggers[3].get()));
    // purge calls prepare once on each trigger, also on those it then drops because isReady is
    // false. Index 3 leaves the active set together with the list.
    field.manager.purge();
    for (const auto& t : field.triggers)
        EXPECT_EQ(t->prepared, 1);
    EXPECT_EQ(field.manager.getTriggers().size(), 3u);
    EXPECT_FALSE(field.manager.isActive(field.triggers[3].get()));
    // Six steps would ask a trigger left in the list several times, so unchanged counts show that
    // both are out of the scan.
    const int before1 = field.triggers[1]->queries;
    const int before3 = field.triggers[3]->queries;
    for (int i = 0; i < 6; ++i)
        field.manager.update();
    EXPECT_EQ(field.triggers[1]->queries, before1);
    EXPECT_EQ(field.triggers[3]->queries, before3);
    // The scan starts at the list's start again: the first step asks the
    // first three left.
    TriggerField again(6);
    // Without the purge the second step would go on at index 3; here index 0 is asked twice and
    // index 3 not at all.
    again.manager.update();
    again.manager.purge();
    again.manager.update();
    EXPECT_EQ(again.triggers[0]->queries, 2);
    EXPECT_EQ(again.triggers[3]->queries, 0);
}

TEST(TriggerManagerTest, TriggersRemovedWhileCalledAreNotCalledAgain)
{
    TriggerField field(4, game::TEKPeriodicA | game::TEKExplosion);
    for (const auto& t : field.triggers)
        t->near = true;
    // Four triggers at three per step need two steps to become active.
    for (int i = 0; i < 2; ++i)
        field.manager.update();
    ASSERT_EQ(field.manager.getActiveCount(), 4u);
    // Each trigger's test takes every other trigger away.
    for (const auto& t : field.triggers) {
        StandInTrigger* self = t.get();
        // Whichever trigger is tested first removes the other three while the manager is still
        // going through its active set, so the manager must not go on to call them.
        t->onTest = [&field, self]() {
            for (const auto& other : field.triggers)
                if (other.get() != self)
                    field.manager.removeTrigger(other.get());
        };
    }
    // The triggers were already tested when they became active, so only the difference counts.
    std::vector<int> testsBefore;
    for (const auto& t : field.triggers)
        testsBefore.push_back(t->tests);
    field.manager.update();
    int tested = 0;
    for (std::size_t i = 0; i < field.triggers.size(); ++i)
        tested += field.triggers[i]->tests - testsBefore[i];
    EXPECT_EQ(tested, 1);
    EXPECT_EQ(field.manager.getTriggers().size(), 1u);
    EXPECT_EQ(field.manager.getActiveCount(), 1u);
}

TEST(TriggerManagerTest, TheFirstManagerIsTheGlobalOne)
{
    // This needs the managers of earlier tests to be gone by now; they were locals of their tests.
    EXPECT_EQ(game::g_triggerManager, nullptr);
    auto first = std::make_unique<TriggerManager>();
    auto second = std::make_unique<TriggerManager>();
    EXPECT_EQ(game::g_triggerManager, first.get());
    // Destroying a manager that is not the global one must leave the pointer alone; destroying the
    // global one clears it.
    second.reset();
    EXPECT_EQ(game::g_triggerManager, first.get());
    first.reset();
    EXPECT_EQ(game::g_triggerManager, nullptr);
}

} // namespace
