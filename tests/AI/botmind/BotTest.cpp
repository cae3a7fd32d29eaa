// The bot's data and life: its values after construction and after a
// respawn, weights, auto controllers, the small rules of its accessors,
// contacts and destruction.

#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

using test::BotWorldFixture;
using test::ScriptedStatement;

// Weight tables start disabled, and a disabled bot takes none, neither from the constructor nor
// later through setWeightTable.
TEST(BotTest, AFreshBotNeedsAPlanAndRefusesWeightTables)
{
    BotWorldFixture f;
    auto table = std::make_unique<BehaviourWeightTable>();
    // One entry for each behaviour, so the table is not refused for being empty.
    table->weights.assign(behaviourCount(), 2.0f);
    Bot bot(&f.player, 3, nullptr, 1.0f, 1, std::move(table), nullptr, nullptr, 2, f.selector.get(), f.slots.data(),
            false);
    EXPECT_TRUE(bot.needsNewPlan());
    EXPECT_FALSE(bot.isPlanRunning());
    EXPECT_FALSE(bot.isWeightTableEnabled());
    EXPECT_FALSE(bot.isWeightTableInstalled());
    EXPECT_EQ(bot.getBotIndex(), 3);
    EXPECT_EQ(bot.getTeam(), 2);
    EXPECT_EQ(bot.getVehicleHandle(), -1);
    EXPECT_EQ(bot.getRequestedStance(), BSStand);
    // These three stamps start at -9999.0, but the on-target time starts at the lowest double.
    // Code that tests for an unset stamp must use the value that belongs to it.
    EXPECT_EQ(bot.getFireTimeB(), -9999.0);
    EXPECT_EQ(bot.getSplashRefusedTime(), -9999.0);
    EXPECT_EQ(bot.getLastStanceToggle(), -9999.0);
    EXPECT_EQ(bot.getOnTargetTime(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(bot.getUrgencyState()->currentBehaviour, -1);
    EXPECT_EQ(bot.getCodeA(), -1);
    EXPECT_EQ(bot.getInteractionValue(), -1);
    EXPECT_TRUE(bot.getFlagD());
    EXPECT_TRUE(bot.getSquadFlagB());
    EXPECT_FALSE(bot.isDelayedSwitchArmed());
    EXPECT_EQ(bot.getRadioRequest(), -1);
    EXPECT_EQ(bot.getName(), "Bot");
    // The player index is a separate number from the bot index 3 given to the constructor.
    EXPECT_EQ(bot.getPlayerIndex(), 7);
    EXPECT_FALSE(bot.setWeightTable(std::make_unique<BehaviourWeightTable>()));
}

// A behaviour's weight is a product of its entries at the same index in each row, so a single 0
// anywhere silences it.
TEST(BotTest, WeightsMultiplyVehicleModsGlobalModifiersAndTheBotsOwn)
{
    BotWorldFixture f(3);
    f.addBehaviour(0, 0, 1.0f);
    f.settings.setVehicleMods(f.kind, std::make_shared<const std::vector<float>>(std::vector<float>{2.0f, 3.0f, 4.0f}));
    f.settings.setSharedFloatTable(std::make_shared<const std::vector<float>>(std::vector<float>{0.5f, 1.0f}));
    auto own = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 10.0f, 1.0f});
    Bot bot(&f.player, 0, own, 1.0f, 1, nullptr, nullptr, nullptr, 1, f.selector.get(), f.slots.data(), false);
    bot.setVehicleHandle(BotWorldFixture::kSoldier);
    // The handle is set before the binding, because the binding picks the modifiers by vehicle.
    // The weights can be read right after it without a call to recomputeWeights.
    ASSERT_TRUE(bot.bindBehavioursForVehicle());
    // Vehicle 2, global 0.5 and own 1 give 1.
    EXPECT_FLOAT_EQ(bot.getBehaviourWeight(0), 2.0f * 0.5f);
    // Vehicle 3, global 1 and own 10 give 30.
    EXPECT_FLOAT_EQ(bot.getBehaviourWeight(1), 3.0f * 10.0f);
    // The global row is one short: the missing entry weighs 0.
    EXPECT_FLOAT_EQ(bot.getBehaviourWeight(2), 0.0f);

    // An installed table counts only while tables are enabled.
    bot.setWeightTableEnabled(true);
    auto table = std::make_unique<BehaviourWeightTable>();
    table->weights = {3.0f, 3.0f, 3.0f};
    table->behaviourId = 4;
    // The ids are filed under the table's behaviourId, here 4, which is the key for the two list
    // queries below.
    ASSERT_TRUE(bot.setWeightTableWithIds(std::move(table), {5, 6}));
    // The table's 3 joins the product: 2 * 3 * 0.5 * 1 = 3.
    EXPECT_FLOAT_EQ(bot.getBehaviourWeight(0), 2.0f * 3.0f * 0.5f);
    EXPECT_TRUE(bot.weightTableListContains(4, 6));
    EXPECT_FALSE(bot.weightTableListContains(3, 6));
    EXPECT_EQ(bot.getIdList(4), (std::vector<int>{5, 6}));
    EXPECT_TRUE(bot.getIdList(1).empty());
    bot.setWeightTableEnabled(false);
    bot.recomputeWeights();
    EXPECT_FLOAT_EQ(bot.getBehaviourWeight(0), 2.0f * 0.5f);
    // Disabling tables hides the id list as well as the weights.
    EXPECT_FALSE(bot.weightTableListContains(4, 6));
    f.settings.setSharedFloatTable(nullptr);
}

