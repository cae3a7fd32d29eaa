// Object spawners made from their template through content lines, against
// the real vehicles: the template's commands and save, the object's save,
// when the first object comes, the respawn delay, the wait while the last
// vehicle stands in the radius, wrecks cleared, blocking vehicles (tested
// where the spot stands on the ground with the vehicle's collision box), the
// spawn count, events, reset, team changes and the hold step.

#include "ObjectSpawnerFixture.h"

#include "Game/Objects/Game/ObjectTreeFunctions.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Physics/PhysicsNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::ObjectSpawner;
using ObjectSpawnerTest = spawntest::ObjectSpawnerFixture;

// The round trip goes through text only: a template is filled by content lines and saved, all
// templates are dropped, and the saved text alone fills a new template, whose save must equal the
// first one. A property that saves but does not load, or loads into something else, shows up as a
// difference between the two texts.
TEST_F(ObjectSpawnerTest, TheTemplateAndObjectSavesReadBackTheSameBytes)
{
    ASSERT_EQ(withoutAddresses(run("ObjectTemplate.create ObjectSpawner plain")), "");
    // The plain template has neither a slot nor a radius set, and its save names neither, so a
    // value nobody set must not turn into a line that would set it on loading.
    EXPECT_EQ(save("plain").find("ObjectTemplate.setObjectTemplate"), std::string::npos);
    EXPECT_EQ(save("plain").find("ObjectTemplate.radius"), std::string::npos);

    // The order of these lines matters: the check below looks for the whole block as one substring
    // of the save, so a new property has to be put where save writes it, not just at the end. The
    // slot lines name teams 1 and 2 and leave slot 0 unset.
    const std::string lines = "ObjectTemplate.setObjectTemplate 1 jeep\n"
                              "ObjectTemplate.setObjectTemplate 2 jeep\n"
                              "ObjectTemplate.minSpawnDelay 10\n"
                              "ObjectTemplate.maxSpawnDelay 20\n"
                              "ObjectTemplate.spawnDelayAtStart 1\n"
                              "ObjectTemplate.TimeToLive 90\n"
                              "ObjectTemplate.Distance 120\n"
                              "ObjectTemplate.nrOfObjectToSpawn 2\n"
                              "ObjectTemplate.maxNrOfObjectSpawned 3\n"
                              "ObjectTemplate.radius 6.5\n"
                              "ObjectTemplate.useButtonRadius 2\n"
                              "ObjectTemplate.spawnOffset 0/2/1\n"
                              "ObjectTemplate.team 2\n"
                              "ObjectTemplate.holdObject 1\n"
                              "ObjectTemplate.teamOnVehicle 1\n"
                              "ObjectTemplate.forwardTeamChangeToSpawnedVehicles 1\n"
                              "ObjectTemplate.activateOnEvent 3\n"
                              "ObjectTemplate.deActivateOnEvent 4\n";
    ASSERT_EQ(withoutAddresses(run("ObjectTemplate.create ObjectSpawner full\n" + lines)), "");
    const std::string full = save("full");
    EXPECT_NE(full.find(lines), std::string::npos) << "every line, in order:\n" << full;
    // The second template has to get its values from the saved text alone, so the first one goes.
    // The jeep its slots name is created again before the text is run.
    templates->deleteTemplates(false);
    run("ObjectTemplate.create PlayerControlObject jeep");
    EXPECT_EQ(withoutAddresses(run("ObjectTemplate.create ObjectSpawner full\n" + full)), "");
    EXPECT_EQ(save("full"), full);

    // A team outside 0..2 and an oversized slot count are refused.
    auto* t = static_cast<game::ObjectSpawnerTemplate*>(
        templates->findTemplate("full")->castToClass(game::kClassIdObjectSpawnerTemplate));
    // Slot 3 would belong to a team past 2. The slot reads back as empty and the save stays the
    // same, so the refused line leaves no trace in either.
    run("ObjectTemplate.setObjectTemplate 3 other");
    EXPECT_EQ(t->getObjectTemplate(3), "");
    EXPECT_EQ(save("full"), full);
    // The refused count is not cut down to some largest value: the 3 from the lines above stays.
    run("ObjectTemplate.maxNrOfObjectSpawned 100000");
    EXPECT_EQ(t->maxNrOfObjectSpawned, 3);

    // The object writes its control point and its start team under names a
    // command answers, so a saved level keeps its spawners' teams.
    run("ObjectTemplate.create ObjectSpawner cp\n");
    ObjectSpawner* s = spawner("cp", 4.0f, 5.0f);
    ASSERT_NE(s, nullptr);
    // The Object lines act on the active object, so the spawner has to be made active before they
    // run.
    objects->setActiveObject(s);
    // On a spawner the visible team line sets the start team, which is what the check on
    // getStartTeam reads back.
    run("Object.setControlPointId 7\nObject.setVisibleTeam 2\n");
    EXPECT_EQ(s->getControlPointId(), 7);
    EXPECT_EQ(s->getStartTeam(), 2);
    auto* saveable = static_cast<world::IConsoleSaveable*>(s->queryInterface(world::kIdConsoleSaveable));
    std::ostringstream out;
    ASSERT_TRUE(saveable && saveable->save(out));
    const std::string text = out.str();
    EXPECT_NE(text.find("Object.create cp"), std::string::npos) << text;
    // Both lines are searched for as one string, so they have to follow each other in this order,
    // just as they were run above.
    EXPECT_NE(text.find("Object.setControlPointId 7\nObject.setVisibleTeam 2\n"), std::string::npos) << text;
}

