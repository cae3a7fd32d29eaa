// The sensing agents' world over the library: the viewer and targets read
// from information records, the side's grids for the cone, the noticed
// mark through the record, no ray without the game's object environment,
// and the agents a sight is shared with.

#include "AI/AIBotActionPlan/LookController.h"
#include "AI/Interface/IInformationFactory.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/LibrarySensingWorld.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/SensingAgent.h"
#include "BotFixtures.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

TEST(LibrarySensingWorldTest, ReadsRecordsAndFindsTheSidesObjectsInTheCone)
{
    // The AI's own settings: no settings of a bot fixture beside them.
    test::ScriptedWorld engine;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    auto* factory = static_cast<IInformationFactory*>(engine.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    engine.timer.gameTime = 50.0;
    auto* environment =
        new InformationEnvironment({-100.0f, -100.0f, 200.0f, 200.0f, 8, 2}, &objectInformationTable()->table());
    const std::uint32_t soldier = informationTypeBit(ITSoldier);
    test::ScriptedAIObject own, ahead, behind, friendly;
    own.place(0.0f, 0.0f, 0.0f);
    own.team = 1;
    ahead.place(0.0f, 0.0f, 20.0f);
    ahead.team = 2;
    ahead.pose = 2;
    behind.place(0.0f, 0.0f, -20.0f);
    behind.team = 2;
    friendly.place(2.0f, 0.0f, 25.0f);
    friendly.team = 1;
    const int ownHandle = factory->createDirectObjectInformation(-1, &own, soldier, 15.0f, 50.0, 0.5f);
    const int aheadHandle = factory->createDirectObjectInformation(-1, &ahead, soldier, 15.0f, 50.0, 0.5f);
    const int behindHandle = factory->createDirectObjectInformation(-1, &behind, soldier, 15.0f, 50.0, 0.5f);
    const int friendHandle = factory->createDirectObjectInformation(-1, &friendly, soldier, 15.0f, 50.0, 0.5f);
    for (int handle : {aheadHandle, behindHandle, friendHandle})
        environment->getGrid(1, true)->addObject(handle);

    struct Player {
        test::TestPlayer player;
    } f;
    Bot bot(&f.player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), nullptr, 1, nullptr, nullptr,
            false);
    bot.setVehicleHandle(ownHandle);
    // A bot made while the AI runs senses through the library's world: its
    // look controller made its agent.
    ASSERT_NE(bot.getSensingAgent(), nullptr);
    EXPECT_EQ(bot.getSensingAgent(), bot.getLookController()->getSensingAgent());
    LibrarySensingWorld world;
    EXPECT_EQ(world.getGameTime(), 50.0);
    SensingViewer viewer;
    // Without a camera (no forward row): the record's position and axis.
    for (float& value : f.player.camera.m)
        value = 0.0f;
    ASSERT_TRUE(world.getViewer(bot, viewer));
    EXPECT_FLOAT_EQ(viewer.eye.y, LibrarySensingWorld::kEyeHeight);
    // On a server a player has no camera and the game answers the identity
    // (a view from the world origin along +z): a soldier looks from its
    // eyes along its seat's view, a vehicle from its seat's view.
    math::Mat4 east;
    east.setRow(0, math::Vec3(0.0f, 0.0f, -1.0f));
    east.setRow(2, math::Vec3(1.0f, 0.0f, 0.0f));
    east.setTranslation(math::Vec3(0.3f, 1.2f, 0.0f));
    test::ScriptedControlInfo soldierSeat;
    soldierSeat.view = east;
    own.controlInfo = &soldierSeat;
    ASSERT_TRUE(factory->createComponent(ownHandle, PITControlInfo, true));
    f.player.camera = math::Mat4::identity();
    own.place(4.0f, 0.0f, 0.0f);
    ASSERT_TRUE(world.getViewer(bot, viewer));
    EXPECT_FLOAT_EQ(viewer.eye.x, 4.0f);
    EXPECT_FLOAT_EQ(viewer.eye.y, LibrarySensingWorld::kEyeHeight);
    EXPECT_FLOAT_EQ(viewer.viewDirection.x, 1.0f);
    EXPECT_FLOAT_EQ(viewer.viewDirection.z, 0.0f);
    test::ScriptedAIObject carrier;
    carrier.place(-5.0f, 0.0f, 0.0f);
    carrier.team = 1;
    test::ScriptedControlInfo turret;
    turret.view = east;
    turret.view.setTranslation(math::Vec3(-5.0f, 2.5f, 1.0f));
    carrier.controlInfo = &turret;
    const int carrierHandle = factory->createDirectObjectInformation(-1, &carrier, 0, 15.0f, 50.0, 0.5f);
    ASSERT_TRUE(factory->createComponent(carrierHandle, PITControlInfo, true));
    bot.setVehicleHandle(carrierHandle);
    ASSERT_TRUE(world.getViewer(bot, viewer));
    EXPECT_FLOAT_EQ(viewer.eye.y, 2.5f);
    EXPECT_FLOAT_EQ(viewer.eye.z, 1.0f);
    EXPECT_FLOAT_EQ(viewer.viewDirection.x, 1.0f);
    bot.setVehicleHandle(ownHandle);
    own.place(0.0f, 0.0f, 0.0f);
    // With one: its position and forward row.
    f.player.camera = math::Mat4();
    f.player.camera.setTranslation(math::Vec3(0.0f, 1.7f, 0.0f));
    ASSERT_TRUE(world.getViewer(bot, viewer));
    EXPECT_EQ(viewer.vehicleHandle, ownHandle);
    EXPECT_TRUE(viewer.infantry);
    EXPECT_FLOAT_EQ(viewer.eye.y, 1.7f);
    EXPECT_FLOAT_EQ(viewer.viewDirection.z, 1.0f);
    EXPECT_FLOAT_EQ(viewer.viewDistance, 100.0f);
    SensingTarget target;
    ASSERT_TRUE(world.getTarget(aheadHandle, 1, target));
    EXPECT_EQ(target.side, 2);
    EXPECT_TRUE(target.infantry);
    EXPECT_EQ(target.stance, 2);
    EXPECT_FLOAT_EQ(target.position.z, 20.0f);
    EXPECT_FALSE(world.getTarget(-1, 1, target));
    EXPECT_FLOAT_EQ(world.samplePoint(aheadHandle, 1, 0).y, 1.5f);

    SensingCone cone;
    cone.apex = viewer.eye;
    cone.direction = math::Vec3(0.0f, 0.0f, 1.0f);
    cone.setFov(1.3f);
    cone.farDistance = 60.0f;
    TargetFilter filter;
    filter.side = 1;
    filter.position = viewer.position;
    filter.rangeSquared = 3600.0f;
    std::vector<int> found;
    world.findInCone(cone, filter, found);
    EXPECT_EQ(found, std::vector<int>{aheadHandle});

    // Without the game's object environment no ray is clear.
    bool direct = false;
    EXPECT_FALSE(world.isRayClear(viewer.eye, target.position, {aheadHandle, ownHandle}, 0.8f, direct));
    EXPECT_GE(world.random(), 0.0f);
    EXPECT_LT(world.random(), 1.0f);
    ai.shutdown();
}