// An order given while the bot waits to spawn (no object yet) is the one
// it plays with once bound to its soldier, and stays over later bindings;
// an order given to a spawned bot gives way to the hold order at the next
// binding.
TEST(BotTest, AnOrderGivenBeforeTheSpawnOutlivesTheBindingsAnOrderGivenAfterDoesNot)
{
    BotWorldFixture f(1);
    f.addBehaviour(0, 0, 1.0f);
    Bot& bot = f.makeBot();
    // A handle of -1 means no object yet, which is what makes the next order one given before the
    // spawn.
    ASSERT_EQ(bot.getVehicleHandle(), -1);
    bot.setWaypointOrder(new PatrolOrder(4.0f, 3, {math::Vec3(10.0f, 0.0f, 0.0f), math::Vec3(20.0f, 0.0f, 0.0f)}));
    bot.setVehicleHandle(BotWorldFixture::kSoldier);
    // The second round shows that the order is kept for good and not just for the first binding.
    for (int binding = 0; binding < 2; ++binding) {
        ASSERT_TRUE(bot.bindBehavioursForVehicle());
        ASSERT_NE(bot.getWaypointOrder(), nullptr);
        EXPECT_EQ(bot.getWaypointOrder()->getKind(), WOKPatrol) << binding;
    }

    // The bot has its soldier's handle by now, so this order loses the protection the first one
    // had.
    bot.setWaypointOrder(new PatrolOrder(4.0f, 2, {math::Vec3(30.0f, 0.0f, 0.0f)}));
    ASSERT_TRUE(bot.bindBehavioursForVehicle());
    EXPECT_EQ(bot.getWaypointOrder()->getKind(), WOKHoldPosition);
}

TEST(BotTest, AnAutoControllerHasNoPathFollowerOrRadioInbox)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot(true);
    EXPECT_TRUE(bot.isAutoController());
    EXPECT_EQ(bot.getPathFollower(), nullptr);
    EXPECT_EQ(bot.getMessaging(), nullptr);
    // Both start as true, so finding them false afterwards proves that the call wrote them even
    // without a path follower.
    bool busy = true, unavailable = true;
    EXPECT_FALSE(bot.pathFollowerStep(busy, unavailable));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(unavailable);
    // Its soldier gets no equipment rules.
    f.soldier().velocity = math::Vec3(0.0f, -3.0f, 0.0f);
    bot.setVehicleHandle(BotWorldFixture::kSoldier);
    bot.updateEquipment();
    EXPECT_EQ(f.player.input.values[BIWeaponSelect9], 0.0f);
}

