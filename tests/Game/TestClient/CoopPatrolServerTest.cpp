// The co-op layout's own bots on the whole server in process (the hooks
// library, the level's scripts as committed): the level's AI script makes
// AIMain and adds four patrol bots of team 2 in two squads; their side's
// strategic AI spawns them, each squad's leader walks its patrol round the
// field (one leg across the shed) and its member follows, while a test
// client over UDP watches their soldiers move.

#include "ItemsHooks.h"
#include "ServerJoinFixture.h"
#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/WorldServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The waypoint order kind of a ground patrol, as the library numbers it.
constexpr int kPatrolOrderKind = 2;

class CoopPatrolServerTest : public ai::test::BotDriverTest {
protected:
    CoopPatrolServerTest() : BotDriverTest("qv_coop_patrols") {}

    // Runs the co-op layout and waits until the AI runs on it in full.
    bool runCoopLevel()
    {
        if (!run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }))
            return false;
        std::string output;
        io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                                   false);
        return run([] {
            return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
        }, 40.0);
    }
};

struct Box {
    float low[3], high[3];
    bool holds(const math::Vec3& p) const
    {
        return p.x > low[0] && p.x < high[0] && p.y > low[1] && p.y < high[1] && p.z > low[2] && p.z < high[2];
    }
};

using ai::test::flatDistance;

// The patrol points of each AI.botSetWaypoints_Patrol line of the level's
// AI script, in the order of the lines.
std::vector<std::vector<math::Vec3>> patrolsOfTheLevelScript(const std::filesystem::path& script)
{
    std::vector<std::vector<math::Vec3>> patrols;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command, bot, radius, count;
        if (!(words >> command >> bot >> radius >> count) || command != "AI.botSetWaypoints_Patrol")
            continue;
        std::vector<math::Vec3> points;
        for (std::string point; words >> point;) {
            math::Vec3 p;
            if (std::sscanf(point.c_str(), "%f/%f/%f", &p.x, &p.y, &p.z) == 3)
                points.push_back(p);
        }
        patrols.push_back(points);
    }
    return patrols;
}

using ai::test::copiesOf;

// Whether the client heard the player enter the object ("player P
// entered N").
bool heardEntering(const std::string& text, int playerId, int objectId)
{
    const std::string format = "player " + std::to_string(playerId) + " entered %d";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int entered = -1;
        if (std::sscanf(line.c_str(), format.c_str(), &entered) == 1 && entered == objectId)
            return true;
    }
    return false;
}

// What a bot is doing, for a failure's message: its squad, its chosen
// behaviour and the pattern of its plan, its order's waypoint.
std::string botState(const ai::test::BotmindTestHooks& h, int playerId)
{
    std::ostringstream text;
    int size = 0, leader = -1;
    text << "squad " << h.squadOf(playerId, 2, &size, &leader) << " of " << size;
    ai::test::BotDecisionView decision;
    if (h.botDecisionView(playerId, &decision)) {
        text << ", chose " << decision.chosen << " (plan " << decision.pattern << ")";
        for (int k = 0; k < decision.slots && k < ai::test::BotDecisionView::kSlots; ++k)
            if (decision.slot[k].bound)
                text << " " << decision.slot[k].behaviour << "=" << decision.slot[k].urgency;
    }
    ai::test::LevelBotView view;
    if (h.levelBotView(playerId, &view))
        text << ", order kind " << view.orderKind << ", waypoint " << view.waypoint[0] << " " << view.waypoint[2]
             << ", at " << view.position[0] << " " << view.position[2];
    return text.str();
}

struct Walk {
    int playerId = -1;
    std::vector<math::Vec3> patrol;
    std::vector<math::Vec3> path;
    // The game time each patrol point was first reached (-1 not yet).
    std::vector<double> reached;
    float walked = 0.0f;
    // The network id of the soldier it walked in (the server's), -1 none.
    int soldierId = -1;
};

} // namespace

