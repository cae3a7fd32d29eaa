// The sample plane flown by its bot on the whole server in process with the
// hooks library, on the sample level's co-op layout: a team-2 bot made by
// the game's effector takes the plane's controls in the plane's own vehicle
// kind (the behaviours, interpreters and fire plan the sample's AI scripts
// bind), so the bot's own decisions fly it. Ordered to a point far ahead it
// rolls along the level's ground, leaves it and climbs. On the flight range
// (a larger level copied into the test copy of the mod), against an enemy
// soldier standing in the open it chooses its fire behaviour with the
// plane's plan ("Fire3d"), and when its attack run carries it out of the
// level's combat area it flies back into it. A test client program over UDP
// that loaded the level watches the plane's copy.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"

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

namespace plane_flight {
namespace {

using ai::test::copiesSeen;

class PlaneServerTest : public ai::test::BotDriverTest {
protected:
    PlaneServerTest() : BotDriverTest("qv_plane") {}
    explicit PlaneServerTest(std::string folderName) : BotDriverTest(std::move(folderName)) {}

    // A test client program over UDP that loads the level and watches;
    // false when it does not load it.
    bool startWatcher()
    {
        m_watcherOut = std::filesystem::absolute("plane_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "400", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 90.0);
    }

    // Starts the co-op layout with the sides' strategic AIs stood down (they
    // would order the bot elsewhere); false when it does not start.
    bool startLayout()
    {
        const ai::test::BotmindTestHooks* h = hooks();
        if (!h || !startCoopLayout(6))
            return false;
        h->startPathFinding();
        for (int side : {1, 2})
            h->saiSetDisabled(side, true);
        removeCrates();
        return true;
    }

    // Seats a new bot at the level's plane in the plane's own kind; the bot
    // (null with the reason).
    ai::test::BotDriver* seatPilot(std::string& why)
    {
        ai::test::BotDriver* pilot = addDriver(why);
        if (!pilot)
            return nullptr;
        m_plane = findVehicle("sample_plane", pilot->player->getVehicle()->getAbsolutePosition());
        if (!m_plane) {
            why = "the level has no free plane";
            return nullptr;
        }
        if (!seatInOwnKind(*pilot, m_plane, why))
            return nullptr;
        return pilot;
    }

    // The bot's choice and its behaviours' urgencies, one line.
    static std::string decisions(int playerId)
    {
        ai::test::BotDecisionView v;
        if (!hooks()->botDecisionView(playerId, &v))
            return "no decisions";
        std::ostringstream line;
        line << "chose " << (v.chosen >= 0 && v.chosen < v.slots ? v.slot[v.chosen].behaviour : "") << " ("
             << v.pattern << ")";
        for (int k = 0; k < v.slots && k < ai::test::BotDecisionView::kSlots; ++k)
            if (v.slot[k].bound && v.slot[k].weight > 0.0f)
                line << " " << v.slot[k].behaviour << "=" << v.slot[k].urgency;
        return line.str();
    }

    // Orders the bot (the fresh AIMain's only bot, index 0) as a level
    // script's "AI.botFlyTo" line does, to a point the distance ahead of
    // the plane along its facing and the height above the ground there.
    math::Vec3 flyAhead(float distance, float height)
    {
        math::Vec3 ahead = m_plane->getAbsoluteTransformation().getRow(2);
        ahead.y = 0.0f;
        ahead.normalize();
        math::Vec3 point = m_plane->getAbsolutePosition() + ahead * distance;
        point.y = height;
        console("AI.botFlyTo 0 50 50 50 " + std::to_string(point.x) + "/" + std::to_string(point.y) + "/" +
                std::to_string(point.z));
        return point;
    }

    // Takes the level's crates away. The AI's record of the crate the level
    // drops at 0/-30 reads it where the plane stands (0/-60) with no health
    // left, so the plane's bot keeps choosing to avoid it and never rolls
    // (not traced: the crate itself lies at 0/-30, and refreshing its
    // record's position does not move the record).
    void removeCrates()
    {
        std::vector<world::IObject*> crates;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects())
            if (entry.second && entry.second->getTemplate() && entry.second->getTemplate()->getName() == "sample_crate")
                crates.push_back(entry.second);
        for (world::IObject* crate : crates)
            world::g_objectManager->deleteObject(crate);
        run([] { return false; }, 0.5);
    }

