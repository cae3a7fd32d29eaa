// Six bots moving at once on the whole server in process: the sample
// level's co-op layout with its navigation data and the test hooks library,
// six bots made by the game's effector and spawned where the test says
// (spawnAt), five of them seated by it (putIntoObject) at the wheel of the
// carrier, a tank, the walker, the helicopter and the plane, one left on
// foot. Each gets through the hooks a plan of one movement statement to a
// point 60 to 200 m away (MoveToFinding on the ground, a plain MoveTo in
// the air), the bot stepper runs the six, and a test client that loaded
// the level over UDP sees each bot's copy arrive within its arrival radius
// within its kind's limit of game time.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Game/GameServer/GameServer.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// One of the six: what it moves in, where it starts and goes, how it gets
// there and how soon.
struct Mover {
    const char* kind;
    // The vehicle's template, or null for the soldier on foot.
    const char* vehicle;
    // Where the soldier is spawned (beside the vehicle for the drivers).
    math::Vec3 spawn;
    // The trip from where the bot stands, and the height above the ground
    // for the aircraft (0: the plan is a MoveToFinding on the ground).
    math::Vec3 trip;
    float height;
    // The aircraft's speed.
    float speed;
    // Arrival radius (on the ground plane) and limit of game time.
    float radius;
    double seconds;

    int playerId = -1;
    world::IObject* moved = nullptr;
    math::Vec3 goal = math::Vec3(0.0f, 0.0f, 0.0f);
    double arrivedAt = -1.0;
    float nearest = 1e9f;
};

// How far the object is from the mover's point: on the ground plane for
// the ground trips, in space for the aircraft (a plane rolling past on
// the ground has not arrived).
float gapOf(const Mover& m, const math::Vec3& at)
{
    return m.height > 0.0f ? (at - m.goal).length() : ai::test::flatDistance(at, m.goal);
}

class SixBotsMovementServerTest : public ai::test::BotDriverTest {
protected:
    SixBotsMovementServerTest() : BotDriverTest("qv_six_bots") {}

    // The test's copy of the level also places a tank, so that server and
    // client both load it with the level (the layout holds none).
    void addToMod() override
    {
        std::ofstream("mods/qv7300/Levels/sample_flats/StaticObjects.con", std::ios::app)
            << "rem A tank for the movement cases.\nObject.create sample_tank\nObject.absolutePosition 70/1/0\n";
    }

    bool startLayout()
    {
        if (!startCoopLayout(8))
            return false;
        const ai::test::BotmindTestHooks* h = hooks();
        if (!h || h->startPathFinding() < 1)
            return false;
        // The sides' strategic AIs stand down, as when a player commands.
        for (int side : {1, 2})
            h->saiSetDisabled(side, true);
        auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
        return logic && run([&] { return logic->isRoundOpen(); }, 20.0);
    }

    // A client that loads the level joins to watch.
    bool startWatcher()
    {
        m_watcherOut = std::filesystem::absolute("six_bots_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "400", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; },
                   60.0);
    }

    // A bot of side 1 the effector spawns at the point; its id, or -1 with
    // the reason.
    int spawnBotAt(const math::Vec3& at, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        const int id = h->createSideBotPlayer(1, at.x, at.y, at.z);
        if (id < 0) {
            why = id == -2 ? "the game registers no effector in this build" : "the effector made no player";
            return -1;
        }
        world::IPlayer* player = nullptr;
        if (!run([&] {
                player = world::g_playerManager->getPlayer(id);
                return player && player->isAlive() && player->getDefaultVehicle();
            }, 30.0)) {
            why = "the bot player did not spawn";
            return -1;
        }
        if (ai::test::flatDistance(player->getDefaultVehicle()->getAbsolutePosition(), at) > 3.0f) {
            why = "the bot was not spawned at its point";
            return -1;
        }
        if (!h->addBot(id, 1)) {
            why = "AIMain refused the bot";
            return -1;
        }
        if (auto* gamePlayer = dynamic_cast<game::Player*>(player))
            gamePlayer->setFreeCameraActive(false);
        return id;
    }

    // The effector seats the bot at the vehicle's wheel, keeping the
    // vehicle's own kind; true once the bot's records moved to the seat's.
    bool seat(int playerId, world::IObject* vehicle, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        world::IObject* seatObject = seatOf(vehicle, 0);
        ai::IAIObject* record = aiObjectOf(seatObject);
        world::IPlayer* player = world::g_playerManager->getPlayer(playerId);
        if (!record || !h->botPutIntoObject(playerId, record) || player->getVehicle() != seatObject) {
            why = "the effector did not seat the bot";
            return false;
        }
        const int expected = record->getKnowledge(1, false);
        ai::test::BotDriverView view;
        if (expected < 0 ||
            !run([&] { return h->driverView(playerId, &view) && view.vehicleHandle == expected; }, 5.0)) {
            why = "the bot's records did not move to the seat's";
            return false;
        }
        return true;
    }

