// Bots going round what stands in their way, on the whole server in process
// with the hooks library on the co-op layout: the sample crate, which the
// bots know as a static obstacle through its AI template, standing on a
// soldier's straight line or dropped on the way a bot walks. The bot's own
// plan (one MoveToFinding, run by the bot stepper: path requests, the path
// follower kept as the bot manager keeps it, the soldier's interpreter
// writing the inputs) walks it, the real game moves its soldier, and a test
// client that loaded the level over UDP watches its copy.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Game/GameServer/GameServer.h"
#include "Scene/Object/IObjectTemplateManager.h"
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

namespace obstacles_test {

using ai::test::flatDistance;

// A crate's box seen from above, in the world, from its transformation at
// one moment (the crate stands still once it has settled).
struct CrateBox {
    math::Vec3 centre, right, forward;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;

    // Whether the point lies inside the box grown by the margin.
    bool holds(const math::Vec3& p, float margin = 0.0f) const
    {
        const math::Vec3 d = p - centre;
        const float x = d.x * right.x + d.z * right.z;
        const float z = d.x * forward.x + d.z * forward.z;
        return x > minX - margin && x < maxX + margin && z > minZ - margin && z < maxZ + margin;
    }
};

bool boxOf(world::IObject* object, CrateBox& out)
{
    const world::BoundingBox* box = object->getBoundingBox(false);
    if (!box || !box->valid)
        return false;
    const math::Mat4& t = object->getAbsoluteTransformation();
    out.centre = t.getRow(3);
    out.right = t.getRow(0);
    out.forward = t.getRow(2);
    out.minX = box->min.x;
    out.maxX = box->max.x;
    out.minZ = box->min.z;
    out.maxZ = box->max.z;
    return true;
}

// How far along the line from a toward b the point lies, seen from above.
float alongLine(const math::Vec3& p, const math::Vec3& a, const math::Vec3& b)
{
    const float lx = b.x - a.x, lz = b.z - a.z;
    const float length = std::sqrt(lx * lx + lz * lz);
    return length > 0.0f ? ((p.x - a.x) * lx + (p.z - a.z) * lz) / length : 0.0f;
}

// Distance of the point from the line through a and b, seen from above.
float offLine(const math::Vec3& p, const math::Vec3& a, const math::Vec3& b)
{
    const float lx = b.x - a.x, lz = b.z - a.z;
    const float length = std::sqrt(lx * lx + lz * lz);
    if (!(length > 0.0f))
        return flatDistance(p, a);
    return std::fabs((p.x - a.x) * lz - (p.z - a.z) * lx) / length;
}

class ObstaclesServerTest : public ai::test::BotDriverTest {
protected:
    ObstaclesServerTest() : BotDriverTest("qv_obstacles") {}

    // The layout with its navigation data, the search slots the AI's main
    // loop would make, and a watching client that loads the level; false
    // when any of it fails.
    bool startWatched()
    {
        if (!startCoopLayout(6))
            return false;
        const ai::test::BotmindTestHooks* h = hooks();
        if (!h || h->startPathFinding() < 1)
            return false;
        m_watcherOut = std::filesystem::absolute("obstacles_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "150", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 60.0);
    }

    // A sample crate made by the game server half a metre above the point,
    // left to settle on the ground; null when it cannot be made.
    world::IObject* dropCrate(const math::Vec3& at, bool settle)
    {
        game::ObjectCreationRecord record;
        record.objectTemplate = world::g_objectTemplateManager->findTemplate("sample_crate");
        record.position = at + math::Vec3(0.0f, 0.5f, 0.0f);
        game::IGameServer* server = game::findGameServer();
        world::IObject* crate = record.objectTemplate && server ? server->createObject(record) : nullptr;
        if (crate && settle)
            run([] { return false; }, 2.0);
        return crate;
    }

    // The soldier's walk: the bot settles, gets its plan of one
    // MoveToFinding to the goal, and is stepped (its request step, the
    // searches, its follower's upkeep as the bot manager runs it) until it
    // stands within the radius of the goal or the seconds run out. Every
    // step the callback sees the soldier's position; the positions walked.
    template <class Each>
    std::vector<math::Vec3> walk(int playerId, world::IObject* soldier, const math::Vec3& goal, float radius,
                                 double seconds, Each each)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        const int ids[] = {playerId};
        h->chooseSteppedBots(ids, 1);
        // Its first decision after spawning starts afresh and would drop a
        // plan given before.
        run([&] {
            h->stepBots();
            return false;
        }, 0.5);
        const float point[3] = {goal.x, goal.y, goal.z};
        EXPECT_TRUE(h->giveMovePlan(playerId, 0, point, radius, 0.0f));
        std::vector<math::Vec3> walked{soldier->getAbsolutePosition()};
        run([&] {
            h->botFollowerUpkeep(playerId);
            h->stepBots();
            h->updatePathFinding(1.0 / 30.0 * 0.2);
            walked.push_back(soldier->getAbsolutePosition());
            each(walked.back());
            return flatDistance(walked.back(), goal) < radius;
        }, seconds);
        h->chooseSteppedBots(nullptr, 0);
        return walked;
    }