// This test follows one spawner with a single slot through its life: due at once, then a drawn
// delay, then a timer that stands still while the vehicle is there, then a new vehicle once it has
// gone. The second spawner shows the start delay with a fixed value.
TEST_F(ObjectSpawnerTest, TheFirstObjectComesAtTheFirstUpdateTheNextAfterADelayInRange)
{
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.minSpawnDelay 10\n"
        "ObjectTemplate.maxSpawnDelay 20\n");
    ObjectSpawner* s = spawner("s");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->getFlags() & world::OFIsVisible);
    EXPECT_TRUE(s->getFlags() & world::OFHasUpdate);
    // Without spawnDelayAtStart the timer starts out expired, so a single step of 0.1 s is enough
    // for the first vehicle.
    s->update(0.1f, 0);
    ASSERT_EQ(server.created.size(), 1u);
    EXPECT_EQ(server.created[0].team, 0) << "teamOnVehicle is off";
    world::IObject* first = byId(s->getLastSpawnedId());
    ASSERT_NE(first, nullptr);
    // The spawn itself draws the next delay. The upper bound is exclusive, hence the strict
    // comparison with 20.
    EXPECT_GE(s->getSpawnTimer(), 10.0f);
    EXPECT_LT(s->getSpawnTimer(), 20.0f);
    auto* control = static_cast<world::IPlayerControlObject*>(first->queryInterface(world::kIdPlayerControlObject));
    ASSERT_NE(control, nullptr);
    // The vehicle carries the id of its spawner and its time to live. No line set TimeToLive here,
    // so the 60 is the template's default.
    EXPECT_EQ(control->getSpawnerId(), static_cast<int>(s->getObjectId()));
    EXPECT_EQ(control->getTimeToLive(), 60.0f);

    // The vehicle stands in the radius: the timer waits, and the taken slot
    // is not served again.
    for (int i = 0; i < 300; ++i)
        s->update(0.1f, 0);
    // The 300 steps of 0.1 s make 30 s, more than the longest delay of 20 s, so a timer that kept
    // running would have produced a second vehicle by now.
    EXPECT_EQ(server.created.size(), 1u);

    // Driven off, the timer runs out between 10 and 20 s after it left; the
    // slot is free once the vehicle is gone.
    moveTo(first, 50.0f, 0.0f);
    // Moving the vehicle off clears the radius, and destroying it frees the one slot. The spawner
    // needs both before it can serve again.
    server.destroyObject(first);
    // The 2 is the total number of creations to reach, counting the first vehicle, and 30 s is the
    // limit after which the stepping gives up. The bounds below allow one and a half steps of 0.1
    // s, because the wait is measured in whole steps.
    const float waited = stepUntilCreated(s, 2, 0.1f, 30.0f);
    EXPECT_EQ(server.created.size(), 2u);
    EXPECT_GE(waited, 10.0f - 0.15f);
    EXPECT_LT(waited, 20.0f + 0.15f);

    // Delays of many spawners all lie in [min, max); equal bounds give that value.
    for (int i = 0; i < 50; ++i) {
        // Each activation draws a new delay, so the loop samples the range 50 times with one
        // spawner.
        s->setIsActive(true);
        EXPECT_GE(s->getSpawnTimer(), 10.0f);
        EXPECT_LT(s->getSpawnTimer(), 20.0f);
    }
    run("ObjectTemplate.create ObjectSpawner fixed\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.minSpawnDelay 15\n"
        "ObjectTemplate.maxSpawnDelay 15\n"
        "ObjectTemplate.spawnDelayAtStart 1\n");
    // It stands 100 away, so nothing left around the first spawner can be in its radius.
    ObjectSpawner* fixed = spawner("fixed", 100.0f, 0.0f);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getSpawnTimer(), 15.0f) << "with spawnDelayAtStart the first waits too";
    fixed->update(0.1f, 0);
    // One step takes the timer from 15 to about 14.9, so the count stays at the two vehicles of
    // the first spawner.
    EXPECT_EQ(server.created.size(), 2u);
}