    static float groundUnder(const math::Vec3& at)
    {
        const float ground = hooks()->aerialGround(at.x, at.z);
        return std::isnan(ground) ? 0.0f : ground;
    }

    world::IObject* m_plane = nullptr;
    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// Ordered to a point 2 km ahead and 150 m up, the bot flies the plane off
// the sample level's ground: it runs up along the ground, leaves it, its
// airborne flag is set, and it climbs past 60 m above the ground; the
// watching client's copy of the plane rises with it. (On a ground of the
// material manager's "no material" values the plane never left it: its
// wheels rolled against a resistance of 1.)
TEST_F(PlaneServerTest, ThePlaneBotOrderedFarAheadTakesOffFromTheSampleLevel)
{
    ASSERT_TRUE(startLayout());
    std::string why;
    ai::test::BotDriver* pilot = seatPilot(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);
    if (std::isnan(h->aerialGround(0.0f, 0.0f)))
        console("AI.createHeightMap 4");
    const math::Vec3 start = m_plane->getAbsolutePosition();

    const int ids[] = {pilot->playerId};
    h->chooseSteppedBots(ids, 1);
    run([&] {
        h->stepBots();
        return false;
    }, 0.5);
    flyAhead(2000.0f, groundUnder(start) + 150.0f);

    physics::IPhysicsNode* node = physics::getPhysicsNode(m_plane);
    ASSERT_NE(node, nullptr);
    const double begin = core::getGameTime();
    double liftedAt = -1.0;
    double airborneAt = -1.0;
    float fastest = 0.0f;
    float highest = -1e9f;
    float rolled = 0.0f;
    std::ostringstream trace;
    double traced = -1.0;
    const bool climbed = run([&] {
        h->stepBots();
        const double t = core::getGameTime() - begin;
        const math::Vec3 at = m_plane->getAbsolutePosition();
        const float height = at.y - groundUnder(at);
        const float speed = node->getVelocity().length();
        fastest = std::max(fastest, speed);
        highest = std::max(highest, height);
        if (liftedAt < 0.0) {
            rolled = std::sqrt((at.x - start.x) * (at.x - start.x) + (at.z - start.z) * (at.z - start.z));
            if (height > 10.0f)
                liftedAt = t;
        }
        ai::test::BotDriverView view;
        if (airborneAt < 0.0 && h->driverView(pilot->playerId, &view) && h->botFlightState(view.bot, nullptr) == 1)
            airborneAt = t;
        if (t - traced >= 2.0) {
            traced = t;
            trace << "t " << t << " at " << at.x << " " << at.y << " " << at.z << " height " << height << " speed "
                  << speed << " " << decisions(pilot->playerId) << "\n";
        }
        return airborneAt >= 0.0 && height > 60.0f;
    }, 120.0);
    h->chooseSteppedBots(nullptr, 0);
    std::printf("plane on the sample level: left the ground (10 m) at %.1f s after rolling %.0f m, airborne flag "
                "at %.1f s, fastest %.1f m/s, highest %.0f m\n",
                liftedAt, rolled, airborneAt, fastest, highest);
    EXPECT_GE(liftedAt, 0.0) << "the plane never left the ground\n" << trace.str();
    EXPECT_GE(airborneAt, 0.0) << "the bot's airborne flag was never set\n" << trace.str();
    EXPECT_TRUE(climbed) << "it climbed no higher than " << highest << " m\n" << trace.str();

    // The watcher's copy stood on the ground where the plane did and rises
    // past 40 m above it.
    run([] { return false; }, 1.0);
    const std::vector<math::Vec3> seen = copiesSeen(m_watcherOut, m_plane);
    ASSERT_FALSE(seen.empty()) << "the watching client made no copy of the plane";
    EXPECT_LT(seen.front().y - start.y, 2.0f) << "the first copy is not on the ground";
    float copyHighest = -1e9f;
    for (const math::Vec3& at : seen)
        copyHighest = std::max(copyHighest, at.y - groundUnder(at));
    EXPECT_GT(copyHighest, 40.0f) << "the copy never rose";
}

// The flight range (a 1,024 m level, copied into the test copy of the mod)
// with its combat area, the square of 450 m round the centre (CombatArea.min
// and max of its Init.con): room for a plane's attack runs.
class PlaneRangeServerTest : public PlaneServerTest {
protected:
    static constexpr float kCombatAreaHalf = 450.0f;