// The four bots join team 2 under their script names with their patrol
// orders, two squads of two; they spawn armed; each squad's leader walks its
// patrol, reaching its first two points, and its member follows its way, each
// more than 30 m within the minute, never inside a static object's box; the
// leader whose first leg runs across the shed reaches that leg's far point
// round it; the watching client's copies of their soldiers move the same
// way.
TEST_F(CoopPatrolServerTest, TheLevelsPatrolBotsSpawnOnTeamTwoAndWalkTheirPatrolsSeenOverUDP)
{
    ASSERT_TRUE(runCoopLevel());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    const std::vector<std::vector<math::Vec3>> patrols =
        patrolsOfTheLevelScript("mods/qv7300/Levels/sample_flats/AI/AI.ai");
    ASSERT_EQ(patrols.size(), 4u);

    int ids[8] = {};
    ASSERT_EQ(h->levelBotPlayers(ids, 8), 4);
    std::vector<Walk> walks(4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        walks[i].playerId = ids[i];
        walks[i].patrol = patrols[i];
        walks[i].reached.assign(patrols[i].size(), -1.0);
        world::IPlayer* player = world::g_playerManager->getPlayer(ids[i]);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getName(), "Patrol" + std::to_string(i + 1));
        ai::test::LevelBotView view;
        ASSERT_TRUE(h->levelBotView(ids[i], &view));
        EXPECT_EQ(view.botIndex, i);
        EXPECT_EQ(view.team, 2);
        EXPECT_EQ(view.orderKind, kPatrolOrderKind);
        // The script's 4 m is raised to the patrols' least radius.
        EXPECT_FLOAT_EQ(view.arrivalRadius, 5.0f);
    }

    // The watching client (a program of its own over UDP), the level loaded.
    const std::filesystem::path watcherOut = std::filesystem::absolute("watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "150", "--mod",
                             std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher", "--level"},
                            watcherOut, false);
    ASSERT_GT(watcher.pid(), 0);

    // Spawned by the game where the strategic AI sends them.
    ASSERT_TRUE(run([&] {
        for (const Walk& w : walks) {
            world::IPlayer* player = world::g_playerManager->getPlayer(w.playerId);
            if (!player || !player->isAlive() || !player->getVehicle())
                return false;
        }
        return true;
    }, 30.0));
    // From here the sides' strategic AIs stand down: at a bot's first cycle
    // its side's strategic AI orders it into its home area in place of the
    // level's patrol, about 30 s in (the patrols are the level's, shown
    // here).
    for (int side : {1, 2})
        h->saiSetDisabled(side, true);
    // Each spawned armed: whatever kit its side's strategic AI chose, it
    // holds a firearm (weapon type 0).
    for (const Walk& w : walks) {
        EXPECT_EQ(world::g_playerManager->getPlayer(w.playerId)->getTeam(), 2);
        ai::test::BotItemsView items;
        bool armed = false;
        ASSERT_TRUE(run([&] {
            if (!h->botItemsView(w.playerId, &items))
                return false;
            for (int k = 0; k < ai::test::BotItemsView::kItems; ++k)
                armed = armed || (items.present[k] && items.weaponType[k] == 0);
            return armed;
        }, 5.0)) << "player " << w.playerId << " holds " << items.count << " items";
    }

    std::vector<float> raw(6 * 256);
    const int boxCount = h->staticObjectBoxes(raw.data(), 256);
    ASSERT_GT(boxCount, 0);
    std::vector<Box> boxes;
    for (int i = 0; i < boxCount; ++i)
        boxes.push_back(Box{{raw[6 * i], raw[6 * i + 1], raw[6 * i + 2]},
                            {raw[6 * i + 3], raw[6 * i + 4], raw[6 * i + 5]}});

    // The squads: the first and third bots lead, the second and fourth
    // follow them.
    for (int i = 0; i < 4; ++i) {
        int size = 0, leader = -1;
        EXPECT_GE(h->squadOf(walks[i].playerId, 2, &size, &leader), 0) << i;
        EXPECT_EQ(size, 2) << i;
        EXPECT_EQ(leader, walks[i - i % 2].playerId) << i;
    }
    const double start = core::getGameTime();
    auto allDone = [&] {
        for (std::size_t i = 0; i < walks.size(); ++i)
            if (walks[i].walked <= 30.0f || (i % 2 == 0 && (walks[i].reached[0] < 0.0 || walks[i].reached[1] < 0.0)))
                return false;
        return true;
    };
    run([&] {
        for (Walk& w : walks) {
            ai::test::LevelBotView view;
            if (!h->levelBotView(w.playerId, &view) || view.vehicleHandle == -1)
                continue;
            const math::Vec3 p(view.position[0], view.position[1], view.position[2]);
            // Its soldier, as the server numbers it for the clients (a bot
            // may also board a vehicle on its way).
            world::IPlayer* player = world::g_playerManager->getPlayer(w.playerId);
            world::IObject* soldier = player ? player->getDefaultVehicle() : nullptr;
            if (soldier && soldier->getNetworkable() && world::getWorldGame())
                w.soldierId = world::getWorldGame()->getNetworkId(soldier->getNetworkable());
            if (!w.path.empty())
                w.walked += flatDistance(p, w.path.back());
            w.path.push_back(p);
            for (std::size_t k = 0; k < w.patrol.size(); ++k)
                if (w.reached[k] < 0.0 && flatDistance(p, w.patrol[k]) < view.arrivalRadius + 1.0f)
                    w.reached[k] = core::getGameTime() - start;
        }
        return allDone();
    }, 75.0);

    for (std::size_t i = 0; i < walks.size(); ++i) {
        const Walk& w = walks[i];
        SCOPED_TRACE("Patrol" + std::to_string(i + 1) + ": " + botState(*h, w.playerId));
        ASSERT_FALSE(w.path.empty());
        EXPECT_GT(w.walked, 30.0f) << "ended at " << w.path.back().x << " " << w.path.back().z;
        if (i % 2 == 0) {
            EXPECT_GE(w.reached[0], 0.0) << "ended at " << w.path.back().x << " " << w.path.back().z;
            EXPECT_GE(w.reached[1], 0.0) << "ended at " << w.path.back().x << " " << w.path.back().z;
        } else {
            // It followed its leader: it ended on the leader's way.
            float nearest = 1e9f;
            for (const math::Vec3& p : walks[i - 1].path)
                nearest = std::min(nearest, flatDistance(w.path.back(), p));
            EXPECT_LT(nearest, 10.0f) << "ended at " << w.path.back().x << " " << w.path.back().z;
        }
        for (const math::Vec3& p : w.path)
            for (const Box& box : boxes)
                EXPECT_FALSE(box.holds(p)) << p.x << " " << p.y << " " << p.z;
    }
    // The second leader's first leg runs straight through the shed: it
    // reached the leg's far point after its near one, so it went round.
    EXPECT_GT(walks[2].reached[1], walks[2].reached[0]);

    // The watcher's copies of the four soldiers moved with them.
    run([] { return false; }, 1.0);
    const std::string watched = game::test::readFile(watcherOut);
    for (std::size_t i = 0; i < walks.size(); ++i) {
        SCOPED_TRACE("Patrol" + std::to_string(i + 1));
        const int soldier = walks[i].soldierId;
        ASSERT_GE(soldier, 0);
        EXPECT_TRUE(heardEntering(watched, walks[i].playerId, soldier)) << watched.substr(0, 4000);
        // On failure, what the watcher printed about the soldier.
        std::string about;
        {
            std::istringstream in(watched);
            const std::string id = " " + std::to_string(soldier);
            for (std::string text; std::getline(in, text) && about.size() < 3000;)
                if (text.find("level") != std::string::npos || text.find(id + " ") != std::string::npos ||
                    (text.size() >= id.size() && text.compare(text.size() - id.size(), id.size(), id) == 0))
                    about += text + "\n";
        }
        EXPECT_EQ(joinTestCountLines(watched, "soldier copy " + std::to_string(soldier)), 1) << about;
        const std::vector<math::Vec3> seen = copiesOf(watched, soldier);
        ASSERT_GT(seen.size(), 20u) << about;
        float copyWalked = 0.0f;
        for (std::size_t k = 1; k < seen.size(); ++k)
            copyWalked += flatDistance(seen[k], seen[k - 1]);
        EXPECT_GT(copyWalked, 20.0f);
        for (const math::Vec3& p : seen)
            for (const Box& box : boxes)
                EXPECT_FALSE(box.holds(p)) << p.x << " " << p.y << " " << p.z;
    }
}