TEST_F(ObjectSpawnerTest, TheTimerWaitsWhileTheLastVehicleStandsInTheRadius)
{
    // Two slots: the second is served only once the first vehicle has left
    // the radius (5), one slot per update.
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.maxNrOfObjectSpawned 2\n"
        "ObjectTemplate.minSpawnDelay 2\n"
        "ObjectTemplate.maxSpawnDelay 2\n");
    ObjectSpawner* s = spawner("s");
    ASSERT_NE(s, nullptr);
    // The list of ids has its full length from the start, one entry for each slot, before anything
    // has been spawned.
    ASSERT_EQ(s->getSpawnedIds().size(), 2u);
    s->update(0.1f, 0);
    ASSERT_EQ(server.created.size(), 1u);
    world::IObject* first = byId(s->getLastSpawnedId());
    ASSERT_NE(first, nullptr);
    // The spawner stands at the origin and its default radius is 5, so the vehicle is now exactly
    // on the edge.
    moveTo(first, 5.0f, 0.0f);
    for (int i = 0; i < 100; ++i)
        s->update(0.1f, 0);
    EXPECT_EQ(server.created.size(), 1u) << "at exactly the radius it still counts as inside";
    // After 10 s of steps the timer still reads the full 2 s. It does not count down while the
    // vehicle is in the radius, so the whole delay starts only when it leaves.
    EXPECT_FLOAT_EQ(s->getSpawnTimer(), 2.0f);
    moveTo(first, 5.5f, 0.0f);
    const float waited = stepUntilCreated(s, 2, 0.1f, 10.0f);
    EXPECT_EQ(server.created.size(), 2u);
    // The delay of 2 s takes 20 steps, and the spawn may come one step later. The tolerance
    // accepts a wait of 2.0 to 2.2 s and so does not hang on how the repeated 0.1 rounds.
    EXPECT_NEAR(waited, 2.1f, 0.15f);
    // The first vehicle is still alive and keeps its slot, so the new one must go into the second
    // entry and not overwrite the first.
    EXPECT_EQ(s->getSpawnedIds()[0], static_cast<std::int32_t>(first->getObjectId()));
    EXPECT_EQ(s->getSpawnedIds()[1], s->getLastSpawnedId());
}

// Both rounds must bring a second vehicle although only one slot exists, because a wreck no longer
// counts for the slot or the radius. They differ only in what happens to the wreck: at 2 it is
// inside the radius of 5 and is destroyed, at 30 it is left alone.
TEST_F(ObjectSpawnerTest, AWreckInTheRadiusIsClearedWhenTheNextIsDueOneFartherAwayStays)
{
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.minSpawnDelay 1\n"
        "ObjectTemplate.maxSpawnDelay 1\n");
    for (const float at : {2.0f, 30.0f}) {
        SCOPED_TRACE(at);
        server.created.clear();
        server.destroyed = 0;
        // The second spawner stands at 200, so the vehicles left over from the first round are far
        // outside its radius.
        ObjectSpawner* s = spawner("s", at == 2.0f ? 0.0f : 200.0f, 0.0f);
        ASSERT_NE(s, nullptr);
        s->update(0.1f, 0);
        world::IObject* first = byId(s->getLastSpawnedId());
        ASSERT_NE(first, nullptr);
        // State 1 makes the vehicle count as a wreck. The object is given the address of this
        // local, so a vehicle that outlives the round has its extension taken off again at the end
        // of the round.
        soldierworld::StandInArmor armor;
        armor.state = 1;
        first->setExtension(world::kExtArmor, &armor);
        // The distance is meant from the spawner, while moveTo takes a place in the world, so the
        // spawner's own position is added.
        const math::Vec3 p = s->getAbsolutePosition();
        moveTo(first, p.x + at, p.z);
        // The wreck frees its slot and does not hold the timer back.
        stepUntilCreated(s, 2, 0.1f, 5.0f);
        EXPECT_EQ(server.created.size(), 2u);
        EXPECT_EQ(server.destroyed, at == 2.0f ? 1 : 0);
        if (byId(static_cast<int>(first->getObjectId())))
            first->setExtension(world::kExtArmor, nullptr);
    }
}