    PlaneRangeServerTest() : PlaneServerTest("qv_plane_range") {}

    void addToMod() override
    {
        std::error_code error;
        std::filesystem::copy(std::string(QV_TEST_FIXTURES) + "/AI/flight_range", "mods/qv7300/Levels/flight_range",
                              std::filesystem::copy_options::recursive, error);
        m_copied = !error;
    }
    bool m_copied = false;

    static bool insideCombatArea(const math::Vec3& at)
    {
        return std::fabs(at.x) <= kCombatAreaHalf && std::fabs(at.z) <= kCombatAreaHalf;
    }

    // Runs the range's co-op layout with the sides' strategic AIs stood
    // down and builds its aerial height map; false when a step fails.
    bool startRange()
    {
        const ai::test::BotmindTestHooks* h = hooks();
        if (!m_copied || !h || !run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }))
            return false;
        console("admin.runLevel flight_range gpm_coop 16");
        if (!run([] {
                return game::getAIObject() && game::getAIObject()->isInitialized() &&
                       !game::getAIObject()->isLimited();
            }, 40.0))
            return false;
        console("AI.createHeightMap 4");
        for (int side : {1, 2})
            h->saiSetDisabled(side, true);
        return !std::isnan(h->aerialGround(0.0f, 0.0f));
    }

    // Stands the plane on the ground at the point, its nose along the
    // direction (flat), as the level stood it.
    void placePlane(const math::Vec3& at, const math::Vec3& facing)
    {
        math::Mat4 m = m_plane->getAbsoluteTransformation();
        const math::Vec3 up = m.getRow(1);
        const math::Vec3 forward = m.getRow(2);
        // Turn about the vertical from the plane's flat facing to the new one.
        const float from = std::atan2(forward.x, forward.z);
        const float to = std::atan2(facing.x, facing.z);
        const float c = std::cos(to - from);
        const float s = std::sin(to - from);
        auto turn = [&](const math::Vec3& v) { return math::Vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c); };
        const math::Vec3 right = m.getRow(0);
        math::Mat4 placed = m;
        placed.setRow(0, turn(right));
        placed.setRow(1, turn(up));
        placed.setRow(2, turn(forward));
        placed.setTranslation(math::Vec3(at.x, m.getTranslation().y, at.z));
        m_plane->setAbsoluteTransformation(placed);
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(m_plane)) {
            node->setVelocity(math::Vec3());
            node->setAngularVelocity(math::Vec3());
        }
        if (ai::IAIObject* record = aiObjectOf(m_plane))
            record->updatePosition(0.0f);
    }
};