    // What the watching client saw of the object, in order (empty when it
    // made no copy of it).
    std::vector<math::Vec3> copies(world::IObject* object)
    {
        run([] { return false; }, 1.0);
        return ai::test::copiesSeen(m_watcherOut, object);
    }

    // The goal the distance from the start toward the layout's middle
    // line, on the start's z.
    static math::Vec3 across(const math::Vec3& start, float distance)
    {
        const float side = start.x < 0.0f ? 1.0f : -1.0f;
        return math::Vec3(start.x + side * distance, start.y, start.z);
    }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// The crate's AI template makes it known to the bots: the crate the level
// places and one the game server makes get an AI object.
TEST_F(ObstaclesServerTest, TheSampleCratesAreKnownToTheBots)
{
    ASSERT_TRUE(startCoopLayout());
    world::IObject* placed = nullptr;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (entry.second && entry.second->getTemplate() && entry.second->getTemplate()->getName() == "sample_crate")
            placed = entry.second;
    ASSERT_NE(placed, nullptr) << "the co-op layout places a crate";
    EXPECT_NE(aiObjectOf(placed), nullptr);
    world::IObject* made = dropCrate(math::Vec3(0.0f, 0.0f, 30.0f), false);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(aiObjectOf(made), nullptr);
}

// A soldier on foot whose straight line to its goal, 40 m away over open
// ground, runs through a crate 12 m out: its MoveToFinding steers round the
// crate by its sidestep and arrives. It is never inside the crate's box,
// it leaves the crate where it stood, and the watching client sees its
// copy arrive.
TEST_F(ObstaclesServerTest, ASoldierSidestepsACrateOnItsStraightLineAndArrives)
{
    ASSERT_TRUE(startWatched());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IObject* soldier = driver->player->getVehicle();
    const math::Vec3 start = soldier->getAbsolutePosition();
    const math::Vec3 goal = across(start, 40.0f);
    world::IObject* crate = dropCrate(across(start, 12.0f), true);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(aiObjectOf(crate), nullptr) << "the bots do not know the crate";
    CrateBox box;
    ASSERT_TRUE(boxOf(crate, box));
    ASSERT_LT(offLine(box.centre, start, goal), 0.5f) << "the crate did not settle on the soldier's line";
    const math::Vec3 crateAt = crate->getAbsolutePosition();
    int inside = 0;
    float widest = 0.0f;
    // 60 s of game time: a soldier walks 40 m in about 10 s; the rest is
    // room for a loaded machine's slower steps and the path requests.
    const std::vector<math::Vec3> walked = walk(driver->playerId, soldier, goal, 3.0f, 60.0, [&](const math::Vec3& p) {
        inside += box.holds(p);
        if (std::fabs(alongLine(p, start, goal) - alongLine(box.centre, start, goal)) < 1.0f)
            widest = std::max(widest, offLine(p, start, goal));
    });
    const math::Vec3 end = walked.back();
    EXPECT_LT(flatDistance(end, goal), 3.0f) << "stopped at " << end.x << " " << end.z << " after " << walked.size()
                                          << " steps";
    EXPECT_EQ(inside, 0) << "steps inside the crate's box";
    // Going round: abreast of the crate the soldier stood off the line by
    // more than half the crate's width and its own body (the sidestep keeps
    // the wide berth of a known obstacle).
    EXPECT_GT(widest, 0.5f * (box.maxX - box.minX) + 0.5f) << "the soldier did not step aside";
    EXPECT_LT(flatDistance(crate->getAbsolutePosition(), crateAt), 0.3f) << "the soldier pushed the crate";
    const std::vector<math::Vec3> seen = copies(soldier);
    ASSERT_FALSE(seen.empty()) << "the watching client made no copy of the soldier";
    EXPECT_LT(flatDistance(seen.back(), goal), 3.5f) << seen.back().x << " " << seen.back().z;
    for (const math::Vec3& p : seen)
        EXPECT_FALSE(box.holds(p)) << "the copy stood in the crate at " << p.x << " " << p.z;
}

// A crate dropped by the game on the way a soldier is already walking: the
// bot learns of it while on its way and goes round it to its goal, never
// inside the crate's box, leaving the crate where it fell.
TEST_F(ObstaclesServerTest, ACrateDroppedOnTheWayOfAWalkingSoldierIsGoneRound)
{
    ASSERT_TRUE(startWatched());
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    world::IObject* soldier = driver->player->getVehicle();
    const math::Vec3 start = soldier->getAbsolutePosition();
    const math::Vec3 goal = across(start, 40.0f);
    world::IObject* crate = nullptr;
    CrateBox box;
    bool settled = false;
    math::Vec3 crateAt;
    int inside = 0, stepsAfterDrop = 0;
    float widest = 0.0f;
    // 60 s of game time, as above.
    const std::vector<math::Vec3> walked = walk(driver->playerId, soldier, goal, 3.0f, 60.0, [&](const math::Vec3& p) {
        if (!crate && flatDistance(p, start) > 4.0f) {
            // On the way from the start to the goal, 10 m ahead of the
            // soldier (on the line itself: a running soldier weaves a
            // little off it).
            const float length = flatDistance(start, goal);
            const float at = std::min(alongLine(p, start, goal) + 10.0f, length);
            const math::Vec3 ahead = start + (goal - start) * (at / std::max(length, 1.0f));
            crate = dropCrate(math::Vec3(ahead.x, p.y, ahead.z), false);
            return;
        }
        if (!crate)
            return;
        ++stepsAfterDrop;
        // The crate falls half a metre; its box is read once it lies.
        if (!settled && stepsAfterDrop > 30 && boxOf(crate, box)) {
            settled = true;
            crateAt = crate->getAbsolutePosition();
        }
        if (settled) {
            inside += box.holds(p);
            if (std::fabs(alongLine(p, start, goal) - alongLine(box.centre, start, goal)) < 1.0f)
                widest = std::max(widest, offLine(p, start, goal));
        }
    });
    ASSERT_NE(crate, nullptr) << "the soldier never walked 4 m";
    ASSERT_TRUE(settled);
    ASSERT_LT(offLine(crateAt, start, goal), 1.0f) << "the crate fell beside the way";
    const math::Vec3 end = walked.back();
    EXPECT_LT(flatDistance(end, goal), 3.0f) << "stopped at " << end.x << " " << end.z;
    EXPECT_EQ(inside, 0);
    EXPECT_GT(widest, 0.5f * (box.maxX - box.minX) + 0.5f) << "the soldier did not go round";
    EXPECT_LT(flatDistance(crate->getAbsolutePosition(), crateAt), 0.3f) << "the soldier pushed the crate";
    const std::vector<math::Vec3> seen = copies(soldier);
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(flatDistance(seen.back(), goal), 3.5f);
}

} // namespace obstacles_test
