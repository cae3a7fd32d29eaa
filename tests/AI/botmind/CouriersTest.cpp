// The couriers: the player courier's answers, the event courier's rows that
// reach the bot manager and AIMain, and the collision handler's shot alert.

#include "BotManagerFixtures.h"

#include "AI/Interface/IInformationFactory.h"
#include "AI/Main/AI.h"
#include "AI/Main/AICollisionHandler.h"
#include "AI/Main/AIEventCourier.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIPlayerCourier.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/LibraryBotWorld.h"
#include "Core/ClassManager.h"

#include <gtest/gtest.h>

namespace ai::test {
namespace {

// Checks that reports keyed by player id, side or game object reach the right bot through the
// couriers and the collision handler, and that reports naming nothing are dropped. The couriers
// are created without any link to a manager, so they work through whichever BotManager or AIMain
// exists when a call is made. Effects are read back from the bot's own state, from AIMain's
// counts, or from the text calls recorded by the scripted peers. Each test therefore sets up its
// level or world first, then the manager, then sends the report and looks at the record.
TEST(PlayerCourier, APlayerWithoutABotAnswersMinusOneAndNull)
{
    BotLevel level;
    AIPlayerCourier courier;
    // Without a bot manager, then with one but no bot for the id.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 holds a null pointer and pass 1 a manager with no bots. The manager dies at the
        // end of its pass, so it is gone before the one below is created.
        std::unique_ptr<BotManager> manager = pass ? std::make_unique<BotManager>() : nullptr;
        // The list mixes negative, small and very large ids: an id used as an index without a
        // range check would read outside its table.
        for (int id : {-1, 0, 7, 511, 600, 4096, 1 << 30}) {
            EXPECT_EQ(courier.getInteractionValue(id), -1) << id;
            EXPECT_EQ(courier.getReportedTargetObject(id), nullptr) << id;
            EXPECT_EQ(courier.getInteractionTargetObjectC(id), nullptr) << id;
            EXPECT_EQ(courier.getInteractionTargetObjectD(id), nullptr) << id;
        }
    }
    BotManager manager;
    level.addPlayer(3, 1);
    ASSERT_TRUE(manager.activateBot(3, 1, nullptr, nullptr));
    // The bot is fetched by its index 0 but the courier is asked for player id 3, so the value
    // comes back only if the id is mapped to the bot.
    manager.getBot(0)->setInteractionValue(42);
    EXPECT_EQ(courier.getInteractionValue(3), 42);
}

TEST(EventCourier, EventsOfBotsReachTheBotManagerAndAIMain)
{
    BotLevel level;
    AIEventCourier courier;
    // Without AIMain nothing happens.
    courier.onPlayerJoined(false);
    courier.onPlayerLeft(3);
    courier.onFillUpBots();
    // The same courier delivers from here on, so it must look for AIMain on each call and not once
    // at its own creation.
    AIMain main;
    main.init();
    level.addPlayer(3, 1);
    // Player 4 never gets a bot and so stands for the human who leaves further down.
    level.addPlayer(4, 1);
    ASSERT_TRUE(main.addBot(3, 1, nullptr, nullptr));
    Bot& bot = *main.getBotManager().getBot(0);

    courier.onBotFlagged(3);
    EXPECT_TRUE(bot.getInteractionFlagA());
    // The removal leaves the bot waiting for a spawn and the spawn report ends the wait, so these
    // two calls must keep their order.
    courier.onPlayerRemoved(3, 1);
    EXPECT_TRUE(bot.isSpawnPending());
    courier.onPlayerSpawned(3);
    EXPECT_FALSE(bot.isSpawnPending());
    courier.onBotRadioRequest(3, 9);
    EXPECT_EQ(level.peers.count("message 9 0"), 1);

    // Humans joining and leaving move the count; a bot's player leaving
    // deactivates the bot and counts no human.
    courier.onPlayerJoined(false);
    // The argument separates the two counts: false raised the human count to 1, true raises the
    // bot joins to 1.
    courier.onPlayerJoined(true);
    EXPECT_EQ(main.getHumanCount(), 1);
    EXPECT_EQ(main.getBotJoinCount(), 1);
    courier.onPlayerLeft(3);
    EXPECT_FALSE(bot.isEnabled());
    EXPECT_EQ(main.getBotManager().getDeactivatedBotCount(), 1);
    EXPECT_EQ(main.getHumanCount(), 1);
    // No bot belongs to player 4, so this leave takes the human count from 1 to 0, where player
    // 3's leave left it alone.
    courier.onPlayerLeft(4);
    EXPECT_EQ(main.getHumanCount(), 0);

    // Ids and sides from the game that name nothing do nothing.
    for (int id : {-7, 5, 600, 4096, 1 << 30}) {
        courier.onPlayerSpawned(id);
        courier.onPlayerRemoved(id, 0);
        courier.onPlayerKilled(id, nullptr, nullptr);
        courier.onPlayerDown(id, nullptr);
        courier.onBotFlagged(id);
        courier.onPlayerEnteredObject(id, nullptr);
        // Here and in onSideStrategyOn the value moves to the second argument, and for
        // onBalanceSide it is the sole one, so bad sides are covered as well as bad player ids.
        courier.onPlayerChangedSide(2, id);
        courier.onStrategicEventA(id, 0, math::Vec3());
        courier.onSideStrategyOn(0, id);
        courier.onBalanceSide(id);
    }
    // The bot deactivated above still counts, as it keeps its place, and none of the bad ids has
    // added another.
    EXPECT_EQ(main.getBotManager().getBotCount(), 1);
}

TEST(EventCourier, TheLevelResetValidatesAIMain)
{
    BotLevel level;
    AIEventCourier courier;
    AIMain main;
    main.init();
    courier.onLevelReset();
    // The record covers init as well as the reset, so a count of 1 means each command was sent
    // once in all.
    EXPECT_EQ(level.peers.count("clear-events"), 1);
    EXPECT_EQ(level.peers.count("reset-mines"), 1);
}

TEST(CollisionHandler, AShotOfTheOtherSidePassingWithinTenUnitsAlertsTheBot)
{
    // The distances 9 and 11 lie on either side of the limit of 10. Side 1 is the bot's own, so
    // its shot at 9 raises no alert, and 0 is a shot straight through the bot.
    const struct {
        float distance;
        int shooterSide;
        bool alerted;
    } cases[] = {{9.0f, 2, true}, {11.0f, 2, false}, {9.0f, 1, false}, {0.0f, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " side " + std::to_string(c.shooterSide));
        // A fresh level for each case starts with an empty record; otherwise the alert of the
        // first case would be counted again in the second.
        BotLevel level;
        BotManager manager;
        AICollisionHandler handler;
        level.addPlayer(1, 1, 0.0f, 0.0f);
        ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
        ScriptedAIObject shooter;
        shooter.team = c.shooterSide;
        // Slot 1 holds the handle under which side 1, the bot's side, knows the shooter, which is
        // why the alert carries 555.
        shooter.handles[1] = 555;
        // The shot runs from x -100 to 100 at z = distance, so its nearest point to the bot at the
        // origin is exactly that distance away.
        shooter.place(-100.0f, 0.0f, c.distance);
        // The shot flies parallel to the x axis past the bot.
        handler.onProjectilePassed(&shooter, math::Vec3(100.0f, 0.0f, c.distance));
        EXPECT_EQ(level.peers.count("threat 0 555"), c.alerted ? 1 : 0);
    }
}

TEST(CollisionHandler, ReportsForPlayersWithoutBotsOrWithBadValuesDoNothing)
{
    BotLevel level;
    BotManager manager;
    AICollisionHandler handler;
    level.addPlayer(1, 1);
    ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AIContactRecord contact;
    contact.playerId = 77;
    contact.pending = true;
    EXPECT_EQ(handler.onContact(contact), 0.0f);
    handler.onBotHit(nullptr, 99, 1.0f, math::Vec3(), nullptr);
    // Player 1 does have a bot, so this report is not dropped for its id: the values that are not
    // numbers must stop it.
    handler.onBotHit(nullptr, 1, nan, math::Vec3(nan, 0.0f, 0.0f), nullptr);
    handler.onBotTouched(1, nan, 1e30f, nullptr, 0.0f);
    handler.onProjectilePassed(nullptr, math::Vec3(nan, nan, nan));
    EXPECT_FALSE(handler.onPlayerHitObject(4000, 0, math::Vec3(), AIHitRecord(), nullptr));
    // Most of these calls return nothing, so the empty record is what shows that they had no
    // effect.
    EXPECT_TRUE(level.peers.calls.empty());
    EXPECT_FLOAT_EQ(distanceToSegment(math::Vec3(0, 0, 3), math::Vec3(-1, 0, 0), math::Vec3(1, 0, 0)), 3.0f);
    // Start and end coincide, so projecting onto the segment would divide by a squared length of
    // 0; the answer must be the distance to that one point, 5.
    EXPECT_FLOAT_EQ(distanceToSegment(math::Vec3(5, 0, 0), math::Vec3(0, 0, 0), math::Vec3(0, 0, 0)), 5.0f);
}

TEST(EventCourier, SpottedEnemiesAreNotedUnderTheirKeyAndTheReportingSidesOwnVehiclesIgnored)
{
    ScriptedWorld world;
    ScriptedPlayerFactory factory;
    world.classes().registerSimpleSingleton("IAIPlayerFactory", static_cast<IAIPlayerFactory*>(&factory));
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    LibraryBotWorld records;
    setBotWorld(&records);
    ScriptedPeers peers;
    auto* informationFactory = static_cast<IInformationFactory*>(world.named("IInformationFactory"));
    ASSERT_NE(informationFactory, nullptr);
    // Player 5 of side 2 and player 6 of side 1, each in a vehicle that side
    // 1 has a record of.
    ScriptedAIObject vehicles[2];
    TestPlayer players[2];
    const int ids[2] = {5, 6};
    for (int i = 0; i < 2; ++i) {
        // With i = 0 this is side 2 and player 5, with i = 1 side 1 and player 6; the vehicle has
        // the side of its occupant.
        vehicles[i].team = 2 - i;
        vehicles[i].occupant = ids[i];
        // The new record's handle goes into slot 1, the one for side 1, which is the side that
        // reports below.
        vehicles[i].handles[1] =
            informationFactory->createDirectObjectInformation(-1, &vehicles[i], 0x1u, 15.0f, 0.0, 1.0f);
        players[i].index = ids[i];
        players[i].team = 2 - i;
        players[i].vehicle = &vehicles[i];
        factory.registerAIPlayer(&players[i]);
    }
    IAIEventCourier* courier = static_cast<IAIEventCourier*>(world.named("IAIEventCourier"));
    ASSERT_NE(courier, nullptr);
    courier->onEnemiesSpotted({1, 3, {6, 5}});
    // Side 1 and kind 3 give the key 103. Player 6 comes first in the list but sits in a vehicle
    // of side 1, so it is skipped and the list goes on to player 5.
    EXPECT_EQ(peers.calls, std::vector<std::string>{"spotted 103 5"});
    // A player without a vehicle ends the list; sides and kinds that make
    // no key do nothing.
    peers.calls.clear();
    // Player 6 now has no vehicle, so the same list stops at its first entry and player 5 is no
    // longer reached.
    players[1].vehicle = nullptr;
    courier->onEnemiesSpotted({1, 3, {6, 5}});
    courier->onEnemiesSpotted({3, 3, {5}});
    // This kind is the largest 32-bit int, so adding a side's share to it would overflow; it has
    // to be refused before a key is computed.
    courier->onEnemiesSpotted({1, 2147483647, {5}});
    courier->onEnemiesSpotted({1, 0, {-1, 5, 100000}});
    EXPECT_TRUE(peers.calls.empty());
    // The bot world is a global pointer to the local records, so it is cleared before they are
    // destroyed; a later test would otherwise follow a dangling pointer.
    setBotWorld(nullptr);
}

} // namespace
} // namespace ai::test