// A player of team 1 stands in the open inside the flight range's combat
// area, 250 m ahead of the plane, which stands 350 m from the area's west
// edge facing it. The plane's bot (team 2) sees him and chooses its fire
// behaviour with the plane's plan ("Fire3d"), takes off and passes him;
// the pass carries the plane out of the combat area, where the plan flies
// it toward the level's centre until it is inside again. It comes back in
// while the plan still runs, on the server and in a watching client's copy.
// (The range rather than the sample level: the sample level's combat area
// lies within the 500 m round its centre that a plane's steering flies
// away from before it turns back, so there a plane out of the area flies
// on past the level's edge first.)
TEST_F(PlaneRangeServerTest, APlaneBotAttackingASoldierFliesBackIntoTheCombatArea)
{
    ASSERT_TRUE(startRange());
    const ai::test::BotmindTestHooks* h = hooks();
    // He joins first: the first player to join restarts the round.
    testclient::TestClient& client = join("Target", false, 1);
    world::IPlayer* target = spawnedPlayer(client);
    ASSERT_NE(target, nullptr);
    std::string why;
    ai::test::BotDriver* pilot = addDriver(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    ASSERT_NE(pilot->team, target->getTeam()) << "the effector put the bot on his team";
    m_plane = findVehicle("sample_plane", pilot->player->getVehicle()->getAbsolutePosition());
    ASSERT_NE(m_plane, nullptr);
    const math::Vec3 west(-1.0f, 0.0f, 0.0f);
    placePlane(math::Vec3(-100.0f, 0.0f, -300.0f), west);
    run([] { return false; }, 0.5);
    ASSERT_TRUE(seatInOwnKind(*pilot, m_plane, why)) << why;
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);

    // He stands on open ground ahead of the plane, inside the combat area.
    world::IObject* soldier = target->getVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 spot = m_plane->getAbsolutePosition() + west * 250.0f;
    ASSERT_TRUE(insideCombatArea(spot));
    math::Mat4 m = soldier->getAbsoluteTransformation();
    m.setTranslation(math::Vec3(spot.x, groundUnder(spot) + soldier->getAbsolutePosition().y -
                                            groundUnder(soldier->getAbsolutePosition()),
                                spot.z));
    soldier->setAbsoluteTransformation(m);
    if (ai::IAIObject* record = aiObjectOf(soldier))
        record->updatePosition(0.0f);

    const int ids[] = {pilot->playerId};
    h->chooseSteppedBots(ids, 1);
    const double begin = core::getGameTime();
    double firstFire = -1.0;
    // While the fire plan runs: when the plane was first outside the combat
    // area, and when it was inside again after that.
    double outsideAt = -1.0;
    double backAt = -1.0;
    float farthest = 0.0f;
    float lowOutside = 1e9f;
    float highOutside = -1e9f;
    std::ostringstream trace;
    double traced = -1.0;
    const bool back = run([&] {
        h->stepBots();
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        const double t = core::getGameTime() - begin;
        const math::Vec3 at = m_plane->getAbsolutePosition();
        ai::test::BotDecisionView v;
        const bool firing = h->botDecisionView(pilot->playerId, &v) && v.chosen >= 0 && v.chosen < v.slots &&
                            std::string(v.slot[v.chosen].behaviour) == "Fire" && std::string(v.pattern) == "Fire3d";
        if (firing && firstFire < 0.0)
            firstFire = t;
        if (outsideAt >= 0.0)
            farthest = std::max(farthest, std::max(std::fabs(at.x), std::fabs(at.z)));
        if (outsideAt >= 0.0 && backAt < 0.0) {
            const float height = at.y - groundUnder(at);
            lowOutside = std::min(lowOutside, height);
            highOutside = std::max(highOutside, height);
        }
        if (firing && outsideAt < 0.0 && !insideCombatArea(at))
            outsideAt = t;
        else if (firing && outsideAt >= 0.0 && backAt < 0.0 && insideCombatArea(at))
            backAt = t;
        if (t - traced >= 1.0) {
            traced = t;
            trace << "t " << t << " at " << at.x << " " << at.y << " " << at.z << " " << decisions(pilot->playerId)
                  << " he is " << (target->isAlive() ? "alive" : "dead") << "\n";
        }
        return backAt >= 0.0;
    }, 180.0);
    h->chooseSteppedBots(nullptr, 0);
    std::printf("plane attack: chose Fire3d at %.1f s, out of the combat area at %.1f s (up to %.0f m from the "
                "centre's axes, %.0f to %.0f m above the ground), back inside at %.1f s\n",
                firstFire, outsideAt, farthest, lowOutside, highOutside, backAt);
    ASSERT_GE(firstFire, 0.0) << "the bot never chose to fire with the plane's plan\n" << trace.str();
    ASSERT_GE(outsideAt, 0.0) << "the plane never left the combat area during an attack\n" << trace.str();
    EXPECT_TRUE(back) << "the plane never came back into the combat area with its plan running\n" << trace.str();

    // The watcher's copy: outside the combat area and inside again after.
    run([] { return false; }, 1.0);
    const std::vector<math::Vec3> seen = copiesSeen(m_watcherOut, m_plane);
    ASSERT_FALSE(seen.empty()) << "the watching client made no copy of the plane";
    bool copyOut = false;
    bool copyBack = false;
    for (const math::Vec3& at : seen) {
        // Out by more than a few metres (a copy trails its plane).
        if (std::max(std::fabs(at.x), std::fabs(at.z)) > kCombatAreaHalf + 20.0f)
            copyOut = true;
        else if (copyOut && insideCombatArea(at))
            copyBack = true;
    }
    EXPECT_TRUE(copyOut) << "no copy outside the combat area";
    EXPECT_TRUE(copyBack) << "no copy back inside the combat area after it was out";
}

} // namespace
} // namespace plane_flight
