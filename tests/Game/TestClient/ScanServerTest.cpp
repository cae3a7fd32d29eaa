// A turret that only scans, on the whole server in process with the hooks
// library: the sample mounted gun placed on the co-op layout gets its own
// auto-controller bot; flagged to only scan, the bot's look controller
// sweeps the gun's view with a ScanForEnemies statement and writes the
// gun's look inputs from it.

#include "tests/AI/Support/BotDriver.h"

#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Scene/Object/WorldServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace scanserver {

constexpr float kPi = 3.14159265f;
// The statement type number of ScanForEnemies.
constexpr int kScanForEnemies = 40;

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
};

// The mount turns all round (no yaw limits in the gun's AI template), so the
// sweep goes round the full circle in world space: flagged to scan only,
// the gun's bot takes a ScanForEnemies statement in its own update on the
// server and keeps it; the sweep goes one way round more than a full turn,
// and the look input the bot writes for the gun swings both ways as the
// sweep passes round the gun's view. Nobody of the other team is about (the
// player that starts the controllers is on the gun's team), so nothing
// draws the bot from its sweep. (That the game turns the mount under these
// inputs is not shown here: the sample mount stays put under its
// auto-controller player's look input.)
TEST_F(ScanServerTest, AMountedGunsBotThatOnlyScansSweepsRoundItsView)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    placeNest();
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxAutoControllers(1));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");

    // Someone has to spawn before the server starts the controllers.
    testclient::TestClient& client = join("Watcher", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(run([&] { return h->autoControllerPlayer() != -1; }, 5.0));
    auto* players = dynamic_cast<game::PlayerManager*>(world::g_playerManager);
    ASSERT_NE(players, nullptr);
    world::IPlayer* gunner = players->getAutoControllerPlayer(h->autoControllerPlayer());
    ASSERT_NE(gunner, nullptr);
    game::PlayerControlObject* gun =
        game::asPlayerControlObject(world::findPlayerControlAncestor(gunner->getVehicle(), nullptr));
    ASSERT_NE(gun, nullptr);
    gun->setTeam(player->getTeam());
    const int id = gunner->getIndex();

    ASSERT_TRUE(h->botScanOnly(id, true));
    float sweep = 0.0f;
    int direction = 0;
    ASSERT_TRUE(run([&] { return h->botLookStatement(id, &sweep, &direction) == kScanForEnemies; }, 5.0))
        << "look statement " << h->botLookStatement(id, nullptr, nullptr);

    // The sweep, unwrapped, over up to 60 s of game time: the sample gun's
    // (0.05 rad per 1/30 s) goes round in about 4 s; the rest is room for a
    // loaded machine.
    float last = sweep, turned = 0.0f;
    bool lost = false, left = false, right = false;
    ai::test::BotDriverView view;
    const bool round = run([&] {
        if (h->botLookStatement(id, &sweep, &direction) != kScanForEnemies) {
            lost = true;
            return true;
        }
        float step = sweep - last;
        if (step > kPi)
            step -= 2.0f * kPi;
        else if (step < -kPi)
            step += 2.0f * kPi;
        last = sweep;
        turned += step;
        if (h->driverView(id, &view) && view.inputs) {
            const float yaw = static_cast<game::PlayerInput*>(view.inputs)->values[game::PIYaw];
            left = left || yaw < -0.1f;
            right = right || yaw > 0.1f;
        }
        return turned > 2.0f * kPi + 0.5f && left && right;
    }, 60.0);
    EXPECT_FALSE(lost) << "the bot's look statement changed from its sweep";
    EXPECT_TRUE(round) << "the sweep turned " << turned << " rad; look input left " << left << ", right " << right;
    EXPECT_EQ(direction, 1) << "an unlimited sweep keeps its first direction";
}

} // namespace scanserver