// The threshold is entry 12 of the controller settings, and health must be strictly below it.
TEST(BotTest, AnAutoControllerIsDamagedBelowItsThreshold)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot(true);
    bot.setVehicleHandle(BotWorldFixture::kSoldier);
    float settings[16] = {};
    // The bot keeps the pointer and does not copy the array: the change to entry 12 below takes
    // effect without a second call. The array must therefore live as long as the bot reads it.
    bot.setControllerSettings(settings);
    f.soldier().health = 0.2f;
    // The threshold is still 0 here, and 0.2 is not below it.
    EXPECT_FALSE(bot.isVehicleDamaged());
    settings[12] = 0.3f;
    EXPECT_TRUE(bot.isVehicleDamaged());
    f.soldier().health = 0.3f;
    // Health equal to the threshold does not count as damaged.
    EXPECT_FALSE(bot.isVehicleDamaged());
}

TEST(BotTest, DeathIsReportedWhileDeadAndOnceAfterComingBack)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    EXPECT_FALSE(bot.consumeDeathOrRespawn());
    f.player.alive = false;
    EXPECT_TRUE(bot.isInactive());
    EXPECT_TRUE(bot.consumeDeathOrRespawn());
    // Asking does not use up the report while the player is still dead.
    EXPECT_TRUE(bot.consumeDeathOrRespawn());
    f.player.alive = true;
    // The first call after the return still answers true and clears the report, so the next one
    // answers false.
    EXPECT_TRUE(bot.consumeDeathOrRespawn());
    EXPECT_FALSE(bot.consumeDeathOrRespawn());
}

TEST(BotTest, ARespawnDropsThePlanAndThePerLifeValues)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    // The bot takes ownership of the plan; the statement's count of living objects shows below
    // that the reset deleted it.
    bot.setCurrentPlan(new ScriptedStatement(1));
    bot.setFireTimeB(5.0);
    bot.setAvoidSide(2);
    bot.setAimOffset(math::Vec3(1.0f, 2.0f, 3.0f));
    bot.armDelayedSwitch(true);
    bot.setAssociatedObjectB(44);
    bot.setAssociatedObjectA(45);
    // The bot owns a path follower; its recent destination is a per-life
    // value too.
    PathFollower* follower = bot.getPathFollower();
    ASSERT_NE(follower, nullptr);
    follower->setRecentDestination(math::Vec3(1.0f, 0.0f, 1.0f), f.world.gameTime);
    math::Vec3 recent;
    double remaining = 0.0;
    // Checks that the destination is really there before the reset, or its absence afterwards
    // would prove nothing.
    ASSERT_TRUE(follower->getRecentDestination(recent, remaining));
    bot.resetForSpawn();
    // The follower is cleared in place and not replaced, so pointers to it stay valid over a
    // respawn.
    EXPECT_EQ(bot.getPathFollower(), follower);
    EXPECT_FALSE(follower->getRecentDestination(recent, remaining));
    EXPECT_EQ(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(ScriptedStatement::alive, 0);
    EXPECT_TRUE(bot.needsNewPlan());
    EXPECT_EQ(bot.getFireTimeB(), -9999.0);
    EXPECT_EQ(bot.getAvoidSide(), 0);
    EXPECT_EQ(bot.getAimOffset()->y, 0.0f);
    EXPECT_FALSE(bot.isDelayedSwitchArmed());
    EXPECT_EQ(bot.getAssociatedObjectB(), -1);
    // Not a per-life value.
    EXPECT_EQ(bot.getAssociatedObjectA(), 45);
}

