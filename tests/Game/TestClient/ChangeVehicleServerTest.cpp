// Getting into a free vehicle on the whole server in process with the hooks
// library: a soldier bot spawned on the co-op layout binds the infantry
// kind's behaviours from the mod's AI scripts, the hooks' stepper runs its
// decisions and plans over the layout's navigation data, and the real game
// carries out what it does: near the layout's free carrier the bot chooses
// to change into it, walks up to it and enters; a watching client over UDP
// hears it enter.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "AppTestSupport.h"

#include "Game/GameLogic/IDamageModel.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace changevehicleserver {

using ai::test::BotDecisionView;
using ai::test::flatDistance;

class ChangeVehicleServerTest : public ai::test::BotDriverTest {
protected:
    ChangeVehicleServerTest() : BotDriverTest("qv_change_vehicle") {}

    // The layout with its navigation data; false when either fails.
    bool start()
    {
        const ai::test::BotmindTestHooks* h = hooks();
        return startCoopLayout(6) && h && h->startPathFinding() >= 1;
    }

    // Server steps with the stepped bots' update, decision and path finding
    // each step, until done() holds or the seconds pass.
    template <class Done>
    bool stepUntil(Done done, double seconds)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        return run([&] {
            h->stepBots();
            h->updatePathFinding(1.0 / 30.0 * 0.2);
            return done();
        }, seconds);
    }

    // What the bot is doing, for a failure's message: the pattern of its
    // plan and the urgency of each bound behaviour.
    static std::string decisionOf(int playerId)
    {
        BotDecisionView view;
        if (!hooks()->botDecisionView(playerId, &view))
            return "no bot";
        std::ostringstream text;
        text << "plan " << view.pattern << ",";
        for (int k = 0; k < view.slots; ++k)
            if (view.slot[k].bound)
                text << " " << view.slot[k].behaviour << "=" << view.slot[k].urgency;
        return text.str();
    }

    static std::string patternOf(int playerId)
    {
        BotDecisionView view;
        return hooks()->botDecisionView(playerId, &view) ? view.pattern : "";
    }

    // Places the object at the spot, facing as it did.
    static void place(world::IObject* object, const math::Vec3& at)
    {
        math::Mat4 m = object->getAbsoluteTransformation();
        m.setTranslation(at);
        object->setAbsoluteTransformation(m);
    }
};

// A soldier bot of the kit the game gives, 8 m from one of the layout's
// two free carriers, on his own (no squad, no order); the other carrier is
// left at a fifth of its hit points, below what a bot gets into. The sound
// carrier is worth more to him than his feet, so he chooses to change into
// it, walks up to it and its entry lets him in; the client of a watching
// player hears him enter the seat the server put him in.
TEST_F(ChangeVehicleServerTest, ASoldierBotWalksToTheFreeCarrierAndGetsIn)
{
    ASSERT_TRUE(start());
    // The watcher joins first (the first player to join restarts the round,
    // which would respawn a bot spawned before) and takes no team: nobody
    // in sight of the bot to draw his fire, the carrier's seats all free.
    testclient::TestClient& watcher = join("Watcher");
    ASSERT_TRUE(run([&] { return watcher.getLocalPlayerIndex() >= 0; }, 30.0));
    std::string why;
    int team = 0;
    const int soldierBot = spawnAddedBot(-1, team, why);
    if (soldierBot < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(soldierBot, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(soldierBot);
    ASSERT_NE(player, nullptr);
    world::IObject* soldier = player->getDefaultVehicle();
    world::IObject* carrier = findVehicle("sample_carrier", soldier->getAbsolutePosition());
    ASSERT_NE(carrier, nullptr);
    place(soldier, carrier->getAbsolutePosition() + math::Vec3(8.0f, 0.0f, 0.0f));
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        world::IObject* other = entry.second;
        if (other && other != carrier && !other->getParent() && other->getTemplate() &&
            other->getTemplate()->getName() == "sample_carrier")
            if (world::IArmorComponent* armor = game::findArmor(other))
                armor->setHitPoints(0.2f * armor->getMaxHitPoints());
    }

    // The level's plane and helicopter stand within the 75 m the bot looks
    // round (the helicopter some 70 m off): their speed, and the
    // helicopter's gun, make either worth more to him than the carrier, and
    // at their distance the change is damped below standing idle, so he
    // would choose neither. This case is about the carrier: both are taken
    // away.
    std::vector<world::IObject*> aircraft;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (entry.second && !entry.second->getParent() && entry.second->getTemplate() &&
            (entry.second->getTemplate()->getName() == "sample_plane" ||
             entry.second->getTemplate()->getName() == "sample_helicopter"))
            aircraft.push_back(entry.second);
    ASSERT_EQ(aircraft.size(), 2u) << "the layout places a plane and a helicopter";
    for (world::IObject* craft : aircraft)
        world::g_objectManager->deleteObject(craft);
    run([] { return false; }, 0.5);

    const int ids[] = {soldierBot};
    hooks()->chooseSteppedBots(ids, 1);
    EXPECT_TRUE(stepUntil([&] { return patternOf(soldierBot) == "Change"; }, 10.0)) << decisionOf(soldierBot);
    // A walk of 8 m takes some 3 s of game time; the limit leaves room for
    // a loaded machine's slow steps and a path round the carrier's body.
    const bool entered = stepUntil(
        [&] {
            world::IObject* in = player->getVehicle();
            return in && in != soldier && world::getRoot(in) == carrier;
        },
        60.0);
    ASSERT_TRUE(entered) << "the soldier stands "
                         << flatDistance(soldier->getAbsolutePosition(), carrier->getAbsolutePosition())
                         << " m from the carrier, " << decisionOf(soldierBot);
    hooks()->chooseSteppedBots(nullptr, 0);

    world::IWorldGame* game = world::getWorldGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(player->getVehicle()->getNetworkable(), nullptr);
    const std::string heard = "player " + std::to_string(soldierBot) + " entered " +
                              std::to_string(game->getNetworkId(player->getVehicle()->getNetworkable()));
    EXPECT_TRUE(run([&] { return !linesStartingWith(watcher, heard).empty(); }, 10.0)) << "no line " << heard;
}

} // namespace changevehicleserver
