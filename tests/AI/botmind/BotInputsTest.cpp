// The bot's inputs: only marked inputs are written, the clearing between
// plans and while skipped (with the braking throttle), the stance
// controller, the equipment rules and the help requests.

#include "AI/Main/AIInterfaceTable.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ai {
namespace {

using test::BotWorldFixture;

// Runs each test on a fresh world with one soldier. Tests set the soldier's state, call the bot,
// and read the result from the player's input record.
class BotInputsTest : public ::testing::Test {
protected:
    Bot& makeBot()
    {
        Bot& bot = f.makeBot();
        // Ties the bot to the scripted soldier; its pose, velocity, health and items are looked up
        // in the world by this handle.
        bot.setVehicleHandle(BotWorldFixture::kSoldier);
        return bot;
    }
    float input(int id) const { return f.player.input.values[id]; }
    BotWorldFixture f;
};

TEST_F(BotInputsTest, BindingAPlayerMarksTheDrivenInputsAndZeroesTheRecord)
{
    // Filled with a non-zero value first, so that the zeroes checked at the end must come from
    // binding the player.
    for (float& v : f.player.input.values)
        v = 0.5f;
    makeBot();
    const int driven[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 14, 22, 23, 30, 31, 32, 37, 38, 47};
    const int free[] = {6, 7, 12, 33, 34, 35, 36, 39, 46, 48, 60, 63};
    for (int id : driven)
        EXPECT_TRUE(isInputMarked(f.player.input, id)) << id;
    for (int id : free)
        EXPECT_FALSE(isInputMarked(f.player.input, id)) << id;
    for (float v : f.player.input.values)
        EXPECT_EQ(v, 0.0f);
}

TEST_F(BotInputsTest, OnlyMarkedInputsWithFiniteValuesAreWritten)
{
    Bot& bot = makeBot();
    // Set after the bot is made, because binding the player zeroes the record.
    f.player.input.values[6] = 0.7f;
    struct Case {
        int id;
        float value;
        bool written;
    };
    // The one accepted write comes last, so the final 0.25 at input 3 is not covered up by a later
    // case.
    const Case cases[] = {
        {6, 1.0f, false},  // not driven by the AI
        {-1, 1.0f, false}, {64, 1.0f, false}, {1000, 1.0f, false},
        {3, std::numeric_limits<float>::quiet_NaN(), false},
        {3, std::numeric_limits<float>::infinity(), false},
        {3, 0.25f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bot.setInput(c.id, c.value), c.written) << c.id << " " << c.value;
    EXPECT_EQ(input(6), 0.7f);
    EXPECT_EQ(input(3), 0.25f);
    // Clearing every group leaves the unmarked input too.
    bot.resetInputs(true, true, true);
    EXPECT_EQ(input(6), 0.7f);
}

TEST_F(BotInputsTest, APlayerWithoutRecordGetsNoInput)
{
    // Must come before makeBot, since the record is fetched when the player is bound.
    f.player.hasInput = false;
    Bot& bot = makeBot();
    EXPECT_EQ(bot.getPlayerInput(), nullptr);
    EXPECT_FALSE(bot.setInput(3, 1.0f));
    // These two calls have no expectation of their own; the test passes if they return without
    // touching a record that is not there.
    bot.resetInputs(true, true, true);
    bot.applyStance();
}

TEST_F(BotInputsTest, TheBrakingThrottleOpposesTheMotionWithinPointFour)
{
    Bot& bot = makeBot();
    f.soldier().types = informationTypeBit(ITGround);
    struct Case {
        float forwardSpeed;
        float throttle;
    };
    // The values fit minus half the forward speed, limited to 0.4 either way: 0.4 gives -0.2, 0.8
    // just reaches -0.4, and 5.0 would give -2.5 but is held at -0.4.
    const Case cases[] = {{5.0f, -0.4f}, {-5.0f, 0.4f}, {0.4f, -0.2f}, {0.0f, 0.0f}, {0.8f, -0.4f}};
    for (const Case& c : cases) {
        // The soldier's forward axis is +z by default, so the z component is the forward speed.
        f.soldier().velocity = math::Vec3(0.0f, 0.0f, c.forwardSpeed);
        bot.resetInputs(true, false, false);
        EXPECT_FLOAT_EQ(input(3), c.throttle) << c.forwardSpeed;
    }
    // Soldiers are not braked; static objects keep their throttle.
    f.soldier().types = informationTypeBit(ITSoldier);
    bot.resetInputs(true, false, false);
    EXPECT_EQ(input(3), 0.0f);
    // Input 3 was just cleared, so it is set again to tell a kept throttle from a zeroed one. The
    // object still has the soldier type here, which shows that being static decides.
    bot.setInput(3, 0.6f);
    f.soldier().isStatic = true;
    bot.resetInputs(true, false, false);
    EXPECT_EQ(input(3), 0.6f);
}

TEST_F(BotInputsTest, SkippedUpdatesHoldMovementForFifteenFramesThenClearEverything)
{
    Bot& bot = makeBot();
    // Sideways motion counts too: the bot only has to be moving for its movement inputs to be
    // held.
    f.soldier().velocity = math::Vec3(3.0f, 0.0f, 0.0f);
    auto press = [&] {
        for (int id : {0, 3, 8, 31, 32, 37})
            bot.setInput(id, 1.0f);
    };
    press();
    for (int i = 1; i <= 15; ++i)
        bot.noteSkippedUpdate(true);
    // After fifteen skips inputs 0 and 3 are still held, while the fire, stance and other pressed
    // inputs are already released.
    EXPECT_EQ(input(0), 1.0f);
    EXPECT_EQ(input(3), 1.0f);
    for (int id : {8, 31, 32, 37})
        EXPECT_EQ(input(id), 0.0f) << id;
    // The sixteenth skip in a row is the first past the limit, and now the movement inputs go as
    // well.
    bot.noteSkippedUpdate(true);
    EXPECT_EQ(bot.getSkippedUpdates(), 16);
    EXPECT_EQ(input(0), 0.0f);
    EXPECT_EQ(input(3), 0.0f);

    // An update in between starts the count again; a bot standing still is
    // cleared at the first skip.
    bot.noteSkippedUpdate(false);
    EXPECT_EQ(bot.getSkippedUpdates(), 0);
    press();
    // A speed of about 0.07, small but not zero, still counts as standing still.
    f.soldier().velocity = math::Vec3(0.05f, 0.0f, 0.05f);
    bot.noteSkippedUpdate(true);
    EXPECT_EQ(input(0), 0.0f);
}

TEST_F(BotInputsTest, AStanceRequestWithinASecondOfTheLastToggleIsIgnoredUnlessForced)
{
    Bot& bot = makeBot();
    // The starting value lies far before game time 100, so the first request is not taken for a
    // recent one.
    EXPECT_EQ(bot.getLastStanceToggle(), -9999.0);
    bot.requestStance(BSLie, false);
    bot.applyStance();
    EXPECT_EQ(bot.getLastStanceToggle(), f.world.gameTime);
    // The soldier lies: the toggle is over.
    f.soldier().pose = BSLie;
    bot.applyStance();
    EXPECT_FALSE(bot.isStanceToggleInProgress());

    f.world.gameTime += 0.5;
    EXPECT_TRUE(bot.isStanceChangeRecent());
    bot.requestStance(BSCrouch, false);
    EXPECT_EQ(bot.getRequestedStance(), BSLie);
    // Same moment, same stance as the refused request; only the force flag differs.
    bot.requestStance(BSCrouch, true);
    EXPECT_EQ(bot.getRequestedStance(), BSCrouch);

    bot.requestStance(BSLie, true);
    // The clock now reads 101.51, more than a second after the toggle at 100.
    f.world.gameTime += 1.01;
    EXPECT_FALSE(bot.isStanceChangeRecent());
    bot.requestStance(BSStand, false);
    EXPECT_EQ(bot.getRequestedStance(), BSStand);
}

TEST_F(BotInputsTest, LyingDownPressesLieOnceAndReleasesItWhenTheStanceChanged)
{
    Bot& bot = makeBot();
    bot.requestStance(BSLie, false);
    bot.applyStance();
    EXPECT_EQ(input(BILie), 1.0f);
    EXPECT_EQ(input(BICrouch), 0.0f);
    EXPECT_TRUE(bot.isStanceToggleInProgress());
    f.soldier().pose = BSLie;
    bot.applyStance();
    EXPECT_EQ(input(BILie), 0.0f);
    EXPECT_EQ(input(BICrouch), 0.0f);
}

TEST_F(BotInputsTest, StanceTable)
{
    struct Case {
        int current, wanted;
        float crouch, lie;
        bool inProgress;
    };
    // Crouch behaves as a held input: 2->2 keeps it at 1 and 2->1 lets it go. Lie behaves as a
    // press: 3->3 leaves it at 0, while 3->1 presses it again to get up. Rows involving 4 press
    // nothing and start no toggle.
    const Case cases[] = {
        {1, 2, 1.0f, 0.0f, true},  {1, 1, 0.0f, 0.0f, false}, {1, 4, 0.0f, 0.0f, false},
        {2, 1, 0.0f, 0.0f, true},  {2, 2, 1.0f, 0.0f, false}, {2, 3, 0.0f, 1.0f, true},
        {2, 4, 0.0f, 0.0f, false}, {3, 1, 0.0f, 1.0f, true},  {3, 2, 1.0f, 0.0f, true},
        {3, 3, 0.0f, 0.0f, false}, {4, 2, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        // A new world and bot for each row keeps an earlier toggle from affecting the next. It
        // replaces the outer fixture's world as the global one and leaves none set afterwards, so
        // f must not be used from here on.
        BotWorldFixture g;
        Bot& bot = g.makeBot();
        bot.setVehicleHandle(BotWorldFixture::kSoldier);
        g.soldier().pose = c.current;
        bot.requestStance(c.wanted, true);
        // Fire is pressed before the stance is applied, so the last expectation can tell a cleared
        // input from one never pressed.
        bot.setInput(BIFire, 1.0f);
        bot.applyStance();
        EXPECT_EQ(g.player.input.values[BICrouch], c.crouch) << c.current << "->" << c.wanted;
        EXPECT_EQ(g.player.input.values[BILie], c.lie) << c.current << "->" << c.wanted;
        EXPECT_EQ(bot.isStanceToggleInProgress(), c.inProgress) << c.current << "->" << c.wanted;
        // A soldier changing stance does not fire.
        EXPECT_EQ(g.player.input.values[BIFire], c.inProgress ? 0.0f : 1.0f) << c.current << "->" << c.wanted;
    }
}

TEST_F(BotInputsTest, TheStanceGateHoldsNearAnEnemyObjectUnlessForced)
{
    Bot& bot = makeBot();
    test::ScriptedVehicle enemy;
    // The player's team and the soldier's side are both 1, so side 2 makes this object an enemy.
    enemy.side = 2;
    f.world.vehicles[202] = enemy;
    bot.setSelectedObject(202);
    // The last two flags come back below as the plain answer, false, and the answer when forced,
    // true.
    bot.setStanceGate(BSCrouch, 202, false, true);
    bool whenForced = false;
    EXPECT_FALSE(bot.isStanceAllowed(whenForced, BSCrouch));
    EXPECT_TRUE(whenForced);
    bot.requestStance(BSCrouch, false);
    bot.applyStance();
    EXPECT_EQ(input(BICrouch), 0.0f);
    bot.requestStance(BSCrouch, true);
    bot.applyStance();
    EXPECT_EQ(input(BICrouch), 1.0f);
    // Another enemy object than the gate's forbids both.
    f.world.vehicles[203] = enemy;
    bot.setSelectedObject(203);
    EXPECT_FALSE(bot.isStanceAllowed(whenForced, BSLie));
    EXPECT_FALSE(whenForced);
}

// A magazine size of 100 makes the loaded count read as a percentage. Type 3 is what getItemType3
// looks for, and input 16 is the one pressed to select it.
BotArmamentItem firearm(float loaded)
{
    BotArmamentItem item;
    item.weaponHandle = 500;
    item.weaponType = 3;
    item.selectInput = 16;
    item.magazines = 2;
    item.magazineSize = 100.0f;
    item.loaded = loaded;
    return item;
}

TEST_F(BotInputsTest, TheRifleIsReloadedBelowEightyPercent)
{
    Bot& bot = makeBot();
    struct Case {
        float loaded;
        float reload;
    };
    // The limit itself does not trigger a reload: 79 of 100 does, exactly 80 does not.
    for (const Case& c : {Case{79.0f, 1.0f}, Case{80.0f, 0.0f}, Case{100.0f, 0.0f}}) {
        f.soldier().items = {firearm(c.loaded)};
        f.soldier().currentItem = 0;
        // The bot keeps item indexes of its own, so they must be refreshed after items are
        // replaced and before updateEquipment relies on them.
        bot.refreshItemIndexes();
        // Removes the press left by the previous case.
        bot.setInput(BIReload, 0.0f);
        bot.updateEquipment();
        EXPECT_EQ(input(BIReload), c.reload) << c.loaded;
    }
}

TEST_F(BotInputsTest, TheBotSwitchesBackToItsRifleUnlessItUsesAnAidKit)
{
    Bot& bot = makeBot();
    BotArmamentItem kit;
    kit.weaponHandle = 501;
    kit.weaponType = 1;
    kit.selectInput = 18;
    f.soldier().items = {firearm(100.0f), kit};
    // The kit is in hand, so any switch back must show up as a press of the firearm's select
    // input.
    f.soldier().currentItem = 1;
    bot.refreshItemIndexes();
    EXPECT_EQ(bot.getSwitchItem(), 0);
    EXPECT_EQ(bot.getItemType1(), 1);
    EXPECT_EQ(bot.getItemType3(), 0);

    // Below full health the kit still has a purpose and stays in hand; at full health the bot
    // presses input 16 to return to the firearm.
    f.soldier().health = 0.9f;
    bot.updateEquipment();
    EXPECT_EQ(input(16), 0.0f);
    f.soldier().health = 1.0f;
    bot.updateEquipment();
    EXPECT_EQ(input(16), 1.0f);
}

TEST_F(BotInputsTest, AFallingSoldierSelectsTheNinthItemAndALadderPressesAction)
{
    Bot& bot = makeBot();
    // Downward speed alone marks the fall. The ladder flag is set in the same update to show that
    // neither rule suppresses the other.
    f.soldier().velocity = math::Vec3(0.0f, -1.0f, 0.0f);
    f.player.onLadder = true;
    bot.updateEquipment();
    EXPECT_EQ(input(BIWeaponSelect9), 1.0f);
    EXPECT_EQ(input(BIAction), 1.0f);
}

TEST_F(BotInputsTest, ItemIndexesByTypeLaterItemsWinAndItemsWithoutRecordsAreSkipped)
{
    Bot& bot = makeBot();
    std::vector<BotArmamentItem> items(5);
    // Type 2 appears at indexes 0 and 2, and the later one wins. Type 6 appears only at index 3,
    // whose handle is set to -1 below, so the bot must report none.
    const int types[] = {2, 4, 2, 6, 5};
    for (int i = 0; i < 5; ++i) {
        items[i].weaponHandle = 600 + i;
        items[i].weaponType = types[i];
    }
    items[3].weaponHandle = -1;
    f.soldier().items = items;
    bot.refreshItemIndexes();
    EXPECT_EQ(bot.getItemType2(), 2);
    EXPECT_EQ(bot.getItemType4(), 1);
    EXPECT_EQ(bot.getItemType5(), 4);
    EXPECT_FALSE(bot.hasItemType6());
    EXPECT_FALSE(bot.hasItemType1());
    EXPECT_EQ(bot.getSwitchItem(), -1);
}

TEST_F(BotInputsTest, ItemsAreUsedOnlyWhenUsableAndPeriodicallyEverySixSeconds)
{
    Bot& bot = makeBot();
    std::vector<BotArmamentItem> items(2);
    items[0].weaponHandle = 700;
    items[0].usable = true;
    items[1].weaponHandle = 701;
    f.soldier().items = items;
    // Item 701 exists but was not marked usable, and -1 names no item; neither may reach the
    // world.
    bot.useItem(701, 1.0f, true);
    bot.useItem(-1, 1.0f, true);
    EXPECT_TRUE(f.world.uses.empty());
    bot.useItem(700, 2.0f, true);
    ASSERT_EQ(f.world.uses.size(), 1u);
    EXPECT_EQ(f.world.uses[0].value, 2.0f);
    EXPECT_EQ(f.world.uses[0].side, 1);

    f.world.uses.clear();
    // At thirty ticks a second six seconds are 180 calls: 179 must use nothing and the next one
    // must.
    for (int frame = 0; frame < 179; ++frame)
        bot.useItemsPeriodically();
    EXPECT_TRUE(f.world.uses.empty());
    bot.useItemsPeriodically();
    // One call beyond the period shows that the count starts over and the item is not used again
    // on each following frame.
    bot.useItemsPeriodically();
    ASSERT_EQ(f.world.uses.size(), 1u);
    EXPECT_EQ(f.world.uses[0].value, 0.125f);
    EXPECT_FALSE(f.world.uses[0].flag);
}

// Serves only for its address; it has none of a real member's contents, so nothing may read
// through the cast pointer.
struct SquadStandIn {};

TEST_F(BotInputsTest, HelpRequestsGoToTheGameWithCodesThirtyAndThree)
{
    // The interface table is shared static state: it is filled after the fixture's engine exists
    // and cleared at the end, before that engine goes away.
    AIInterfaceTable::fetch();
    Bot& bot = makeBot();
    test::ScriptedVehicle medic;
    medic.playerIndex = 12;
    f.world.vehicles[300] = medic;
    bot.setSelectedObject(300);
    // Without a squad member nothing is asked.
    bot.requestRadioHelp();
    EXPECT_TRUE(f.engine.game.requests.empty());

    SquadStandIn squad;
    bot.setSquadMember(reinterpret_cast<BotSquadMember*>(&squad));
    bot.requestRadioHelp();
    ASSERT_EQ(f.engine.game.requests.size(), 1u);
    EXPECT_EQ(f.engine.game.requests[0].kind, 1);
    // 7 is the default index of TestPlayer, so the request carries the bot's own player, while the
    // selected object's player 12 is in the marked list.
    EXPECT_EQ(f.engine.game.requests[0].playerIndex, 7);
    EXPECT_EQ(f.engine.game.requests[0].radarLevel, 30);
    EXPECT_EQ(f.engine.game.requests[0].marked, std::vector<int>{12});
    bot.cancelRadioHelp();
    ASSERT_EQ(f.engine.game.requests.size(), 2u);
    EXPECT_EQ(f.engine.game.requests[1].radarLevel, 3);
    EXPECT_EQ(bot.getRadioRequest(), -1);
    // The first cancel left the request at -1, so a second one has nothing to withdraw and sends
    // nothing.
    bot.cancelRadioHelp();
    EXPECT_EQ(f.engine.game.requests.size(), 2u);

    // A player index beyond 255 is not asked for.
    f.world.vehicles[300].playerIndex = 300;
    // The object is deselected and selected again after its player index changed, so the bot does
    // not keep a selection made while the index was still 12.
    bot.setSelectedObject(-1);
    bot.setSelectedObject(300);
    bot.requestRadioHelp();
    EXPECT_EQ(f.engine.game.requests.size(), 2u);
    AIInterfaceTable::clear();
}

} // namespace
} // namespace ai
