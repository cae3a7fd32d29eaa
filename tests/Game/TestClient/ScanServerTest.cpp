// A turret that only scans, on the whole server in process with the hooks
// library: the sample mounted gun placed on the co-op layout gets its own
// auto-controller bot; flagged to only scan, the bot's look controller
// sweeps the gun's view with a ScanForEnemies statement and writes the
// gun's look inputs from it, and the game turns the gun's mount under them,
// between its yaw limits. A watching test client program over UDP sees its
// copy of the mount turn. Given a plan that sweeps, aims and fires, the bot
// takes an enemy soldier who walks into its view and shoots him; the
// watcher shows his health drop.

#include "tests/AI/Support/BotDriver.h"

#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Objects/Base/RotationalBundle.h"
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
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scanserver {

constexpr float kPi = 3.14159265f;
// The statement type number of ScanForEnemies.
constexpr int kScanForEnemies = 40;
// The sample mount's yaw limit either way (degrees), in its template and
// its AI template alike.
constexpr float kYawLimit = 60.0f;

// The yaws (degrees) of the turning parts' copies of one tree in a client's
// lines, in order.
std::vector<float> bundleYawsOf(const std::string& text, int networkId)
{
    const std::string format = "bundle " + std::to_string(networkId) + " part %d yaw %f";
    std::vector<float> yaws;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int part;
        float yaw;
        if (std::sscanf(line.c_str(), format.c_str(), &part, &yaw) == 2)
            yaws.push_back(yaw);
    }
    return yaws;
}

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

class ScanServerTest : public ai::test::BotDriverTest {
protected:
    ScanServerTest() : BotDriverTest("qv_scan") {}

    // The sample mounted gun in the co-op layout's objects, 10 m from the
    // middle, before the level loads.
    static void placeNest()
    {
        std::ofstream(std::filesystem::path("mods/qv7300/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"),
                      std::ios::app)
            << "\nObject.create sample_mg_nest\nObject.absolutePosition 0/0.5/-10\n";
    }

    // The nest the level placed (null before it loads).
    static game::PlayerControlObject* placedNest()
    {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects())
            if (entry.second && !entry.second->getParent() && entry.second->getTemplate() &&
                entry.second->getTemplate()->getName() == "sample_mg_nest")
                if (game::PlayerControlObject* nest = game::asPlayerControlObject(entry.second))
                    return nest;
        return nullptr;
    }

    // The test client program joins over UDP with the level loaded, so it
    // keeps copies of the level's objects; true once it has loaded it. He
    // takes the gun's side and never spawns.
    bool startWatcher()
    {
        m_watcherOut = std::filesystem::absolute("scan_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "240", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level", "--team", "1"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 60.0);
    }

    // The nest placed on the co-op layout, one automatic controller allowed,
    // AIMain made, and the watching client in; the hooks are ready after.
    void startNestAndWatcher()
    {
        ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
        placeNest();
        ASSERT_TRUE(startCoopLayout());
        const ai::test::BotmindTestHooks* h = hooks();
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(h->setMaxAutoControllers(1));
        EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
        ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);
    }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// The sample mount turns 60 degrees either way of the nest's front, and the
