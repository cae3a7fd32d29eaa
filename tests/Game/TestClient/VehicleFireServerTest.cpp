// Running over soldiers on the whole server in process with the hooks
// library: a bot made by the game's effector drives the sample carrier of
// the co-op layout (its own vehicle kind, whose car interpreters and
// run-over behaviour the sample's AI scripts bind) at a soldier standing on
// open ground (a player of the other team over UDP): once with a given plan
// of one RunOverObject statement that the bot steps itself, once choosing
// the run-over behaviour of its own while it drives to a point. The real
// game drives the carrier into him, its collision kills him, and his
// client hears of his death.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Game/Common/PlayerReportEvents.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "IO/Console/IConsole.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/WorldServices.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ai::test::copiesSeen;
using ai::test::flatDistance;

class VehicleFireServerTest : public ai::test::BotDriverTest {
protected:
    VehicleFireServerTest() : BotDriverTest("qv_vehicle_fire") {}

    // The test client program joins over UDP with the level loaded, so it
    // keeps copies of the level's objects; true once it has loaded it.
    bool startWatcher()
    {
        m_watcherOut = std::filesystem::absolute("vehicle_fire_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "240", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 60.0);
    }

    // Stands the player's soldier on the ground the given distance ahead of
    // the vehicle (along its forward axis, on the soldier's own height) and
    // the given distance to one side, facing as he did; his soldier, or
    // null when he has none.
    static world::IObject* standAhead(world::IPlayer* player, world::IObject* vehicle, float distance,
                                      float aside = 0.0f)
    {
        world::IObject* soldier = player ? player->getVehicle() : nullptr;
        if (!soldier)
            return nullptr;
        math::Vec3 ahead = vehicle->getAbsoluteTransformation().getRow(2);
        ahead.y = 0.0f;
        if (ahead.lengthSquared() < 0.01f)
            return nullptr;
        ahead.normalize();
        const math::Vec3 right(ahead.z, 0.0f, -ahead.x);
        math::Vec3 spot = vehicle->getAbsolutePosition() + ahead * distance + right * aside;
        spot.y = soldier->getAbsolutePosition().y;
        math::Mat4 m = soldier->getAbsoluteTransformation();
        m.setTranslation(spot);
        soldier->setAbsoluteTransformation(m);
        if (ai::IAIObject* record = aiObjectOf(soldier))
            record->updatePosition(0.0f);
        return soldier;
    }

    static int killsOf(world::IPlayer* player)
    {
        auto* gamePlayer = dynamic_cast<game::Player*>(player);
        return gamePlayer && gamePlayer->getScore() ? gamePlayer->getScore()->kills : -1;
    }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;

    struct RunOver {
        bool planRan = false;
        bool dead = false;
        bool killHeard = false;
        float closest = 1e9f;
        // The carrier's distance from him at the last step he was alive.
        float gapAtDeath = 1e9f;
        float fastest = 0.0f;
    };

    // Steps the chosen bots until the target's soldier is dead and his
    // client has heard of the kill, or 60 s of game time pass (the carrier
    // needs under 10 s for the 40 m; the rest is room for a loaded machine,
    // where the server's steps come late but game time still counts them).
    // planRunning() tells whether the run-over plan runs at a step.
    template <class Running>
    RunOver runOver(world::IObject* carrier, world::IPlayer* target,
                    testclient::TestClient& client, Running planRunning)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        const std::string killLine = "event " + std::to_string(game::KilledByEvent::kTypeId) + " ";
        physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
        RunOver seen;
        run([&] {
            h->stepBots();
            h->updatePathFinding(1.0 / 30.0 * 0.2);
            seen.planRan = seen.planRan || planRunning();
            if (node) {
                const math::Vec3 v = node->getVelocity();
                seen.fastest = std::max(seen.fastest, std::sqrt(v.x * v.x + v.z * v.z));
            }
            world::IObject* soldier = target->getVehicle();
            if (soldier && target->isAlive()) {
                seen.gapAtDeath = flatDistance(carrier->getAbsolutePosition(), soldier->getAbsolutePosition());
                seen.closest = std::min(seen.closest, seen.gapAtDeath);
            }
            seen.dead = seen.dead || !target->isAlive();
            seen.killHeard = client.countLines(killLine) > 0;
            return seen.dead && seen.killHeard;
        }, 60.0);
        return seen;
    }
};