TEST(BotTest, SmallRulesOfTheAccessors)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    // Time stamps: an equal time is not pushed again.
    bot.pushTimeStamp(1.0);
    bot.pushTimeStamp(1.0);
    bot.pushTimeStamp(2.0);
    // Index 0 is the newest stamp, and a place not yet filled reads 0.
    EXPECT_EQ(bot.getTimeStamp(0), 2.0);
    EXPECT_EQ(bot.getTimeStamp(1), 1.0);
    EXPECT_EQ(bot.getTimeStamp(2), 0.0);

    // The avoid side reports a second change of side.
    EXPECT_FALSE(bot.setAvoidSide(1));
    EXPECT_FALSE(bot.setAvoidSide(2));
    // Going from 1 to 2 was the first change, and going back to 1 is the second, which is
    // reported. Side 0 then starts the count again, so the following 2 is a first side and not a
    // change.
    EXPECT_TRUE(bot.setAvoidSide(1));
    EXPECT_FALSE(bot.setAvoidSide(0));
    EXPECT_FALSE(bot.setAvoidSide(2));

    // The tank state changes once per game-time instant.
    bot.setTankState(3);
    bot.setTankState(4);
    EXPECT_EQ(bot.getTankState(), 3);
    f.world.gameTime += 0.1;
    bot.setTankState(4);
    EXPECT_EQ(bot.getTankState(), 4);

    // The objective is settled once committed under the same code.
    bot.setObjective(2, 3);
    bot.setObjectivePosition(math::Vec3(), 9);
    // A position under code 9 is not enough by itself; commitObjective has to follow.
    EXPECT_FALSE(bot.isObjectiveSettled(9));
    bot.commitObjective();
    EXPECT_TRUE(bot.isObjectiveSettled(9));
    EXPECT_FALSE(bot.isObjectiveSettled(8));
    bot.clearObjective();
    EXPECT_FALSE(bot.isObjectiveSettled(9));

    // The timed action lasts 240 s.
    bot.startTimedAction(5, 1.0f, 2.0f, 3.0f, 4.0f);
    f.world.gameTime += 240.0;
    bot.expireTimedAction();
    // Exactly 240 s after the start the action still runs; it ends only when more time than that
    // has passed, here 240.5 s.
    EXPECT_TRUE(bot.isTimedActionActive());
    f.world.gameTime += 0.5;
    bot.expireTimedAction();
    EXPECT_FALSE(bot.isTimedActionActive());

    // The player values keep their code only in the coded form.
    bot.setPlayerValuesWithCode(4, 1.5f, 2.5f);
    EXPECT_EQ(bot.getPlayerValueCode(), 4);
    bot.setPlayerValues(3.0f, 4.0f);
    // The form without a code resets the code to -1, so an old code never stays beside new values.
    EXPECT_EQ(bot.getPlayerValueCode(), -1);
    EXPECT_EQ(bot.getPlayerValueB(), 4.0f);
}

TEST(BotTest, AContactIsTakenOnceWhileFreshAndUnreported)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    bot.setSelectedObject(77);
    EXPECT_EQ(bot.getSelectedObject(), 77);
    EXPECT_EQ(bot.getSelectedObjectTime(), f.world.gameTime);
    bool taken = false;
    bot.takeContact(taken, 77, math::Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(taken);
    EXPECT_EQ(bot.getContactQueryTime(), f.world.gameTime);
    // The game time has not moved, so the refusal comes from the contact having been taken
    // already.
    bot.takeContact(taken, 77, math::Vec3());
    EXPECT_FALSE(taken);
    // A recorded contact is reported: not taken until noted again.
    bot.recordContact(77, math::Vec3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(bot.getContact().reported);
    bot.takeContact(taken, 77, math::Vec3());
    EXPECT_FALSE(taken);
    // Noting the contact again makes it available once more, although it was reported before.
    bot.noteContact(1, 0, math::Vec3());
    bot.takeContact(taken, 77, math::Vec3());
    EXPECT_TRUE(taken);
}

TEST(BotTest, DestructionDeletesTheOrderAndTheRunningPlan)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    bot.setCurrentPlan(new ScriptedStatement(2));
    bot.setWaypointOrder(new PatrolOrder(5.0f, 2, {math::Vec3()}));
    // The fixture owns the bot, so the reference above is dangling from here on and only the
    // static counter may be read.
    f.bot.reset();
    EXPECT_EQ(ScriptedStatement::alive, 0);
}

TEST(BotTest, SettingTheTeamRereadsTheVehicleHandle)
{
    BotWorldFixture f;
    Bot& bot = f.makeBot();
    // The object keeps one handle per team, so the bot's handle has to be read again when the team
    // changes. Here the entry for team 2 becomes 909.
    f.soldierObject.handles[2] = 909;
    EXPECT_TRUE(bot.setTeam(2));
    EXPECT_EQ(f.player.team, 2);
    EXPECT_EQ(f.soldierObject.team, 2);
    EXPECT_EQ(bot.getVehicleHandle(), 909);
}

} // namespace
} // namespace ai