// A blocked attempt sets the timer to 1 s and adds one to a counter. At the sixth attempt an empty
// vehicle with no soldier near is destroyed, but that attempt still spawns nothing; the new
// vehicle comes with the next one. A driver or a near soldier keeps the blocker alive.
TEST_F(ObjectSpawnerTest, BlockingVehiclesDelayTheSpawnAndEmptyOnesGoAtTheSixthAttempt)
{
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n");
    struct Case {
        const char* what;
        bool occupied;
        bool soldierNear;
        bool removed;
    };
    const Case cases[] = {
        {"empty blocker", false, false, true},
        {"occupied blocker", true, false, false},
        {"empty blocker, soldier within 7", false, true, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own place 100 farther on, so vehicles spawned or left by one case
        // cannot block the next.
        x += 100.0f;
        server.created.clear();
        server.destroyed = 0;
        // The blocker stands 1 from the spot, well inside the default radius of 5.
        game::PlayerControlObject* blocker = game::asPlayerControlObject(placed("jeep", x + 1.0f, 0.0f));
        ASSERT_NE(blocker, nullptr);
        pcotest::SeatPlayer driver("driver", 1, 1);
        if (c.occupied) {
            ASSERT_TRUE(blocker->enter(&driver));
        }
        world::IObject* soldier = nullptr;
        if (c.soldierNear) {
            // The soldier is 6 from the spot: outside the blocking radius of 5 but within the 7
            // that protects an empty vehicle, so this case tests the second distance and not the
            // first.
            soldier = placed("sol", x - 6.0f, 0.0f);
            ASSERT_NE(soldier, nullptr);
        }
        ObjectSpawner* s = spawner("s", x, 0.0f);
        ASSERT_NE(s, nullptr);
        // Five blocked attempts, one second apart, change nothing.
        s->update(0.1f, 0);
        // The update before the loop was attempt 1. Each pass checks what the last attempt left
        // and then steps on to the next, so the loop ends right after attempt 6.
        for (int attempt = 1; attempt < 6; ++attempt) {
            EXPECT_EQ(server.created.size(), 0u);
            EXPECT_EQ(server.destroyed, 0);
            // The exact comparison works because the check comes straight after the attempt that
            // set the timer, before any step has lowered it.
            EXPECT_EQ(s->getSpawnTimer(), 1.0f);
            // Ten steps use up the second between two attempts, and the eleventh makes the next
            // attempt.
            for (int i = 0; i < 10; ++i)
                s->update(0.1f, 0);
            s->update(0.1f, 0);
        }
        EXPECT_EQ(server.destroyed, c.removed ? 1 : 0);
        EXPECT_EQ(server.created.size(), 0u) << "the removal attempt itself fails";
        if (c.removed) {
            // The blocker is gone and the timer stands at 1 s again, so the vehicle is due after
            // about one second; the limit of 2 s leaves room for it.
            stepUntilCreated(s, 1, 0.1f, 2.0f);
            EXPECT_EQ(server.created.size(), 1u);
            EXPECT_EQ(s->getBlockedTries(), 0);
        } else {
            // The driver is a local of this pass, so he leaves the seat before the blocker is
            // destroyed and before he goes out of scope.
            if (c.occupied)
                blocker->exit();
            blocker->destroy(true);
        }
        if (soldier)
            soldier->destroy(true);
    }
}

// The limit on the number to spawn is separate from the slots: the vehicles are destroyed each
// time, so the slot is free, and still nothing comes after the second. The second round shows that
// a reset gives the full count back.
TEST_F(ObjectSpawnerTest, TwoToSpawnThenStopsUntilReset)
{
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.setObjectTemplate 1 jeep\n"
        "ObjectTemplate.nrOfObjectToSpawn 2\n"
        "ObjectTemplate.minSpawnDelay 1\n"
        "ObjectTemplate.maxSpawnDelay 2\n"
        "ObjectTemplate.teamOnVehicle 1\n"
        "ObjectTemplate.team 1\n");
    ObjectSpawner* s = spawner("s");
    ASSERT_NE(s, nullptr);
    // The mark puts the spawner among the objects that resetObjects goes through below.
    serverLogic().markLevelObject(s);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 2; ++i) {
            // The list of creations is not cleared between the rounds, so each wait aims at one
            // more than it holds now.
            const std::size_t before = server.created.size();
            stepUntilCreated(s, before + 1, 0.1f, 5.0f);
            ASSERT_EQ(server.created.size(), before + 1);
            EXPECT_EQ(server.created.back().team, 1) << "teamOnVehicle gives the spawner's team";
            // Destroying the vehicle frees the only slot and empties the radius; otherwise the
            // second one would never be due.
            server.destroyObject(byId(s->getLastSpawnedId()));
        }
        EXPECT_EQ(s->getRemainingToSpawn(), 0);
        // A spawner that has finished drops its update flag. The updates after this are called by
        // hand, for 10 s against a longest delay of 2 s, to show that it would not spawn even if
        // it were still updated.
        EXPECT_FALSE(s->getFlags() & world::OFHasUpdate);
        for (int i = 0; i < 100; ++i)
            s->update(0.1f, 0);
        // The total is 2 after the first round and 4 after the second.
        EXPECT_EQ(server.created.size(), 2u * static_cast<std::size_t>(round + 1));
        // The game logic's round reset reaches the spawner.
        serverLogic().resetObjects();
        EXPECT_TRUE(s->getFlags() & world::OFHasUpdate);
        // A timer of -1 means that the next spawn is due at the next update, so after a reset the
        // first vehicle does not wait.
        EXPECT_EQ(s->getSpawnTimer(), -1.0f);
    }
}