    // Takes away the level's crates that lie within the width of the lane
    // running the trip from the start. The level drops its crate at 0/-30,
    // 30 m ahead of its plane, on the plane's take-off run: the plane,
    // rolling at 30 m/s there, rams it and throws it 55 m down the lane.
    void clearLane(const math::Vec3& start, const math::Vec3& trip, float width)
    {
        const math::Vec3 flat(trip.x, 0.0f, trip.z);
        const float length = flat.length();
        std::vector<world::IObject*> inLane;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (!object || object->getParent() || !object->getTemplate() ||
                object->getTemplate()->getName() != "sample_crate")
                continue;
            const math::Vec3 at = object->getAbsolutePosition() - start;
            const float along = (at.x * flat.x + at.z * flat.z) / length;
            const float across = std::fabs(at.x * flat.z - at.z * flat.x) / length;
            if (along > 0.0f && along < length && across < width)
                inLane.push_back(object);
        }
        for (world::IObject* object : inLane)
            world::g_objectManager->deleteObject(object);
    }

    // What the watching client saw of the object, in order.
    std::vector<math::Vec3> copiesSeen(world::IObject* object) { return ai::test::copiesSeen(m_watcherOut, object); }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// The six trips run side by side on lanes that do not cross. Ground
// vehicles and the soldier take 70 to 80 m MoveToFinding trips on the
// ground; the helicopter flies 80 m and the plane 150 m with a plain MoveTo
// 20 and 40 m above the ground. The limits are game time (a loaded machine
// makes the frames slower, not the game). The watching client joins once
// the six sit where they start. The plane cannot stop at its point: it
// arrives by flying through it. On the ground it flies toward its take-off
// point (500 m ahead and 200 m up) until it is airborne, so its point,
// straight ahead on that line, is passed on the climb: it leaves the
// ground about 60 m into its run and is some 25 m up when it passes, 150 m
// from where it stood.
TEST_F(SixBotsMovementServerTest, SixBotsOnFootAndInFiveVehiclesEachReachTheirPoint)
{
    ASSERT_TRUE(startLayout());
    std::vector<Mover> movers = {
        {"on foot", nullptr, math::Vec3(-70.0f, 0.0f, 50.0f), math::Vec3(70.0f, 0.0f, 0.0f), 0.0f, 0.0f, 3.0f,
         60.0},
        {"carrier", "sample_carrier", math::Vec3(-12.0f, 0.0f, -22.0f), math::Vec3(-80.0f, 0.0f, 0.0f), 0.0f, 0.0f,
         6.0f, 60.0},
        {"tank", "sample_tank", math::Vec3(70.0f, 0.0f, 8.0f), math::Vec3(0.0f, 0.0f, -80.0f), 0.0f, 0.0f, 6.0f,
         90.0},
        {"walker", "sample_walker", math::Vec3(30.0f, 0.0f, 18.0f), math::Vec3(0.0f, 0.0f, 80.0f), 0.0f, 0.0f, 6.0f,
         60.0},
        {"helicopter", "sample_helicopter", math::Vec3(30.0f, 0.0f, -32.0f), math::Vec3(-80.0f, 0.0f, 0.0f), 20.0f,
         20.0f, 15.0f, 60.0},
        {"plane", "sample_plane", math::Vec3(8.0f, 0.0f, -60.0f), math::Vec3(0.0f, 0.0f, 150.0f), 40.0f, 40.0f,
         25.0f, 90.0},
    };
    const ai::test::BotmindTestHooks* h = hooks();
    std::string why;
    std::vector<int> ids;
    std::vector<float> orders;
    for (Mover& m : movers) {
        m.playerId = spawnBotAt(m.spawn, why);
        if (m.playerId < 0 && why == "the game registers no effector in this build")
            GTEST_SKIP() << why;
        ASSERT_GE(m.playerId, 0) << m.kind << ": " << why;
        world::IPlayer* player = world::g_playerManager->getPlayer(m.playerId);
        m.moved = player->getVehicle();
        if (m.vehicle) {
            world::IObject* vehicle = findVehicle(m.vehicle, m.spawn);
            ASSERT_NE(vehicle, nullptr) << "no free " << m.vehicle;
            ASSERT_TRUE(seat(m.playerId, vehicle, why)) << m.kind << ": " << why;
            m.moved = vehicle;
        }
        ai::test::BotDriverView view;
        ASSERT_TRUE(h->driverView(m.playerId, &view));
        EXPECT_GE(view.interpreters, 5) << m.kind << " (kind " << view.vehicleKind << ") holds no interpreters";
        const math::Vec3 start = m.moved->getAbsolutePosition();
        m.goal = start + m.trip;
        if (std::string(m.kind) == "plane")
            clearLane(start, m.trip, 10.0f);
        if (m.height > 0.0f) {
            const float ground = h->aerialGround(m.goal.x, m.goal.z);
            m.goal.y = (std::isfinite(ground) ? ground : start.y) + m.height;
            orders.insert(orders.end(), {1.0f, m.goal.x, m.goal.y, m.goal.z, m.speed, m.height});
        } else {
            float height = 0.0f;
            ASSERT_EQ(h->pathIslandAt(m.goal.x, m.goal.z, &height), h->pathIslandAt(start.x, start.z, nullptr))
                << m.kind << ": its point is not on its island";
            m.goal.y = height;
            // The statement ends within its own radius, a metre inside the
            // one checked for the vehicles (they stop a little past it).
            const float statementRadius = m.radius > 3.0f ? m.radius - 1.0f : m.radius;
            orders.insert(orders.end(), {0.0f, m.goal.x, m.goal.y, m.goal.z, statementRadius, 0.0f});
        }
        const float trip = ai::test::flatDistance(start, m.goal);
        ASSERT_GE(trip, 60.0f) << m.kind;
        ASSERT_LE(trip, 200.0f) << m.kind;
        ids.push_back(m.playerId);
    }
    // The client joins once the six sit where they start.
    ASSERT_TRUE(startWatcher());
    h->chooseSteppedBots(ids.data(), static_cast<int>(ids.size()));
    // The bots settle first: the first decision after spawning or taking a
    // seat starts afresh and would drop a plan given before.
    run([&] {
        h->stepBots();
        return false;
    }, 0.5);
    ASSERT_EQ(h->giveMovePlans(ids.data(), orders.data(), static_cast<int>(ids.size())), 6);
    const double begin = core::getGameTime();
    std::ostringstream trace;
    double traced = begin;
    run([&] {
        for (int id : ids)
            h->botFollowerUpkeep(id);
        h->stepBots();
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        const double now = core::getGameTime() - begin;
        bool all = true;
        for (Mover& m : movers) {
            const float gap = gapOf(m, m.moved->getAbsolutePosition());
            m.nearest = std::min(m.nearest, gap);
            if (m.arrivedAt < 0.0 && gap < m.radius)
                m.arrivedAt = now;
            all = all && (m.arrivedAt >= 0.0 || now > m.seconds);
        }
        if (core::getGameTime() - traced >= 2.0) {
            traced = core::getGameTime();
            trace << "t " << now;
            for (const Mover& m : movers) {
                const math::Vec3 at = m.moved->getAbsolutePosition();
                trace << " | " << m.kind << " " << at.x << " " << at.y << " " << at.z << " plan "
                      << h->movePlansRunning(m.playerId);
                // The aircraft's airborne flag and drive inputs (yaw, pitch,
                // roll, throttle).
                ai::test::BotDriverView view;
                if (m.height > 0.0f && h->driverView(m.playerId, &view))
                    trace << " airborne " << h->botFlightState(view.bot, nullptr) << " inputs "
                          << h->botInput(m.playerId, 0) << " " << h->botInput(m.playerId, 1) << " "
                          << h->botInput(m.playerId, 2) << " " << h->botInput(m.playerId, 3);
            }
            trace << "\n";
        }
        return all;
    }, 400.0);
    h->chooseSteppedBots(nullptr, 0);
    // The client's last lines arrive.
    run([] { return false; }, 1.0);
    for (const Mover& m : movers) {
        const math::Vec3 at = m.moved->getAbsolutePosition();
        const std::vector<math::Vec3> seen = copiesSeen(m.moved);
        float nearestSeen = 1e9f;
        for (const math::Vec3& copy : seen)
            nearestSeen = std::min(nearestSeen, gapOf(m, copy));
        std::printf("%s: arrived at %.1f s, nearest %.1f, now %.1f %.1f %.1f, copies %zu, nearest copy %.1f\n",
                    m.kind, m.arrivedAt, m.nearest, at.x, at.y, at.z, seen.size(), nearestSeen);
    }
    for (const Mover& m : movers) {
        EXPECT_GE(m.arrivedAt, 0.0) << m.kind << " never came within " << m.radius << " m (nearest " << m.nearest
                                     << ")";
        EXPECT_LE(m.arrivedAt, m.seconds) << m.kind;
        const std::vector<math::Vec3> seen = copiesSeen(m.moved);
        if (seen.empty()) {
            ADD_FAILURE() << "the watching client made no copy of the " << m.kind;
            continue;
        }
        float nearestSeen = 1e9f;
        for (const math::Vec3& at : seen)
            nearestSeen = std::min(nearestSeen, gapOf(m, at));
        EXPECT_LT(nearestSeen, m.radius + 1.0f) << "the client's copy of the " << m.kind << " (" << seen.size()
                                                << " seen, the last at " << seen.back().x << " " << seen.back().y
                                                << " " << seen.back().z << ")";
    }
    if (HasFailure()) {
        std::printf("%s", trace.str().c_str());
        const std::string text = game::test::readFile(m_watcherOut);
        std::istringstream lines(text);
        std::vector<std::string> kept;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("copy ", 0) != 0)
                kept.push_back(line);
        for (std::size_t i = kept.size() > 40 ? kept.size() - 40 : 0; i < kept.size(); ++i)
            std::printf("watcher: %s\n", kept[i].c_str());
    }
}

} // namespace
