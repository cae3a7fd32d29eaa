// A turret that only scans, on the whole server in process with the hooks
// library: the sample mounted gun placed on the co-op layout gets its own
// auto-controller bot; flagged to only scan, the bot's look controller
// sweeps the gun's view with a ScanForEnemies statement and writes the
// gun's look inputs from it, and the game turns the gun's mount under them.
// A watching test client program over UDP sees its copy of the mount turn.

#include "tests/AI/Support/BotDriver.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Scene/Object/WorldServices.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// An angle brought into (-pi, pi].
float wrapped(float a)
{
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a <= -kPi)
        a += 2.0f * kPi;
    return a;
}

// The horizontal heading of an object's forward axis, in radians (0 along
// +z, growing towards +x, as the sweep's angle).
float headingOf(world::IObject* object)
{
    const math::Vec3 forward = object->getAbsoluteTransformation().getRow(2);
    return std::atan2(forward.x, forward.z);
}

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

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;
};

// The mount turns all round (no yaw limits in the gun's AI template), so the
// sweep goes round the full circle in world space: flagged to scan only,
// the gun's bot takes a ScanForEnemies statement in its own update on the
// server and keeps it; the sweep goes one way round more than a full turn,
// and the game turns the mount after it under the look input the bot
// writes (the auto controller's player sits in the nest, whose updates the
// world's step leaves to its player's step): the gun's heading goes round
// the same way and, once it has caught up, keeps close behind the sweep.
// Nobody of the other team is about (the player that starts the controllers
// is on the gun's team), so nothing draws the bot from its sweep.
TEST_F(ScanServerTest, AMountedGunsBotThatOnlyScansTurnsTheMountRoundWithItsSweep)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    placeNest();
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxAutoControllers(1));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);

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

    // The sweep and the gun's heading, unwrapped, over up to 60 s of game
    // time: the sample gun's sweep (0.05 rad per 1/30 s) goes round in
    // about 4 s, the mount turning at up to 90 degrees a second behind it;
    // the rest is room for a loaded machine. The gap is measured once the
    // gun has had 2 s to catch up.
    const double start = core::getGameTime();
    float lastSweep = sweep, swept = 0.0f;
    float lastHeading = headingOf(mount), headed = 0.0f;
    float widestGap = 0.0f;
    bool lost = false;
    const bool round = run([&] {
        if (h->botLookStatement(id, &sweep, &direction) != kScanForEnemies) {
            lost = true;
            return true;
        }
        swept += wrapped(sweep - lastSweep);
        lastSweep = sweep;
        const float heading = headingOf(mount);
        headed += wrapped(heading - lastHeading);
        lastHeading = heading;
        if (core::getGameTime() - start > 2.0)
            widestGap = std::max(widestGap, std::fabs(wrapped(heading - sweep)));
        return swept > 2.0f * kPi + 0.5f && headed > 2.0f * kPi;
    }, 60.0);
    EXPECT_FALSE(lost) << "the bot's look statement changed from its sweep";
    EXPECT_TRUE(round) << "the sweep turned " << swept << " rad, the gun " << headed << " rad";
    EXPECT_EQ(direction, 1) << "an unlimited sweep keeps its first direction";
    EXPECT_LT(widestGap, 0.6f) << "the gun fell that far behind the sweep";

    // The watcher's copy of the mount turned round the same way: its yaw,
    // unwrapped from line to line, went more than half round. (The mount's
    // state travels with the nest's.)
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && gun->getNetworkable());
    const int nestId = game->getNetworkId(gun->getNetworkable());
    std::vector<float> yaws;
    float copyTurned = 0.0f;
    run([&] {
        yaws = bundleYawsOf(game::test::readFile(m_watcherOut), nestId);
        copyTurned = 0.0f;
        for (std::size_t i = 1; i < yaws.size(); ++i) {
            float step = yaws[i] - yaws[i - 1];
            step = step > 180.0f ? step - 360.0f : step < -180.0f ? step + 360.0f : step;
            copyTurned += step;
        }
        return std::fabs(copyTurned) > 180.0f;
    }, 10.0);
    ASSERT_FALSE(yaws.empty()) << "the watching client showed no turning part of the nest " << nestId;
    EXPECT_GT(std::fabs(copyTurned), 180.0f) << "the copy turned " << copyTurned << " degrees in " << yaws.size()
                                            << " lines";
}

} // namespace scanserver