TEST_F(ObjectSpawnerTest, EventsSwitchItTeamChangesFollowAndReachTheVehicles)
{
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.setObjectTemplate 2 jeep\n"
        "ObjectTemplate.activateOnEvent 3\n"
        "ObjectTemplate.deActivateOnEvent 4\n"
        "ObjectTemplate.teamOnVehicle 1\n"
        "ObjectTemplate.forwardTeamChangeToSpawnedVehicles 1\n");
    ObjectSpawner* s = spawner("s");
    ASSERT_NE(s, nullptr);
    // Naming an activation event in the template is enough to make a new spawner start inactive.
    EXPECT_FALSE(s->getIsActive()) << "it waits for its event";
    s->update(0.1f, 0);
    EXPECT_TRUE(server.created.empty());
    // The game logic can find the spawner by its object id even while it is inactive; destroying
    // it at the end of the test takes it out of that lookup.
    EXPECT_NE(dynamic_cast<game::GameLogic&>(*game::g_gameLogic).findObjectSpawner(static_cast<int>(s->getObjectId())),
              nullptr);
    s->handleEvent(3, 0, 0);
    EXPECT_FALSE(s->getIsActive()) << "the number plus 28 counts, not the number";
    // The template line says 3, and the event that arrives is 3 + 28 = 31. The switch off works
    // the same way: 4 + 28 = 32.
    s->handleEvent(31, 0, 0);
    EXPECT_TRUE(s->getIsActive());
    s->update(0.1f, 0);
    ASSERT_EQ(server.created.size(), 1u);
    EXPECT_EQ(server.created[0].team, 0);

    // A capture during play re-teams the spawner and its vehicle, and takes
    // the driver out; the start team stays.
    auto* jeep = game::asPlayerControlObject(byId(s->getLastSpawnedId()));
    ASSERT_NE(jeep, nullptr);
    pcotest::SeatPlayer driver("driver", 1, 1);
    ASSERT_TRUE(jeep->enter(&driver));
    // During play setTeam changes the current team only. With forwarding on, the vehicle gets team
    // 2 as well, and its driver appears in the server's list of players put out.
    s->setTeam(2);
    EXPECT_EQ(s->getTeam(), 2);
    EXPECT_EQ(s->getStartTeam(), 0);
    EXPECT_EQ(jeep->getTeam(), 2);
    ASSERT_EQ(server.exited.size(), 1u);
    EXPECT_EQ(server.exited[0], &driver);
    // The seat is emptied by hand here, before the rest of the test changes teams again.
    jeep->exit();

    // Before the round (pregame) the team becomes the start team and the
    // next spawn is due at once.
    serverLogic().status = 3;
    // Status 3 is the time before the round and status 1 is play. The same call now also writes
    // the start team and makes the next spawn due, which it did not do above.
    s->setTeam(1);
    EXPECT_EQ(s->getStartTeam(), 1);
    EXPECT_EQ(s->getSpawnTimer(), -1.0f);
    serverLogic().status = 1;

    s->handleEvent(32, 0, 0);
    EXPECT_FALSE(s->getIsActive());
    s->reset();
    EXPECT_FALSE(s->getIsActive()) << "after reset it waits for its event again";
    // The team set before the round became the start team, so the reset comes back to 1 and not to
    // the 0 the spawner was created with.
    EXPECT_EQ(s->getTeam(), 1);
    s->destroy(true);
    EXPECT_EQ(dynamic_cast<game::GameLogic&>(*game::g_gameLogic).findObjectSpawner(static_cast<int>(s->getObjectId())),
              nullptr);
}

