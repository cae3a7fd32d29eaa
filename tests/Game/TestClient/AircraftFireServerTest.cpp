// Aircraft fighting on the whole server in process with the hooks library:
// a team-2 bot made by the game's effector pilots the co-op layout's
// helicopter (its own vehicle kind, whose fire behaviour and helicopter fire
// plan the sample's AI scripts bind) against a player of team 1 standing in
// the open; a watching test client program over UDP shows his health fall
// and follows the helicopter's copy as it flies its attack runs, away from
// him and back.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/WorldServices.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace aircraft_fire {
namespace {

using ai::test::flatDistance;

// The health fractions a client's output holds for one soldier, in order.
std::vector<int> healthOf(const std::string& text, int networkId)
{
    const std::string prefix = "health " + std::to_string(networkId) + " ";
    std::vector<int> heard;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            heard.push_back(std::atoi(line.c_str() + prefix.size()));
    return heard;
}

// Whether a client's output shows one of the soldiers' health fall.
bool healthFell(const std::string& text, const std::vector<int>& soldiers)
{
    for (int id : soldiers) {
        const std::vector<int> heard = healthOf(text, id);
        if (!heard.empty() && *std::min_element(heard.begin(), heard.end()) <
                                  *std::max_element(heard.begin(), heard.end()))
            return true;
    }
    return false;
}

// Whether a series of distances moves away by at least the swing after
// having come near, and then comes back by at least the swing: the attack
// run's turn away and return.
bool awayAndBack(const std::vector<float>& distances, float swing)
{
    float nearest = 1e9f;
    float farthest = -1.0f;
    for (float d : distances) {
        if (farthest < 0.0f) {
            nearest = std::min(nearest, d);
            if (d > nearest + swing)
                farthest = d;
        } else {
            farthest = std::max(farthest, d);
            if (d < farthest - swing)
                return true;
        }
    }
    return false;
}

// The helicopter's flat distances to the soldier it attacks, from the
// order of a watching client's lines: each of the helicopter's copy lines
// is measured to the last place shown for the newest copy made of one of
// his soldiers (a soldier made anew when he respawns starts the series
// again).
std::vector<float> watchedDistances(const std::string& text, int helicopterId, const std::vector<int>& soldiers)
{
    std::vector<float> distances;
    int newest = -1;
    bool placed = false;
    math::Vec3 soldierAt;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int id = 0;
        math::Vec3 at;
        if (std::sscanf(line.c_str(), "soldier copy %d", &id) == 1 &&
            std::find(soldiers.begin(), soldiers.end(), id) != soldiers.end()) {
            newest = id;
            placed = false;
            distances.clear();
        } else if (std::sscanf(line.c_str(), "copy %d at %f %f %f", &id, &at.x, &at.y, &at.z) == 4) {
            if (id == newest) {
                soldierAt = at;
                placed = true;
            } else if (id == helicopterId && placed) {
                distances.push_back(flatDistance(at, soldierAt));
            }
        }
    }
    return distances;
}

class AircraftFireServerTest : public ai::test::BotDriverTest {
protected:
    AircraftFireServerTest() : BotDriverTest("qv_aircraft_fire") {}

