// The movement interpreters on the whole server in process: bots made by
// the game's effector, on foot or seated by it in a sample vehicle of the
// co-op layout (their own vehicle kinds, whose interpreters the sample's
// AI scripts bind), get through the hooks a plan of one MoveToFinding to a
// point on the layout's navigation data; the bot stepper runs the plan
// (path requests, the path follower, the kind's interpreter writing the
// inputs) and the real game moves the soldier or the vehicle there, while
// a test client that loaded the level over UDP hears it.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Game/GameServer/GameServer.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/WorldServices.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using ai::test::flatDistance;

class MovementServerTest : public ai::test::BotDriverTest {
protected:
    MovementServerTest() : BotDriverTest("qv_movement") {}

    // Starts the layout with its navigation data and a watching client that
    // loads the level; false when either fails.
    bool startWatched()
    {
        if (!startCoopLayout(6))
            return false;
        const ai::test::BotmindTestHooks* h = hooks();
        if (!h || h->startPathFinding() < 1)
            return false;
        m_watcherOut = std::filesystem::absolute("movement_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "150", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 60.0);
    }

    // A vehicle of the name near the bot (placed beside the sample carrier
    // when the layout holds none, as a level placing it would).
    world::IObject* vehicleFor(const char* name, const math::Vec3& near, std::string& why)
    {
        if (world::IObject* found = findVehicle(name, near))
            return found;
        world::IObject* carrier = findVehicle("sample_carrier", math::Vec3());
        if (!carrier) {
            why = "the layout holds no sample carrier";
            return nullptr;
        }
        const std::string output = runVehicleScript(name);
        game::ObjectCreationRecord made;
        made.objectTemplate = world::g_objectTemplateManager->findTemplate(name);
        made.position = carrier->getAbsolutePosition() + math::Vec3(8.0f, 1.0f, 0.0f);
        game::IGameServer* server = game::findGameServer();
        if (!made.objectTemplate || !server || !server->createObject(made)) {
            why = std::string("could not place a ") + name + ": " + output;
            return nullptr;
        }
        run([] { return false; }, 3.0);
        return findVehicle(name, near);
    }

    // Gives the bot the plan, steps it until the moved object is within
    // the radius of the goal or the seconds run out; the distance left.
    float moveTo(ai::test::BotDriver& driver, world::IObject* moved, const math::Vec3& goal, float radius,
                 double seconds, int& steps)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        const int ids[] = {driver.playerId};
        h->chooseSteppedBots(ids, 1);
        // The bot settles first: its first decision after spawning or
        // taking a seat starts afresh and would drop a plan given before.
        run([&] {
            h->stepBots();
            return false;
        }, 0.5);
        const float point[3] = {goal.x, goal.y, goal.z};
        EXPECT_TRUE(h->giveMovePlan(driver.playerId, 0, point, radius, 0.0f));
        steps = 0;
        run([&] {
            h->stepBots();
            h->updatePathFinding(1.0 / 30.0 * 0.2);
            ++steps;
            return flatDistance(moved->getAbsolutePosition(), goal) < radius;
        }, seconds);
        h->chooseSteppedBots(nullptr, 0);
        return flatDistance(moved->getAbsolutePosition(), goal);
    }

    // What the watching client last saw of the object (false when it made
    // no copy of it).
    bool lastCopy(world::IObject* object, math::Vec3& at)
    {
        run([] { return false; }, 1.0);
        const std::vector<math::Vec3> seen = ai::test::copiesSeen(m_watcherOut, object);
        if (seen.empty())
            return false;
        at = seen.back();
        return true;
    }

    // The goal the distance from the start toward the layout's middle
    // line, on the start's z.
    static math::Vec3 across(const math::Vec3& start, float distance)
    {
        const float side = start.x < 0.0f ? 1.0f : -1.0f;
        return math::Vec3(start.x + side * distance, 0.0f, start.z);
    }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// The soldier on foot walks its MoveToFinding sixty metres past the supply
// depot and the rock on its line. Its stick inputs are split along the
// facing the bot reads from the soldier's transformation: a soldier whose
// transformation stayed at its spawn heading while its body turned walked
// mostly sideways, with a forward input near 0 or below, and stalled short.
TEST_F(MovementServerTest, ASoldierOnFootWalksItsMoveToFindingSixtyMetres)
{
    ASSERT_TRUE(startWatched());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    // The soldiers' kind holds the sample's interpreters.
    ASSERT_GE(driver->view.interpreters, 10);
    world::IObject* soldier = driver->player->getVehicle();
    const math::Vec3 goal = across(soldier->getAbsolutePosition(), 60.0f);
    int steps = 0;
    const float left = moveTo(*driver, soldier, goal, 3.0f, 90.0, steps);
    EXPECT_LT(left, 3.0f) << "after " << steps << " steps";
    EXPECT_EQ(hooks()->movePlanRunning(driver->playerId), 0);
    math::Vec3 seen;
    if (lastCopy(soldier, seen)) {
        EXPECT_LT(flatDistance(seen, goal), 3.5f) << seen.x << " " << seen.z;
    }
}

// The carrier (the car's interpreters) and the tank (the tank's) each
// drive a MoveToFinding of sixty metres over the vehicles' map.
class MovementVehicleServerTest : public MovementServerTest,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(MovementVehicleServerTest, AVehicleDrivesItsMoveToFindingSixtyMetres)
{
    ASSERT_TRUE(startWatched());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IObject* vehicle = vehicleFor(GetParam(), driver->player->getVehicle()->getAbsolutePosition(), why);
    ASSERT_NE(vehicle, nullptr) << why;
    ASSERT_TRUE(seatInOwnKind(*driver, vehicle, why)) << why;
    ASSERT_GE(driver->view.interpreters, 9) << "kind " << driver->view.vehicleKind;
    const math::Vec3 goal = across(vehicle->getAbsolutePosition(), 60.0f);
    int steps = 0;
    const float left = moveTo(*driver, vehicle, goal, 5.0f, 120.0, steps);
    EXPECT_LT(left, 5.0f) << "after " << steps << " steps at " << vehicle->getAbsolutePosition().x << " "
                          << vehicle->getAbsolutePosition().z;
    // The watching client follows the carrier to the goal. The layout holds
    // no tank: the one placed here comes from a template only the server
    // loaded, so the client has no copy of it to check.
    math::Vec3 seen;
    const bool copied = lastCopy(vehicle, seen);
    if (std::string(GetParam()) == "sample_carrier") {
        EXPECT_TRUE(copied) << "the watching client made no copy of the carrier";
    }
    if (copied) {
        EXPECT_LT(flatDistance(seen, goal), 6.0f) << seen.x << " " << seen.z;
    }
}

INSTANTIATE_TEST_SUITE_P(GroundKinds, MovementVehicleServerTest, ::testing::Values("sample_carrier", "sample_tank"));

} // namespace