// The side's record of an enemy keeps where it was made until a bot of the
// side sees him; from then on it follows him while any bot of the side
// keeps him in sight, and keeps the place he was last seen at once the
// last one lets him go. A sighting told by another bot does not count.
TEST(LibrarySensingWorldTest, TheSidesRecordOfAnEnemyFollowsHimWhileABotOfTheSideSeesHim)
{
    test::ScriptedWorld engine;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    auto* factory = static_cast<IInformationFactory*>(engine.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    engine.timer.gameTime = 50.0;
    const std::uint32_t soldier = informationTypeBit(ITSoldier);
    test::ScriptedAIObject own, enemy;
    own.team = 1;
    enemy.team = 2;
    enemy.place(0.0f, 0.0f, 20.0f);
    const int ownHandle = factory->createDirectObjectInformation(-1, &own, soldier, 15.0f, 50.0, 0.5f);
    const int handle = factory->createPerceivedObjectInformation(-1, &enemy, soldier, 50.0, 10.0f, 15.0f, 0.5f, 1);
    ObjectInformation* record = objectInformationOf(handle);
    ASSERT_NE(record, nullptr);

    struct Player {
        test::TestPlayer player;
    } first, second;
    Bot a(&first.player, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), nullptr, 1, nullptr, nullptr,
          false);
    Bot b(&second.player, 1, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), nullptr, 1, nullptr,
          nullptr, false);
    for (Bot* bot : {&a, &b}) {
        bot->setTeam(1);
        bot->setVehicleHandle(ownHandle);
        ASSERT_NE(bot->getSensingAgent(), nullptr);
    }
    const auto z = [&] { return record->getPosition().z; };

    // Not seen yet: where the record was made.
    enemy.place(0.0f, 0.0f, 30.0f);
    EXPECT_FALSE(record->isLive());
    EXPECT_FLOAT_EQ(z(), 20.0f);
    // A told sighting changes nothing.
    a.getSensingAgent()->insertTarget(handle, enemy.getPosition(), 0, false, true);
    EXPECT_FALSE(record->isLive());
    EXPECT_FLOAT_EQ(z(), 20.0f);
    a.getSensingAgent()->forgetTarget(handle);

    // Both bots see him: the record follows him.
    a.getSensingAgent()->insertTarget(handle, enemy.getPosition(), 0, true, true);
    b.getSensingAgent()->insertTarget(handle, enemy.getPosition(), 0, true, true);
    EXPECT_TRUE(record->isLive());
    EXPECT_FLOAT_EQ(z(), 30.0f);
    enemy.place(0.0f, 0.0f, 40.0f);
    EXPECT_FLOAT_EQ(z(), 40.0f);
    // One lets him go, the other still sees him.
    a.getSensingAgent()->forgetTarget(handle);
    enemy.place(0.0f, 0.0f, 45.0f);
    EXPECT_TRUE(record->isLive());
    EXPECT_FLOAT_EQ(z(), 45.0f);
    // The last lets him go: the place he was last seen at stays.
    b.getSensingAgent()->forgetTarget(handle);
    enemy.place(0.0f, 0.0f, 60.0f);
    EXPECT_FALSE(record->isLive());
    EXPECT_FLOAT_EQ(z(), 45.0f);
    ai.shutdown();
}