// gun's AI template gives its bot the same yaw limits. Flagged to scan
// only, the gun's bot takes a ScanForEnemies statement in its own update on
// the server and keeps it; the sweep runs to one limit, reverses there,
// runs to the other and reverses again. The game turns the mount after it
// under the look input the bot writes (the auto controller's player sits in
// the nest, whose updates the world's step leaves to its player's step):
// the mount's yaw comes near each limit and never passes it. Nobody of the
// other team is about (the player that starts the controllers is on the
// gun's team), so nothing draws the bot from its sweep.
TEST_F(ScanServerTest, AMountedGunsBotThatOnlyScansSweepsTheMountBetweenItsYawLimits)
{
    ASSERT_NO_FATAL_FAILURE(startNestAndWatcher());
    const ai::test::BotmindTestHooks* h = hooks();

    // Someone has to spawn before the server starts the controllers. The
    // nest is on his side from the start, so its bot never takes him for a
    // target to look at.
    testclient::TestClient& client = join("Player", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (entry.second && !entry.second->getParent() && entry.second->getTemplate() &&
            entry.second->getTemplate()->getName() == "sample_mg_nest")
            if (game::PlayerControlObject* nest = game::asPlayerControlObject(entry.second))
                nest->setTeam(player->getTeam());
    ASSERT_TRUE(run([&] { return h->autoControllerPlayer() != -1; }, 5.0));
    auto* players = dynamic_cast<game::PlayerManager*>(world::g_playerManager);
    ASSERT_NE(players, nullptr);
    world::IPlayer* gunner = players->getAutoControllerPlayer(h->autoControllerPlayer());
    ASSERT_NE(gunner, nullptr);
    game::PlayerControlObject* gun =
        game::asPlayerControlObject(world::findPlayerControlAncestor(gunner->getVehicle(), nullptr));
    ASSERT_NE(gun, nullptr);
    world::RotationalBundle* mount = nullptr;
    for (world::IObject* child = gun->getFirstChild(); child && !mount; child = child->getNextSibling())
        mount = dynamic_cast<world::RotationalBundle*>(child);
    ASSERT_NE(mount, nullptr) << "the nest has no mount";
    gun->setTeam(player->getTeam());
    const int id = gunner->getIndex();

    ASSERT_TRUE(h->botScanOnly(id, true));
    float sweep = 0.0f;
    int direction = 0;
    ASSERT_TRUE(run([&] { return h->botLookStatement(id, &sweep, &direction) == kScanForEnemies; }, 20.0))
        << "look statement " << h->botLookStatement(id, nullptr, nullptr) << ", pattern "
        << [&] {
               ai::test::BotDecisionView view;
               return h->botDecisionView(id, &view) ? std::string(view.pattern) : std::string("?");
           }();

    // Up to 60 s of game time: the sample gun's sweep (0.05 rad per 1/30 s)
    // crosses the 120 degrees in under 1.5 s; the rest is room for a loaded
    // machine. Each reversal is a change of the sweep's direction at a
    // limit: first at the upper one (the sweep starts upwards), then at
    // the lower.
    const float limit = kYawLimit * kPi / 180.0f;
    int reversals = 0, lastDirection = direction;
    float sweptLow = sweep, sweptHigh = sweep;
    float mountLow = 0.0f, mountHigh = 0.0f;
    bool lost = false, wrongPlace = false;
    const bool swept = run([&] {
        if (h->botLookStatement(id, &sweep, &direction) != kScanForEnemies) {
            lost = true;
            return true;
        }
        sweptLow = std::min(sweptLow, sweep);
        sweptHigh = std::max(sweptHigh, sweep);
        if (direction != lastDirection) {
            // The sweep came to the limit it turns back from (the angle read
            // is one or more of the bot's steps past the turn).
            const bool atUpper = direction == -1 && sweptHigh > limit - 0.2f;
            const bool atLower = direction == 1 && sweptLow < -limit + 0.2f;
            wrongPlace = wrongPlace || !(atUpper || atLower);
            ++reversals;
            lastDirection = direction;
        }
        const float yaw = mount->getRotation().x;
        mountLow = std::min(mountLow, yaw);
        mountHigh = std::max(mountHigh, yaw);
        return reversals >= 2 && mountHigh > kYawLimit - 10.0f && mountLow < -kYawLimit + 10.0f;
    }, 60.0);
    EXPECT_FALSE(lost) << "the bot's look statement changed from its sweep";
    EXPECT_TRUE(swept) << reversals << " reversals; the sweep from " << sweptLow << " to " << sweptHigh
                       << " rad, the mount from " << mountLow << " to " << mountHigh << " degrees";
    EXPECT_FALSE(wrongPlace) << "the sweep reversed away from its limits (" << sweptLow << " to " << sweptHigh
                             << " rad)";
    EXPECT_GE(sweptLow, -limit - 0.06f);
    EXPECT_LE(sweptHigh, limit + 0.06f);
    EXPECT_GE(mountLow, -kYawLimit - 0.01f);
    EXPECT_LE(mountHigh, kYawLimit + 0.01f);

    // The watcher's copy of the mount (its state travels with the nest's)
    // turned out to both sides: the nest stands square to the world, so its
    // copy's yaw is the mount's own.
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && gun->getNetworkable());
    const int nestId = game->getNetworkId(gun->getNetworkable());
    std::vector<float> yaws;
    float copyLow = 0.0f, copyHigh = 0.0f;
    run([&] {
        yaws = bundleYawsOf(game::test::readFile(m_watcherOut), nestId);
        for (float yaw : yaws) {
            copyLow = std::min(copyLow, yaw);
            copyHigh = std::max(copyHigh, yaw);
        }
        return copyHigh > kYawLimit - 15.0f && copyLow < -kYawLimit + 15.0f;
    }, 10.0);
    ASSERT_FALSE(yaws.empty()) << "the watching client showed no turning part of the nest " << nestId;
    EXPECT_GT(copyHigh, kYawLimit - 15.0f) << "the copy turned from " << copyLow << " to " << copyHigh;
    EXPECT_LT(copyLow, -kYawLimit + 15.0f) << "the copy turned from " << copyLow << " to " << copyHigh;
}

