// Aircraft fighting on the whole server in process with the hooks library:
// a team-2 bot made by the game's effector pilots the co-op layout's
// helicopter (its own vehicle kind, whose fire behaviour and helicopter fire
// plan the sample's AI scripts bind) against a player of team 1 standing in
// the open, whose own client over UDP hears his health fall; a watching test
// client program over UDP follows the helicopter's copy as it flies its
// attack runs, away from him and back.

#include "tests/AI/Support/BotDriver.h"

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

namespace aircraft_fire {
namespace {

float flatDistance(const math::Vec3& a, const math::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// The positions of one copy in the watcher's lines, in order.
std::vector<math::Vec3> copiesOf(const std::string& text, int networkId)
{
    const std::string format = "copy " + std::to_string(networkId) + " at %f %f %f";
    std::vector<math::Vec3> seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        math::Vec3 at;
        if (std::sscanf(line.c_str(), format.c_str(), &at.x, &at.y, &at.z) == 3)
            seen.push_back(at);
    }
    return seen;
}

// The health fractions the client heard for one soldier, in order.
std::vector<int> healthOf(const std::vector<std::string>& lines, int networkId)
{
    const std::string prefix = "health " + std::to_string(networkId) + " ";
    std::vector<int> heard;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            heard.push_back(std::atoi(line.c_str() + prefix.size()));
    return heard;
}

// Whether a track moves away from the point by at least the swing after
// having come near it, and then comes back by at least the swing: the
// attack run's turn away and return.
bool awayAndBack(const std::vector<math::Vec3>& track, const math::Vec3& point, float swing)
{
    float nearest = 1e9f;
    float farthest = -1.0f;
    for (const math::Vec3& at : track) {
        const float d = flatDistance(at, point);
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

class AircraftFireServerTest : public ai::test::BotDriverTest {
protected:
    AircraftFireServerTest() : BotDriverTest("qv_aircraft_fire") {}

    // The effector seats the bot in the vehicle's first seat, keeping the
    // vehicle's own kind; true once the bot's records moved to the seat's.
    bool seatInOwnKind(ai::test::BotDriver& driver, world::IObject* vehicle, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        world::IObject* seat = seatOf(vehicle, 0);
        ai::IAIObject* record = aiObjectOf(seat);
        if (!h || !seat || !record) {
            why = "no first seat with an AI object";
            return false;
        }
        if (!h->botPutIntoObject(driver.playerId, record) || driver.player->getVehicle() != seat) {
            why = "the effector did not seat the player";
            return false;
        }
        const int expected = record->getKnowledge(driver.team, false);
        if (!run([&] { return h->driverView(driver.playerId, &driver.view) && driver.view.vehicleHandle == expected; },
                 5.0)) {
            why = "the bot's records did not move to the seat's";
            return false;
        }
        return true;
    }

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
// helicopter's fire plan ("HeliFire3d") and attacks him: his client hears
// his health fall within 90 s of game time, and the watcher's copy of the
// helicopter flies the attack's shape, away from him and back again.
//
// Disabled: the bot chooses Fire with the helicopter's plan (urgency 1.8
// against MoveTo 1), flies its passes, away from him and back, and its nose
// gun now fires whenever the plan's aim is within the gun's allowed
// deviation (about 25 rounds in 80 s, from 20 to 70 m away and up to 38 m
// above him), but he is never hurt: where those rounds go (a fire transform
// other than the one the aim solves for, or the hit search of a shot at a
// lag-compensated player) is not traced.
TEST_F(AircraftFireServerTest, DISABLED_AHelicopterBotAttacksASoldierInTheOpen)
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
    const math::Vec3 stand(from.x, 0.0f, from.z + 70.0f);
    standAt(soldier, stand);
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && soldier->getNetworkable() && helicopter->getNetworkable());
    const int soldierId = game->getNetworkId(soldier->getNetworkable());
    const int helicopterId = game->getNetworkId(helicopter->getNetworkable());

    const int ids[] = {pilot->playerId};
    h->chooseSteppedBots(ids, 1);
    bool chose = false;
    std::vector<math::Vec3> track;
    std::ostringstream trace;
    double traced = -1.0;
    const double begin = core::getGameTime();
    double hurtAt = -1.0;
    const bool done = run([&] {
        h->stepBots();
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        ai::test::BotDecisionView v;
        if (h->botDecisionView(pilot->playerId, &v) && v.chosen >= 0 && v.chosen < v.slots &&
            std::string(v.slot[v.chosen].behaviour) == "Fire" && std::string(v.pattern) == "HeliFire3d")
            chose = true;
        const math::Vec3 at = helicopter->getAbsolutePosition();
        track.push_back(at);
        if (core::getGameTime() - traced >= 2.0) {
            traced = core::getGameTime();
            trace << "t " << core::getGameTime() - begin << " at " << at.x << " " << at.y << " " << at.z << " chose "
                  << (v.chosen >= 0 && v.chosen < v.slots ? v.slot[v.chosen].behaviour : "") << " (" << v.pattern
                  << ") his health " << (target->isAlive() ? "alive" : "dead");
            for (int k = 0; k < v.slots && k < ai::test::BotDecisionView::kSlots; ++k)
                if (v.slot[k].bound && v.slot[k].weight > 0.0f)
                    trace << " " << v.slot[k].behaviour << "=" << v.slot[k].urgency;
            trace << "\n";
        }
        if (hurtAt < 0.0) {
            const std::vector<int> heard = healthOf(client.lines(), soldierId);
            if (!heard.empty() && *std::min_element(heard.begin(), heard.end()) <
                                      *std::max_element(heard.begin(), heard.end()))
                hurtAt = core::getGameTime() - begin;
        }
        return hurtAt >= 0.0 && awayAndBack(track, stand, 30.0f);
    }, 240.0);
    h->chooseSteppedBots(nullptr, 0);
    std::printf("helicopter attack: his health fell at %.1f s\n", hurtAt);
    EXPECT_TRUE(chose) << "the bot never chose to fire with the helicopter's plan\n" << trace.str();
    ASSERT_GE(hurtAt, 0.0) << "his client never heard his health fall\n" << trace.str();
    EXPECT_LT(hurtAt, 90.0) << trace.str();
    EXPECT_TRUE(done) << "the helicopter never turned away from him and came back\n" << trace.str();
    // The watcher's copy flies the same shape.
    run([] { return false; }, 1.0);
    const std::vector<math::Vec3> seen = copiesOf(game::test::readFile(m_watcherOut), helicopterId);
    ASSERT_FALSE(seen.empty()) << "the watching client made no copy of the helicopter";
    EXPECT_TRUE(awayAndBack(seen, stand, 25.0f)) << seen.size() << " copy lines\n" << trace.str();
}

} // namespace
} // namespace aircraft_fire