TEST_F(ObjectSpawnerTest, AHeldVehicleWithoutAnEngineIsLetGoAndSoldiersArePushedOut)
{
    run("ObjectTemplate.create ObjectSpawner s\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.holdObject 1\n");
    // The soldier is put slightly to one side, at 0.2 along x, so that there is a direction to
    // push him in and the sign of x can be checked afterwards.
    world::IObject* soldier = placed("sol", 0.2f, 0.0f);
    ASSERT_NE(soldier, nullptr);
    ObjectSpawner* s = spawner("s");
    ASSERT_NE(s, nullptr);
    s->update(0.1f, 0);
    world::IObject* jeep = byId(s->getLastSpawnedId());
    ASSERT_NE(jeep, nullptr);
    // Without collision geometry the jeep clears the spawner's radius (5):
    // the soldier stands outside it, on his side of the spot, at his height.
    const math::Vec3 p = soldier->getAbsolutePosition();
    EXPECT_GE(std::hypot(p.x, p.z), 5.0f);
    // He is pushed just past the radius and no more than half a unit beyond it; the 0.001 is for
    // rounding.
    EXPECT_LE(std::hypot(p.x, p.z), 5.5f + 0.001f);
    EXPECT_GT(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    // The jeep has no engine: the hold step lets it go at once.
    EXPECT_FALSE(s->isHolding());
    // Holding has two sides, the spawner's own state and the attached flag on the vehicle. Both
    // have to be cleared, or the vehicle would still count as tied to a spawner that no longer
    // holds it.
    auto* control = static_cast<world::IPlayerControlObject*>(jeep->queryInterface(world::kIdPlayerControlObject));
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isSpawnerAttached());
    soldier->destroy(true);
}

// Spawners on a carrier: vehicles with engines, and physics nodes on the
// carrier and the vehicles it holds.
class HeldOnCarrierTest : public spawntest::ObjectSpawnerFixture {
protected:
    void SetUp() override
    {
        // The order of the setup matters: the registrations come before the fixture's own setup,
        // and the part module must be registered and initialised before the Engine line can create
        // a template.
        game::runVehiclePartTemplateRegistrations();
        ObjectSpawnerFixture::SetUp();
        parts = new game::VehiclePartTemplateModule();
        classes->registerServer(parts);
        parts->init();
        // Each addTemplate line goes to the template created last, so the motor becomes a part of
        // the buggy while the deck gets no engine. The spawner serves team 2 only.
        run("ObjectTemplate.create Engine motor\n"
            "ObjectTemplate.create PlayerControlObject buggy\n"
            "ObjectTemplate.addTemplate motor\n"
            "ObjectTemplate.create PlayerControlObject deck\n"
            "ObjectTemplate.create ObjectSpawner deck_spawner\n"
            "ObjectTemplate.setObjectTemplate 2 buggy\n"
            "ObjectTemplate.teamOnVehicle 1\n"
            "ObjectTemplate.holdObject 1\n");
    }
    void TearDown() override
    {
        // The templates go first, while the module that made some of them is still registered;
        // then the steps of the setup are undone in reverse order.
        templates->deleteTemplates(false);
        parts->deinit();
        classes->unregisterServer(parts);
        parts->release();
        ObjectSpawnerFixture::TearDown();
    }
    static physics::PhysicsNode* giveNode(world::IObject* object)
    {
        auto* node = new physics::PhysicsNode();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        // The object's extension keeps the node alive from here on, so the returned pointer is
        // borrowed and good as long as the object keeps the node.
        node->release();
        return node;
    }