    // A test client program over UDP that loads the level and watches;
    // false when it does not load it.
    bool startWatcher()
    {
        m_watcherOut = std::filesystem::absolute("aircraft_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "400", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 90.0);
    }

    // Stands the soldier on the ground at the point, facing as he did.
    static void standAt(world::IObject* soldier, const math::Vec3& point)
    {
        math::Mat4 m = soldier->getAbsoluteTransformation();
        m.setTranslation(math::Vec3(point.x, soldier->getAbsolutePosition().y, point.z));
        soldier->setAbsoluteTransformation(m);
        if (ai::IAIObject* record = aiObjectOf(soldier))
            record->updatePosition(0.0f);
    }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// The bot at the helicopter's controls, of the other team, sees the player
// standing in the open 70 m away, chooses its fire behaviour with the
// helicopter's fire plan ("HeliFire3d") and attacks him: within 90 s of
// game time his soldier's hit points fall on the server and a watching
// client over UDP shows his health fall, and the helicopter flies the
// attack's shape, away from him and back again, on the server and in the
// watcher's copy. (His own in-process client loads no level and keeps no
// soldier copies, so it shows no health lines: the watcher's are read.)
// The gun's rounds may kill him on the first pass; he then respawns and the
// helicopter attacks his new soldier, whose distances start the shape anew.
TEST_F(AircraftFireServerTest, AHelicopterBotAttacksASoldierInTheOpen)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->startPathFinding(), 1);
    // The sides' strategic AIs stand down: they would order the bot away.
    for (int side : {1, 2})
        h->saiSetDisabled(side, true);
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
    world::IObject* helicopter = findVehicle("sample_helicopter", pilot->player->getVehicle()->getAbsolutePosition());
    ASSERT_NE(helicopter, nullptr);
    ASSERT_TRUE(seatInOwnKind(*pilot, helicopter, why)) << why;
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);

    // He stands on open ground 70 m from the helicopter, toward the field's
    // middle.
    world::IObject* soldier = target->getVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 from = helicopter->getAbsolutePosition();
    standAt(soldier, math::Vec3(from.x, 0.0f, from.z + 70.0f));
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && soldier->getNetworkable() && helicopter->getNetworkable());
    const int helicopterId = game->getNetworkId(helicopter->getNetworkable());
    world::IArmorComponent* armor = world::findArmorComponent(soldier);
    ASSERT_NE(armor, nullptr);
    const float full = armor->getHitPoints();
    ASSERT_GT(full, 0.0f);

    const int ids[] = {pilot->playerId};
    h->chooseSteppedBots(ids, 1);
    bool chose = false;
    // The soldier he is in (none while he is dead), his soldiers' network
    // ids and the helicopter's flat distances to the one he is in.
    world::IObject* attacked = soldier;
    std::vector<int> soldierIds{game->getNetworkId(soldier->getNetworkable())};
    std::vector<float> distances;
    bool shaped = false;
    std::ostringstream trace;
    double traced = -1.0;
    double watched = -1.0;
    const double begin = core::getGameTime();
    double hurtOnServer = -1.0;
    double hurtAt = -1.0;
    const bool done = run([&] {
        h->stepBots();
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        const double now = core::getGameTime();
        ai::test::BotDecisionView v;
        if (h->botDecisionView(pilot->playerId, &v) && v.chosen >= 0 && v.chosen < v.slots &&
            std::string(v.slot[v.chosen].behaviour) == "Fire" && std::string(v.pattern) == "HeliFire3d")
            chose = true;
        world::IObject* in = target->isAlive() ? target->getVehicle() : nullptr;
        // His first soldier's hit points fall, or he is killed in it.
        if (hurtOnServer < 0.0 && (in != soldier || armor->getHitPoints() < full))
            hurtOnServer = now - begin;
        if (in && in != attacked && in->getNetworkable()) {
            soldierIds.push_back(game->getNetworkId(in->getNetworkable()));
            distances.clear();
        }
        attacked = in;
        const math::Vec3 at = helicopter->getAbsolutePosition();
        if (in) {
            distances.push_back(flatDistance(at, in->getAbsolutePosition()));
            shaped = shaped || awayAndBack(distances, 30.0f);
        }
        if (now - traced >= 2.0) {
            traced = now;
            trace << "t " << now - begin << " at " << at.x << " " << at.y << " " << at.z << " chose "
                  << (v.chosen >= 0 && v.chosen < v.slots ? v.slot[v.chosen].behaviour : "") << " (" << v.pattern
                  << ") he is " << (in ? "alive" : "dead");
            if (in)
                trace << " " << distances.back() << " m away";
            for (int k = 0; k < v.slots && k < ai::test::BotDecisionView::kSlots; ++k)
                if (v.slot[k].bound && v.slot[k].weight > 0.0f)
                    trace << " " << v.slot[k].behaviour << "=" << v.slot[k].urgency;
            trace << "\n";
        }
        // The watcher's output is read once a second of game time.
        if (hurtOnServer >= 0.0 && hurtAt < 0.0 && now - watched >= 1.0) {
            watched = now;
            if (healthFell(game::test::readFile(m_watcherOut), soldierIds))
                hurtAt = now - begin;
        }
        return hurtAt >= 0.0 && shaped;
    }, 240.0);
    h->chooseSteppedBots(nullptr, 0);
    std::printf("helicopter attack: his hit points fell at %.1f s, the watcher showed it at %.1f s\n", hurtOnServer,
                hurtAt);
    EXPECT_TRUE(chose) << "the bot never chose to fire with the helicopter's plan\n" << trace.str();
    ASSERT_GE(hurtOnServer, 0.0) << "his soldier's hit points never fell\n" << trace.str();
    EXPECT_LT(hurtOnServer, 90.0) << trace.str();
    ASSERT_GE(hurtAt, 0.0) << "the watcher never showed his health fall\n" << trace.str();
    EXPECT_LT(hurtAt, 90.0) << trace.str();
    EXPECT_TRUE(done) << "the helicopter never turned away from him and came back\n" << trace.str();
    // The watcher's copy flies the same shape.
    run([] { return false; }, 1.0);
    const std::vector<float> seen = watchedDistances(game::test::readFile(m_watcherOut), helicopterId, soldierIds);
    ASSERT_FALSE(seen.empty()) << "the watching client showed no copy of the helicopter beside his soldier";
    EXPECT_TRUE(awayAndBack(seen, 25.0f)) << seen.size() << " copy lines\n" << trace.str();
}

} // namespace
} // namespace aircraft_fire
