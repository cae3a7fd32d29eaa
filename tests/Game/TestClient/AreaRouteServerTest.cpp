// A bot sent along the area route between strategic areas on the whole
// server in process with the hooks library, on the co-op layout with its
// areas, links and navigation data: the destination area's move target
// gives the bot a route order through the link's waypoint, the bot's own
// behaviours (the sample's MoveTo on foot) walk it as the bot stepper runs
// them, and a test client that loaded the level over UDP watches its copy.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Scene/Object/WorldServices.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

namespace area_route_test {

using ai::test::copiesOf;
using ai::test::flatDistance;

// The sample co-op layout's two bases (StrategicAreas.ai) and the infantry
// waypoints of the links between the centre and each.
struct Base {
    const char* name;
    std::vector<math::Vec3> linkFromCentre;
};

const Base kWest{"BaseWest", {math::Vec3(-20, 0, 10), math::Vec3(-12, 0, 14)}};
const Base kEast{"BaseEast", {math::Vec3(20, 0, 10)}};

// How near the order's last point a soldier stops at the latest: the base's
// half diagonal (5 m by 5 m halves) and a soldier's reach.
constexpr float kArrivalReach = 8.0f;

class AreaRouteServerTest : public ai::test::BotDriverTest {
protected:
    AreaRouteServerTest() : BotDriverTest("qv_area_route") {}
};

// A soldier bot at its own base is sent to the other base: its side's area
// route runs through the centre, and the move target's route order holds
// the waypoint of the centre's link to that base. Its MoveTo walks the
// order: the soldier passes the link's waypoint within its pass radius
// (the order drops it there, 10 m), goes on toward the order's last point,
// the other base's target, and stops at the base; the watching client sees
// its copy there. (The bases hold the layout's control points, so their
// target is a point the control point's target rule draws round it, not
// always inside the base's rectangle.)
TEST_F(AreaRouteServerTest, ABotSentToTheOtherBaseWalksThroughTheLinksWaypointAndStopsAtIt)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->startPathFinding(), 1);
    const std::filesystem::path watcherOut = std::filesystem::absolute("area_route_watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "150", "--mod",
                             std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher", "--level"},
                            watcherOut, false);
    ASSERT_GT(watcher.pid(), 0);
    ASSERT_TRUE(run([&] { return joinTestCountLines(game::test::readFile(watcherOut), "level loaded") >= 1; }, 60.0));

    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IObject* soldier = driver->player->getVehicle();
    const math::Vec3 start = soldier->getAbsolutePosition();
    // Each team spawns beside its own base.
    const Base& home = start.x < 0.0f ? kWest : kEast;
    const Base& other = start.x < 0.0f ? kEast : kWest;
    const int side = driver->team;
    // Only the route order moves the bot: its side's strategic AI gives it
    // none.
    h->saiSetDisabled(side, true);
    const int ids[] = {driver->playerId};
    h->chooseSteppedBots(ids, 1);
    // Its first decision after spawning starts afresh.
    run([&] {
        h->stepBots();
        return false;
    }, 0.5);

    float points[3 * 16] = {};
    const int count = h->botAreaRoute(driver->playerId, side, home.name, other.name, points, 16);
    ASSERT_GE(count, 2) << "side " << side << " from " << home.name << " to " << other.name;
    std::ostringstream route;
    int link = -1;
    for (int i = 0; i < count && i < 16; ++i) {
        const math::Vec3 p(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        route << " (" << p.x << ", " << p.z << ")";
        for (const math::Vec3& w : other.linkFromCentre)
            if (flatDistance(p, w) < 0.01f)
                link = i;
    }
    ASSERT_NE(link, -1) << "the route order holds no waypoint of the centre's link to " << other.name << ":"
                        << route.str();
    const math::Vec3 linkPoint(points[3 * link], points[3 * link + 1], points[3 * link + 2]);
    const math::Vec3 target(points[3 * (count - 1)], points[3 * (count - 1) + 1], points[3 * (count - 1) + 2]);
    ASSERT_LT(link, count - 1);

    // Walked by the bot's own behaviours: its follower kept as the bot
    // manager keeps it, the searches run, until the order has passed the
    // link's waypoint and the soldier stands (under 0.3 m in three seconds:
    // a bot waiting a moment for its next path on a loaded machine is not
    // standing at its goal).
    // 150 s of game time: the way is about 90 m, a soldier walks it in
    // 20 s; the rest is room for a loaded machine's slower steps and the
    // bot's decisions.
    float closestToLink = 1e9f;
    int leftAfterLink = -1;
    std::vector<math::Vec3> walked;
    const bool stood = run([&] {
        h->botFollowerUpkeep(driver->playerId);
        h->stepBots();
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        const math::Vec3 p = soldier->getAbsolutePosition();
        walked.push_back(p);
        closestToLink = std::min(closestToLink, flatDistance(p, linkPoint));
        // The order drops the link's waypoint once the soldier is within
        // its pass radius.
        const int left = h->botAreaRoute(driver->playerId, side, nullptr, nullptr, nullptr, 0);
        if (leftAfterLink == -1 && left >= 0 && left < count - link)
            leftAfterLink = left;
        return leftAfterLink != -1 && walked.size() > 90 && flatDistance(p, walked[walked.size() - 91]) < 0.3f;
    }, 150.0);
    h->chooseSteppedBots(nullptr, 0);
    const math::Vec3 end = soldier->getAbsolutePosition();
    EXPECT_TRUE(stood) << "the soldier stands at " << end.x << " " << end.z << "; route" << route.str();
    EXPECT_LE(closestToLink, 10.5f) << "route" << route.str();
    EXPECT_NE(leftAfterLink, -1) << "the order never passed the link's waypoint";
    // The order's last point leads to the base's area: the soldier stops
    // inside the area's rectangle, or once within the area's half diagonal
    // (7.1 m for the sample bases) and its own reach of the point, where
    // the destination's urgency gives way to idling.
    EXPECT_LT(flatDistance(end, target), kArrivalReach) << end.x << " " << end.z << "; route" << route.str();

    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && soldier->getNetworkable());
    // The watcher's copy comes to where the soldier stands (on a busy
    // machine its lines trail the server by a second or more).
    std::vector<math::Vec3> seen;
    const int id = game->getNetworkId(soldier->getNetworkable());
    run([&] {
        seen = copiesOf(game::test::readFile(watcherOut), id);
        return !seen.empty() && flatDistance(seen.back(), soldier->getAbsolutePosition()) < 1.0f;
    }, 10.0);
    ASSERT_FALSE(seen.empty()) << "the watching client made no copy of the soldier";
    EXPECT_LT(flatDistance(seen.back(), soldier->getAbsolutePosition()), 1.0f) << seen.back().x << " " << seen.back().z;
}

} // namespace area_route_test