    game::VehiclePartTemplateModule* parts = nullptr;
};

// A vehicle held on a moving carrier keeps the carrier's motion and stands
// as the spawner on its deck stands; it carries the carrier's team while
// held, and leaves with the carrier's velocity once its driver opens the
// throttle.
TEST_F(HeldOnCarrierTest, AHeldVehicleMovesWithItsCarrierAndLeavesWithItsVelocity)
{
    auto* deck = game::asPlayerControlObject(placed("deck", 0.0f, 0.0f));
    ASSERT_NE(deck, nullptr);
    deck->setTeam(2);
    // The deck is turned by 60 degrees so that a held vehicle that took over only the position,
    // and not the rotation, would fail the row checks.
    math::Mat4 turned = math::Mat4::identity();
    turned.setRotationY(60.0f);
    turned.setTranslation(math::Vec3(0.0f, 1.0f, 0.0f));
    deck->setAbsoluteTransformation(turned);
    physics::PhysicsNode* deckNode = giveNode(deck);
    deckNode->setVelocity(math::Vec3(3.0f, 0.0f, 1.0f));
    ObjectSpawner* s = spawner("deck_spawner");
    ASSERT_NE(s, nullptr);
    deck->addChild(s);
    // The spawner is a child of the deck by now, so this place is relative to it: 2 up and 6 along
    // the turned deck.
    s->setPosition(math::Vec3(0.0f, 2.0f, 6.0f));
    s->setTeam(2);

    s->update(0.1f, 0);
    auto* buggy = dynamic_cast<world::SimpleObject*>(byId(s->getLastSpawnedId()));
    ASSERT_NE(buggy, nullptr);
    EXPECT_EQ(buggy->getCarrierTeam(), 2) << "the carrier's team from the spawn on";
    // The buggy gets its node only after the spawn, so its velocity can be checked only after the
    // next update.
    physics::PhysicsNode* buggyNode = giveNode(buggy);
    // The deck jumps without the buggy. The next hold step has to bring the vehicle to where the
    // spawner now stands and give it the deck's velocity.
    deck->setAbsolutePosition(math::Vec3(4.0f, 1.0f, 2.0f));
    s->update(0.1f, 0);
    ASSERT_TRUE(s->isHolding());
    EXPECT_EQ(buggyNode->getVelocity(), math::Vec3(3.0f, 0.0f, 1.0f));
    const math::Mat4& where = buggy->getAbsoluteTransformation();
    const math::Mat4& spot = s->getAbsoluteTransformation();
    for (int row = 0; row < 3; ++row)
        EXPECT_LT(math::distance(where.getRow(row), spot.getRow(row)), 1e-5f) << "row " << row;
    EXPECT_LT(math::distance(where.getTranslation(), spot.getTranslation()), 1e-4f);
    EXPECT_EQ(buggy->getCarrierTeam(), 2);

    world::IObject* engine = nullptr;
    ASSERT_TRUE(game::findFirstEngine(buggy, engine));
    auto* motor = dynamic_cast<game::EngineBase*>(engine);
    ASSERT_NE(motor, nullptr);
    // The z part of the input is the throttle. Any hold is given up at the next update once it is
    // open, so the values set below are the last ones before the release.
    motor->setEngineInput(math::Vec3(0.0f, 0.0f, 0.5f));
    // A counter that is not zero makes it visible that the release wakes the node by setting it
    // back to 0.
    buggyNode->setSleepCounter(7);
    // The deck gets a new velocity just before the release, so the check tells the velocity at the
    // moment of leaving from the one the buggy was given while held.
    deckNode->setVelocity(math::Vec3(2.0f, 0.0f, -1.0f));
    s->update(0.1f, 0);
    EXPECT_FALSE(s->isHolding());
    EXPECT_EQ(buggyNode->getVelocity(), math::Vec3(2.0f, 0.0f, -1.0f));
    EXPECT_EQ(buggyNode->getSleepCounter(), 0);
    EXPECT_EQ(buggy->getCarrierTeam(), 0);
    auto* control = static_cast<world::IPlayerControlObject*>(buggy->queryInterface(world::kIdPlayerControlObject));
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isSpawnerAttached());
    buggy->destroy(true);
    deck->removeChild(s);
    deck->destroy(true);
    objects->processDestroyedObjects();
}