// The gun's bot gets a plan that sweeps while it sees no enemy and, once it
// sees one, aims at him (the Emplacement kind's MouseTurretAimAt) and
// presses fire when the shot would meet him. A player of the other team
// stands 25 m behind the nest and 20 m to its left, out of its view, and
// walks forward past its side into the field before it: the sweep takes
// him, the bot aims at him and fires, his soldier's hit points fall on the
// server and the watching client over UDP shows his health line drop.
// (His own in-process client loads no level and keeps no soldier copies,
// so it shows no health lines: the watcher's are read.)
TEST_F(ScanServerTest, AMountedGunsBotSweepsTakesAnEnemyWalkingIntoViewAndFiresAtHim)
{
    ASSERT_NO_FATAL_FAILURE(startNestAndWatcher());
    const ai::test::BotmindTestHooks* h = hooks();

    // He spawns on team 2 (the server starts the controllers once someone
    // has); the nest is on team 1, the watcher's.
    testclient::TestClient& client = join("Target", false, 2);
    world::IPlayer* target = spawnedPlayer(client);
    ASSERT_NE(target, nullptr);
    game::PlayerControlObject* nest = placedNest();
    ASSERT_NE(nest, nullptr);
    nest->setTeam(1);
    ASSERT_NE(target->getTeam(), 1);
    ASSERT_TRUE(run([&] { return h->autoControllerPlayer() != -1; }, 5.0));
    auto* players = dynamic_cast<game::PlayerManager*>(world::g_playerManager);
    ASSERT_NE(players, nullptr);
    world::IPlayer* gunner = players->getAutoControllerPlayer(h->autoControllerPlayer());
    ASSERT_NE(gunner, nullptr);
    ASSERT_EQ(game::asPlayerControlObject(world::findPlayerControlAncestor(gunner->getVehicle(), nullptr)), nest);
    const int id = gunner->getIndex();

    // He stands behind the nest's left, facing the way the nest faces (+z),
    // with his own view (not the free camera) so his throttle walks him.
    world::IObject* soldier = target->getVehicle();
    ASSERT_NE(soldier, nullptr);
    const math::Vec3 nestAt = nest->getAbsolutePosition();
    const math::Vec3 start(nestAt.x - 20.0f, soldier->getAbsolutePosition().y, nestAt.z - 25.0f);
    math::Mat4 facing;
    facing.setTranslation(start);
    soldier->setAbsoluteTransformation(facing);
    if (ai::IAIObject* record = aiObjectOf(soldier))
        record->updatePosition(0.0f);
    client.sendFreeCameraToggle();
    auto* own = dynamic_cast<game::Player*>(target);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(run([&] { return !own->isFreeCameraActive(); }, 5.0));
    world::IArmorComponent* armor = world::findArmorComponent(soldier);
    ASSERT_NE(armor, nullptr);
    const float full = armor->getHitPoints();
    ASSERT_GT(full, 0.0f);
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && soldier->getNetworkable());
    const int soldierId = game->getNetworkId(soldier->getNetworkable());
    ai::IAIObject* soldierRecord = aiObjectOf(soldier);
    ASSERT_NE(soldierRecord, nullptr);
    const int handle = soldierRecord->getKnowledge(1, true);
    ASSERT_NE(handle, -1);

    // Behind it, he is out of its view: the plan sweeps and the bot sees
    // nobody and aims at nobody (between two plans the bot may hold none
    // for a step).
    ASSERT_GE(h->giveTurretFirePlan(id), 0);
    ai::test::TurretFireView view;
    ASSERT_TRUE(run([&] { return h->turretFireView(id, &view) && view.state == 1; }, 10.0))
        << "the plan's state " << view.state;
    int seenEarly = -1;
    bool aimedEarly = false;
    run([&] {
        h->turretFireView(id, &view);
        if (view.inSight != -1)
            seenEarly = view.inSight;
        aimedEarly = aimedEarly || view.state == 2;
        return false;
    }, 3.0);
    EXPECT_EQ(seenEarly, -1) << "the gun saw someone while he stood behind it";
    EXPECT_FALSE(aimedEarly) << "the gun aimed while he stood behind it";

    // He walks forward until he is 15 m before the nest's front, then stands.
    game::PlayerInput& input = clientInput[&client];
    input.setValid(game::PIThrottle, true);
    input.setValue(game::PIThrottle, 1.0f);
    bool aimedAtHim = false;
    int firePlans = 0;
    double hurtOnServer = -1.0, shown = -1.0, watched = -1.0;
    float farthest = start.z;
    const double begin = core::getGameTime();
    std::ostringstream trace;
    double traced = -1.0;
    run([&] {
        const double now = core::getGameTime();
        world::IObject* in = target->isAlive() ? target->getVehicle() : nullptr;
        if (in == soldier) {
            farthest = std::max(farthest, soldier->getAbsolutePosition().z);
            if (farthest > nestAt.z + 15.0f)
                input = game::PlayerInput{};
        }
        if (h->turretFireView(id, &view)) {
            aimedAtHim = aimedAtHim || (view.state == 2 && view.target == handle);
            firePlans = view.firePlans;
        }
        if (hurtOnServer < 0.0 && (in != soldier || armor->getHitPoints() < full))
            hurtOnServer = now - begin;
        if (now - traced >= 1.0) {
            traced = now;
            int flags = 0;
            float remembered[3] = {};
            const int record = h->sensingRecord(id, handle, &flags, remembered);
            const math::Vec3 at = soldier->getAbsolutePosition();
            trace << "t " << now - begin << " he is at " << at.x << " " << at.y << " " << at.z << ", plan "
                  << view.state << " target " << view.target << " in sight " << view.inSight << ", record "
                  << record << " flags " << flags << " at " << remembered[0] << " " << remembered[1] << " "
                  << remembered[2] << "\n";
        }
        if (hurtOnServer >= 0.0 && shown < 0.0 && now - watched >= 1.0) {
            watched = now;
            const std::vector<int> heard = healthOf(game::test::readFile(m_watcherOut), soldierId);
            if (!heard.empty() && *std::min_element(heard.begin(), heard.end()) < heard.front())
                shown = now - begin;
        }
        return shown >= 0.0;
    }, 90.0);
    input = game::PlayerInput{};
    std::printf("mounted gun: he was hit at %.1f s, the watcher showed it at %.1f s, %d aim-and-fire plans\n",
                hurtOnServer, shown, firePlans);
    EXPECT_GT(farthest, nestAt.z) << "he never walked past the nest\n" << trace.str();
    EXPECT_TRUE(aimedAtHim) << "the gun's bot never aimed at him\n" << trace.str();
    EXPECT_GE(firePlans, 1) << trace.str();
    ASSERT_GE(hurtOnServer, 0.0) << "his soldier's hit points never fell\n" << trace.str();
    EXPECT_GE(shown, 0.0) << "the watcher never showed his health line drop\n" << trace.str();
}

} // namespace scanserver