// The plan is given through the hooks rather than chosen by the run-over
// behaviour (which starts at 10 m/s): a player of the other team over UDP
// stands on open ground 40 m ahead of the carrier; the bot steps the
// statement, the car's inputs drive the real carrier at him at speed, and
// the game's collision kills him: his own client hears of his death.
TEST_F(VehicleFireServerTest, ACarrierDrivenAtASoldierRunsHimOver)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->startPathFinding(), 1);
    // He joins first: the first player to join restarts the round, which
    // would respawn a bot spawned before.
    testclient::TestClient& client = join("Target", false, 1);
    world::IPlayer* target = spawnedPlayer(client);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    ASSERT_NE(driver->team, target->getTeam()) << "the effector put the bot on his team";

    world::IObject* carrier = findVehicle("sample_carrier", driver->player->getVehicle()->getAbsolutePosition());
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(seatInOwnKind(*driver, carrier, why)) << why;

    const math::Vec3 start = carrier->getAbsolutePosition();
    world::IObject* soldier = standAhead(target, carrier, 40.0f);
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 spot = soldier->getAbsolutePosition();
    const int handle = aiObjectOf(soldier)->getKnowledge(driver->team, true);
    ASSERT_NE(handle, -1);

    const int ids[] = {driver->playerId};
    h->chooseSteppedBots(ids, 1);
    // The bot settles first: its first decision after taking a seat starts
    // afresh and would drop a plan given before.
    run([&] {
        h->stepBots();
        return false;
    }, 0.5);
    ASSERT_TRUE(h->giveRunOverPlan(driver->playerId, handle));
    const RunOver seen =
        runOver(carrier, target, client, [&] { return h->runOverPlanRunning(driver->playerId) == 1; });
    h->chooseSteppedBots(nullptr, 0);
    EXPECT_TRUE(seen.planRan) << "the plan never ran";
    EXPECT_GE(seen.fastest, 10.0f) << "the carrier never got up to speed";
    EXPECT_TRUE(seen.dead) << "he is alive, the carrier " << seen.closest << " m from him at its closest";
    EXPECT_TRUE(seen.killHeard) << "his client heard of no kill";
    // The carrier was upon him when he died, and the game credits the bot
    // at the wheel with the kill.
    EXPECT_LT(seen.gapAtDeath, 5.0f);
    EXPECT_EQ(killsOf(driver->player), 1);
    EXPECT_GT(flatDistance(carrier->getAbsolutePosition(), start), 15.0f) << "the carrier hardly moved";

    // The watcher saw it: his copy of the carrier stood where the carrier
    // started, came up to where the soldier stood and, once the updates
    // caught up, stands where the server's carrier stands.
    std::vector<math::Vec3> copies;
    float copyGap = 1e9f;
    run([&] {
        copies = copiesSeen(m_watcherOut, carrier);
        copyGap = copies.empty() ? 1e9f : flatDistance(copies.back(), carrier->getAbsolutePosition());
        return copyGap < 1.0f;
    }, 10.0);
    ASSERT_FALSE(copies.empty()) << "the watching client made no copy of the carrier";
    float fromStart = 1e9f, toSpot = 1e9f;
    for (const math::Vec3& at : copies) {
        fromStart = std::min(fromStart, flatDistance(at, start));
        toSpot = std::min(toSpot, flatDistance(at, spot));
    }
    EXPECT_LT(fromStart, 1.0f) << "no copy where the carrier started";
    EXPECT_LT(toSpot, 5.0f) << "the copy never came near where he stood";
    EXPECT_LT(copyGap, 1.0f) << "the copy stands apart from the carrier";
}

// The behaviour on its own: the bot at the carrier's wheel is ordered (the
// console's AI.botMoveTo) to a point 100 m ahead (inside the level's combat
// area, which hurts whoever stays outside it) and drives there with its
// kind's behaviours; a player of the other team over UDP stands on open
// ground 80 m ahead and 12 m to the side of its way, where the drive to the
// point would pass him by. Once the carrier drives at 10 m/s or more
// and sees him within 50 m ahead, the bot chooses RunOverSoldier of its own
// and runs him over: his client hears of his death. (The bot looks him up
// on the vehicles' map, where the AI places a soldier beside the infantry
// map it traces on.)
TEST_F(VehicleFireServerTest, ABotDrivingTheCarrierChoosesToRunDownAnEnemySoldierAhead)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->startPathFinding(), 1);
    testclient::TestClient& client = join("Target", false, 1);
    world::IPlayer* target = spawnedPlayer(client);
    ASSERT_NE(target, nullptr);
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    ASSERT_NE(driver->team, target->getTeam()) << "the effector put the bot on his team";

    world::IObject* carrier = findVehicle("sample_carrier", driver->player->getVehicle()->getAbsolutePosition());
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(seatInOwnKind(*driver, carrier, why)) << why;
    ASSERT_NE(standAhead(target, carrier, 80.0f, 12.0f), nullptr);
    math::Vec3 ahead = carrier->getAbsoluteTransformation().getRow(2);
    ahead.y = 0.0f;
    ahead.normalize();
    const math::Vec3 goal = carrier->getAbsolutePosition() + ahead * 100.0f;

    const int ids[] = {driver->playerId};
    h->chooseSteppedBots(ids, 1);
    run([&] {
        h->stepBots();
        return false;
    }, 0.5);
    // The only bot of the fresh AIMain is bot 0.
    std::string output;
    io::g_mainConsole->execute("AI.botMoveTo 5 " + std::to_string(goal.x) + "/" + std::to_string(goal.y) + "/" +
                                   std::to_string(goal.z) + " 0\n",
                               output, false, false, false, false, false);
    std::string chosen;
    const RunOver seen = runOver(carrier, target, client, [&] {
        ai::test::BotDecisionView view;
        if (chosen.empty() && h->botDecisionView(driver->playerId, &view) &&
            std::string(view.pattern) == "RunOverSoldier")
            chosen = view.pattern;
        return !chosen.empty();
    });
    h->chooseSteppedBots(nullptr, 0);
    EXPECT_EQ(chosen, "RunOverSoldier") << "the bot never chose to run him over";
    EXPECT_GE(seen.fastest, 10.0f) << "the carrier never got up to speed";
    EXPECT_TRUE(seen.dead) << "he is alive, the carrier " << seen.closest << " m from him at its closest";
    EXPECT_TRUE(seen.killHeard) << "his client heard of no kill";
    // Run over: the carrier was upon him when he died.
    EXPECT_LT(seen.gapAtDeath, 5.0f) << "he died with the carrier that far from him";
    EXPECT_EQ(killsOf(driver->player), 1);
}

} // namespace