// A sight is shared with the bots of the vehicle's controlling player and
// of its other occupants: their agents, each once, never the scanning
// bot's own, and none for an occupant whose bot has no agent.
TEST(LibrarySensingWorldTest, SharesSightingsWithTheBotsOfTheVehiclesOccupants)
{
    test::ScriptedWorld engine;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    auto* factory = static_cast<IInformationFactory*>(engine.named("IInformationFactory"));
    ASSERT_NE(factory, nullptr);
    const std::uint32_t soldier = informationTypeBit(ITSoldier);
    test::ScriptedAIObject vehicle, driver, gunner, passenger, rider;
    vehicle.occupant = 3;
    driver.occupant = 3;
    gunner.occupant = 4;
    passenger.occupant = 5;
    rider.occupant = 6;
    vehicle.parts = {&driver, &gunner, &passenger, &rider};
    for (test::ScriptedAIObject* o : {&vehicle, &driver, &gunner, &passenger, &rider})
        o->handles[1] = factory->createDirectObjectInformation(-1, o, soldier, 15.0f, 0.0, 0.5f);

    AIMain* main = new AIMain();
    BotManager& bots = main->getBotManager();
    LibrarySensingWorld world;
    for (int player : {3, 4, 5})
        ASSERT_TRUE(bots.activateAutoController(player, 1, nullptr));
    // A bot made while no sensing world is installed gets no agent.
    SensingWorld* installed = librarySensingWorld();
    setLibrarySensingWorld(nullptr);
    ASSERT_TRUE(bots.activateAutoController(6, 1, nullptr));
    setLibrarySensingWorld(installed);
    EXPECT_EQ(bots.getBotByPlayerId(6)->getSensingAgent(), nullptr);
    for (int player : {3, 4, 5})
        bots.getBotByPlayerId(player)->getLookController()->createSensingAgent(world);
    Bot& scanner = *bots.getBotByPlayerId(4);
    scanner.setTeam(1);
    scanner.setVehicleHandle(vehicle.handles[1]);

    std::vector<SensingAgent*> agents;
    world.getSharingAgents(scanner, agents);
    EXPECT_EQ(agents, (std::vector<SensingAgent*>{bots.getBotByPlayerId(3)->getSensingAgent(),
                                                  bots.getBotByPlayerId(5)->getSensingAgent()}));
    // A bot on foot (its soldier carries nobody) shares with no one.
    agents.clear();
    scanner.setVehicleHandle(gunner.handles[1]);
    world.getSharingAgents(scanner, agents);
    EXPECT_TRUE(agents.empty());
    ai.shutdown();
}

} // namespace
} // namespace ai