// Ground 5 high everywhere.
class RaisedGround final : public physics::HeightmapCluster {
public:
    float getHeight(float, float) override { return 5.0f; }
};

// The spot is tested where the vehicle would stand: lifted out of the
// ground (5 high) by the bottom of its team's collision box, 1 below the
// soldier-shaped box's centre, so at 6, when its template names a mesh;
// at the spawner's own place (1 high) when it names none. A vehicle standing
// at 6 blocks the first spawner and not the second; one at 1 blocks
// neither (the radius is 3, the two places 5 apart).
TEST_F(ObjectSpawnerTest, TheBlockingTestStandsTheSpotOnTheGroundWithTheTeamsCollisionBox)
{
    // The managers are globals shared with the other tests, so the old ones are kept here and put
    // back at the end.
    physics::ICollisionManager* savedCollisions = physics::g_collisionManager;
    physics::IHeightmapCluster* savedGround = physics::g_heightmapCluster;
    auto* collisions = new physics::CollisionManager();
    physics::g_collisionManager = collisions;
    // Without deferred loading the mesh is there as soon as it is registered, and its bounds can
    // be read at once below.
    collisions->setUseDeferredLoading(false);
    collisions->registerCollisionMesh("Soldier_CollisionMesh");
    math::Vec3 low, high;
    ASSERT_TRUE(collisions->findCollisionMesh("Soldier_CollisionMesh")->getBounds(low, high));
    auto* ground = new RaisedGround();
    physics::g_heightmapCluster = ground;
    // The two spawners differ only in whether their vehicle names a mesh. The radius is 3 because
    // the two places are 5 apart: with the default of 5 the far blocker would stand right on the
    // edge.
    run("ObjectTemplate.create PlayerControlObject boxed\n"
        "ObjectTemplate.collisionMesh Soldier_CollisionMesh\n"
        "ObjectTemplate.create ObjectSpawner withBox\n"
        "ObjectTemplate.setObjectTemplate 0 boxed\n"
        "ObjectTemplate.radius 3\n"
        "ObjectTemplate.create ObjectSpawner withoutBox\n"
        "ObjectTemplate.setObjectTemplate 0 jeep\n"
        "ObjectTemplate.radius 3\n");
    // The bottom of the box is about -1, so the spot comes to 5 - (-1) = 6.
    const float lifted = 5.0f - low.y;
    struct Case {
        const char* spawner;
        float blockerY;
        bool blocked;
    } cases[] = {
        {"withBox", lifted, true},
        {"withoutBox", lifted, false},
        {"withBox", 1.0f, false},
        {"withoutBox", 1.0f, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spawner) + " blocker at " + std::to_string(c.blockerY));
        x += 100.0f;
        server.created.clear();
        world::IObject* blocker = placed("jeep", x, 0.0f);
        ASSERT_NE(blocker, nullptr);
        blocker->setAbsolutePosition(math::Vec3(x, c.blockerY, 0.0f));
        // The blocker was moved after it was placed, so the culler is brought up to date before
        // the spawner looks for vehicles around its spot.
        objects->processCullerUpdates();
        ObjectSpawner* s = spawner(c.spawner, x, 0.0f);
        ASSERT_NE(s, nullptr);
        s->update(0.1f, 0);
        EXPECT_EQ(server.created.size(), c.blocked ? 0u : 1u);
        // One update makes one attempt, so the counter tells a blocked attempt apart from a
        // spawner that was simply not due.
        EXPECT_EQ(s->getBlockedTries(), c.blocked ? 1 : 0);
        blocker->destroy(true);
    }
    EXPECT_NEAR(lifted, 6.0f, 0.05f) << "the box reaches 1 below the soldier's place";
    // The globals point to the old managers again before the test's own ones are released, so they
    // never point to a released object.
    physics::g_heightmapCluster = savedGround;
    ground->release();
    physics::g_collisionManager = savedCollisions;
    collisions->release();
}

} // namespace
