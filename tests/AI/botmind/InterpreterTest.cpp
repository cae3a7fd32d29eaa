// The statement interpreters over the library's records: the reset
// routines' exact lists and braking values, the ResetControls forms, the
// Trigger and TriggerContinously timelines, SoldierPose, and the shot
// preparation handed to the weapon.

#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/ControlResets.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotActionPlan/PoseAndInertInterpreters.h"
#include "AI/AIBotActionPlan/ResetControlsInterpreters.h"
#include "AI/AIBotActionPlan/TriggerInterpreters.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace ai {
namespace {

using namespace game;
using test::PlanFixture;
using test::ScriptedAIObject;
using test::ScriptedArmament;
using test::ScriptedMobile;
using test::ScriptedWeapon;
using test::ValueCondition;

const std::uint32_t kTriggerSoldier = informationTypeBit(ITSoldier);

// Drives interpreters through the bot of PlanFixture. The usual sequence is to give the bot its
// own object, mark inputs, call step once per frame and read the input record. Marking matters,
// since a write to an unmarked input is dropped.
class InterpreterTest : public ::testing::Test, public PlanFixture {
protected:
    // Stops a test before it touches the bot's input record if the fixture did not come up. Only
    // the two trigger interpreters are registered here; a test needing another adds its own to the
    // table.
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        ASSERT_NE(bot->getPlayerInput(), nullptr);
        for (StatementInterpreter* interpreter : std::initializer_list<StatementInterpreter*>{&trigger, &continuous})
            table.add(interpreter);
    }
    // The bot's own object with the types and parts.
    void makeOwn(std::uint32_t types, std::initializer_list<int> parts = {})
    {
        // Turns self into the bot's object. The tests attach self's mobile or armament first and
        // name the matching part in the list.
        own(record(self, types, 1, parts));
    }
    PlayerInputRecord& input() { return player.input; }
    // Marks each input before setting its value, so that a later write to it by the code under
    // test can take effect.
    void markAll(float value)
    {
        for (int id = 0; id < kPlayerInputCount; ++id) {
            markInput(input(), id);
            input().values[id] = value;
        }
    }
    // The inputs a routine set to 0 out of every input marked at 0.5.
    template <class Reset>
    std::set<int> released(Reset reset)
    {
        // 0.5 stands for untouched. The set holds each input whose value changed at all, so it
        // shows which inputs were written but not that they became 0.
        markAll(0.5f);
        reset();
        std::set<int> out;
        for (int id = 0; id < kPlayerInputCount; ++id)
            if (input().values[id] != 0.5f)
                out.insert(id);
        return out;
    }

    ScriptedAIObject self;
    ScriptedMobile mobile;
    TriggerInterpreter trigger;
    TriggerContinouslyInterpreter continuous;
};

// Both ends are included, and a first above last gives an empty set. The ranges used below rely on
// the input ids between the two names being consecutive.
std::set<int> inputRange(int first, int last)
{
    std::set<int> out;
    for (int id = first; id <= last; ++id)
        out.insert(id);
    return out;
}

std::set<int> inputUnion(std::initializer_list<std::set<int>> sets)
{
    std::set<int> out;
    for (const auto& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

// A write needs a record, an id within range, a mark on that id and a finite value. If one is
// missing, the call answers false and changes nothing.
TEST(InputValueTest, WritesOnlyMarkedIdsAndFiniteValues)
{
    PlayerInputRecord record;
    markInput(record, PIFire);
    // Given a value but no mark, so that a refused write can be told from one that was made.
    record.values[PIUse] = 0.25f;
    struct Case {
        int id;
        float value;
        bool written;
    } cases[] = {
        {PIFire, 1.0f, true},
        {PIUse, 1.0f, false},
        {-1, 1.0f, false},
        {PINone, 1.0f, false},
        {PIFire, std::numeric_limits<float>::quiet_NaN(), false},
        {PIFire, std::numeric_limits<float>::infinity(), false},
    };
    // The cases share one record and run in order. The first writes 1 to PIFire and the NaN and
    // infinity cases come later, so the 1 checked below also shows that they left it alone.
    for (const Case& c : cases)
        EXPECT_EQ(setInputValue(&record, c.id, c.value), c.written) << c.id;
    EXPECT_EQ(record.values[PIFire], 1.0f);
    EXPECT_EQ(record.values[PIUse], 0.25f);
    EXPECT_FALSE(setInputValue(nullptr, PIFire, 1.0f));
}

// The three flags choose the movement, view and button groups in that order. Sets are compared
// whole, so an input released in excess fails as much as one that is missing.
TEST_F(InterpreterTest, ButtonGroupsReleaseExactlyTheirLists)
{
    makeOwn(kTriggerSoldier);
    // Common to tank, car and mech. The range runs from the first weapon select through the last
    // position select.
    const std::set<int> vehicle =
        inputUnion({{PIFire, PIAltFire, PICrouch, PILie, PIUse, PIReload}, inputRange(PIWeaponSelect1, PIPositionSelect8)});
    PlayerInputRecord* r = &input();
    // These three routines take the input record and a speed from the caller. Those for the plane,
    // helicopter and soldier take the bot instead.
    EXPECT_EQ(released([&] { TankControl::resetControls(r, false, false, true, 0.0f); }), vehicle);
    EXPECT_EQ(released([&] { CarControl::resetControls(r, false, false, true, 0.0f); }), vehicle);
    EXPECT_EQ(released([&] { MechControl::resetControls(r, false, false, true, 0.0f); }), vehicle);
    std::set<int> plane = vehicle;
    plane.insert(PIFlareFire);
    EXPECT_EQ(released([&] { PlaneControl::resetControls(*bot, false, false, true); }), plane);
    // The helicopter leaves weapon selects 4-9 and position selects 7-8.
    EXPECT_EQ(released([&] { HeliControl::resetControls(*bot, false, false, true); }),
              inputUnion({{PIFire, PIAltFire, PICrouch, PILie, PIUse, PIReload, PIFlareFire},
                    inputRange(PIWeaponSelect1, PIWeaponSelect3), inputRange(PIPositionSelect1, PIPositionSelect6)}));
    // The soldier leaves weapon select 9, crouch and lie.
    EXPECT_EQ(released([&] { InfantryControl::resetControls(*bot, false, false, true); }),
              inputUnion({{PIFire, PIAltFire, PIUse, PIReload, PIFlareFire}, inputRange(PIWeaponSelect1, PIWeaponSelect8),
                    inputRange(PIPositionSelect1, PIPositionSelect8)}));
    // The soldier's movement group includes its look axes.
    EXPECT_EQ(released([&] { InfantryControl::resetControls(*bot, true, false, false); }),
              (std::set<int>{PIAction, PISprint, PIYaw, PIRoll, PIPitch, PIThrottle, PIMouseLookX, PIMouseLookY}));
}

// The throttle is set against the direction of travel, and to 0 when the vehicle is nearly at
// rest. The car brakes with full throttle, while the tank's value depends on its speed.
TEST_F(InterpreterTest, MovementResetsBrakeAgainstTheMotion)
{
    // Rest ends at different speeds: the tank already brakes at 0.2, while the car still gets 0 at
    // 0.5.
    struct Case {
        bool tank;
        float speed;
        float throttle;
    } cases[] = {
        {true, 0.03f, 0.0f}, {true, 0.2f, -0.4f}, {true, -2.0f, 0.7f}, {true, 0.6f, -0.6f},
        {false, 5.0f, -1.0f}, {false, 0.5f, 0.0f}, {false, -3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Restores 0.5 everywhere, so that no case can pass on a value left by the one before.
        markAll(0.5f);
        if (c.tank)
            TankControl::resetControls(&input(), true, false, false, c.speed);
        else
            CarControl::resetControls(&input(), true, false, false, c.speed);
        EXPECT_FLOAT_EQ(input().values[PIThrottle], c.throttle) << c.tank << " " << c.speed;
        EXPECT_EQ(input().values[PIYaw], 0.0f);
        // Fire belongs to the button group, which was not asked for, so it keeps its mark value.
        EXPECT_EQ(input().values[PIFire], 0.5f);
    }
    // An input whose mask bit is clear keeps its value.
    input() = PlayerInputRecord();
    // Stored directly and left unmarked. At speed 5 a marked throttle would be braked, so the 0.3
    // that remains shows that the mask is respected.
    input().values[PIThrottle] = 0.3f;
    markInput(input(), PIYaw);
    input().values[PIYaw] = 0.3f;
    TankControl::resetControls(&input(), true, true, true, 5.0f);
    EXPECT_EQ(input().values[PIThrottle], 0.3f);
    EXPECT_EQ(input().values[PIYaw], 0.0f);
}

// These routines read motion and view from the bot's own object, so the test changes the object
// and not an argument.
TEST_F(InterpreterTest, PlaneKeepsMovementWhileRollingAndSoldierLevelsItsView)
{
    self.mobile = &mobile;
    makeOwn(informationTypeBit(ITAir), {PITMobile});
    // One speed on each side of 0.1. At 0.05 the plane's throttle and roll are released, and at
    // 0.2 they are left as they were.
    for (float speed : {0.05f, 0.2f}) {
        mobile.velocity = math::Vec3(0.0f, 0.0f, speed);
        markAll(0.5f);
        PlaneControl::resetControls(*bot, true, false, false);
        EXPECT_EQ(input().values[PIThrottle], speed < 0.1f ? 0.0f : 0.5f) << speed;
        EXPECT_EQ(input().values[PIRoll], speed < 0.1f ? 0.0f : 0.5f) << speed;
    }

    ScriptedAIObject soldier;
    math::Mat4 pitched;
    // The forward row points upwards by 0.3 and has length 1 (0.09 + 0.91). The expected vertical
    // look is the negative of that 0.3, which turns the view back to level.
    pitched.setRow(2, math::Vec3(0.0f, 0.3f, 0.9539392f));
    soldier.transform = pitched;
    own(record(soldier, kTriggerSoldier));
    markAll(0.5f);
    InfantryControl::resetControls(*bot, false, true, false);
    EXPECT_FLOAT_EQ(input().values[PIMouseLookY], -0.3f);
    EXPECT_EQ(input().values[PIMouseLookX], 0.0f);
}

// Takes the statement through the table to its interpreter, first in the form with the three
// flags, then in the form for a single button.
TEST_F(InterpreterTest, ResetControlsFormsThroughTheInterpreter)
{
    TankResetControlsInterpreter tank;
    table.add(&tank);
    markAll(0.5f);
    // No object: the flag form fails without writing.
    BAPAResetControls flags(true, true, true, 0);
    // The pair from step is success first, then finished. Without an object of its own the bot
    // gets a failure that also ends the statement.
    EXPECT_EQ(step(flags), std::make_pair(false, true));
    EXPECT_EQ(input().values[PIFire], 0.5f);

    self.mobile = &mobile;
    mobile.velocity = math::Vec3(0.0f, 0.0f, 0.2f);
    makeOwn(0u, {PITMobile});
    EXPECT_EQ(step(flags), std::make_pair(true, true));
    // The same value as the tank's direct call at speed 0.2, so the interpreter takes the speed
    // from the object's mobile part.
    EXPECT_FLOAT_EQ(input().values[PIThrottle], -0.4f);

    // The button form writes its one input, and only when it is marked.
    std::unique_ptr<BAPAResetControls> button(BAPAResetControls::BAPAResetControlsButton(PIUse, 0));
    input() = PlayerInputRecord();
    input().values[PIUse] = 1.0f;
    // The statement reports success even though the unmarked button kept its value. Success here
    // does not mean that an input was written.
    EXPECT_EQ(step(*button), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIUse], 1.0f);
    markInput(input(), PIUse);
    EXPECT_EQ(step(*button), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIUse], 0.0f);
}

// Steps run in order: wait out the delay, wait for the condition, press, then release on the
// following step. Only the last one reports finished.
TEST_F(InterpreterTest, TriggerWaitsForItsDelayThenPressesOnTheFirstFrameItsConditionHolds)
{
    makeOwn(kTriggerSoldier);
    markInput(input(), PIUse);
    // The test keeps this pointer to change the condition's answer between steps and to read how
    // often it was asked.
    auto* start = new ValueCondition(false);
    BAPATrigger press(PIUse, start, nullptr, 0, 0, 0.5, true);
    // The first step starts the delay at 100.0. At 100.5 exactly 0.5 s have passed and it still
    // waits, so the delay must be exceeded and not just reached.
    for (double t : {100.0, 100.25, 100.5}) {
        world.timer.gameTime = t;
        EXPECT_EQ(step(press), std::make_pair(true, false)) << t;
    }
    // One evaluation over three steps: the condition is not asked again on each frame of the
    // delay.
    EXPECT_EQ(start->evaluations, 1);
    world.timer.gameTime = 100.6;
    // The delay is over but the condition is false, so the statement goes on waiting and does not
    // fail.
    EXPECT_EQ(step(press), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIUse], 0.0f);
    start->value = true;
    // Game time stays at 100.6, so the press follows from the condition alone. It is not finished
    // yet because the release is still to come.
    EXPECT_EQ(step(press), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIUse], 1.0f);
    // Released and finished on the next step.
    EXPECT_EQ(step(press), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIUse], 0.0f);

    // Without release-after-press it finishes on the frame of the press and
    // leaves the button pressed; a held trigger leaves the step untouched.
    BAPATrigger once(PIUse, new ValueCondition(true), nullptr, 0, 0, 0.0, false);
    bot->holdTrigger();
    EXPECT_EQ(step(once), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIUse], 0.0f);
    // The hold has run out 5.1 s later, and the same statement then presses without being started
    // again.
    world.timer.gameTime += 5.1;
    EXPECT_EQ(step(once), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIUse], 1.0f);
}

// Selecting the weapon already in hand has nothing to do, so the statement ends without a press,
// even though it was told to release afterwards.
TEST_F(InterpreterTest, TriggerOnTheActiveWeaponsSelectFinishesAtOnce)
{
    ScriptedWeapon rifle;
    ScriptedArmament armament;
    rifle.activateInput = PIWeaponSelect3;
    armament.weapons[0] = &rifle;
    self.armament = &armament;
    makeOwn(kTriggerSoldier, {PITArmament});
    // Marked and set to 0, so a press on either select would show up as a 1.
    markAll(0.0f);
    BAPATrigger select3(PIWeaponSelect3, new ValueCondition(true), nullptr, 0, 0, 0.0, true);
    EXPECT_EQ(step(select3), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIWeaponSelect3], 0.0f);
    // Another weapon's select presses.
    BAPATrigger select2(PIWeaponSelect2, new ValueCondition(true), nullptr, 0, 0, 0.0, false);
    EXPECT_EQ(step(select2), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIWeaponSelect2], 1.0f);
}

TEST_F(InterpreterTest, ATriggerForNoInputWritesNothingAndStillEnds)
{
    // Content may give no input, and a weapon may have no zoom (also no
    // input): nothing outside 0 to 63 is written.
    ScriptedWeapon rifle;
    ScriptedArmament armament;
    armament.weapons[0] = &rifle;
    self.armament = &armament;
    makeOwn(kTriggerSoldier, {PITArmament});
    markAll(0.25f);
    const PlayerInputRecord before = input();
    // Its input is the same no-input value as the missing zoom of the active weapon, so the rule
    // that zooming waits until the bot stands still applies to it.
    BAPATrigger none(PINone, new ValueCondition(true), nullptr, 0, 0, 0.0, true);
    // Moving, it counts as the absent zoom and waits.
    EXPECT_EQ(step(none), std::make_pair(true, false));
    EXPECT_FALSE(none.isPressed());
    // Standing, it presses and releases without a write.
    for (int id : {PIThrottle, PIYaw, PISprint})
        input().values[id] = 0.0f;
    EXPECT_EQ(step(none), std::make_pair(true, false));
    EXPECT_EQ(step(none), std::make_pair(true, true));
    // Leaves out the three inputs the test itself changed. The others must still match the copy
    // taken before the first step.
    for (int id = 0; id < kPlayerInputCount; ++id)
        if (id != PIThrottle && id != PIYaw && id != PISprint) {
            EXPECT_EQ(input().values[id], before.values[id]) << id;
        }
}

// A friend recently in front holds back the press but not the preparation: the weapon gets its
// precision and spread on the very step that does not fire.
TEST_F(InterpreterTest, FireTriggerPreparesTheShotForTheTargetAndRespectsAFriendInFront)
{
    ScriptedWeapon rifle;
    ScriptedArmament armament;
    armament.weapons[0] = &rifle;
    self.armament = &armament;
    makeOwn(kTriggerSoldier, {PITArmament});
    ScriptedAIObject enemy;
    enemy.place(10.0f, 0.0f, 0.0f);
    bot->setTarget(record(enemy, kTriggerSoldier));
    markAll(0.0f);

    // The friend was seen 0.5 s ago, which is recent enough to hold fire. After the clock moves on
    // by 1 s the sighting is 1.5 s old and the same statement fires.
    bot->setFriendInFrontTime(world.timer.gameTime - 0.5);
    BAPATrigger fire(PIFire, new ValueCondition(true), nullptr, 0, 0, 0.0, false);
    EXPECT_EQ(step(fire), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIFire], 0.0f);
    EXPECT_FALSE(bot->isFiring());
    // Against a target no human controls: 1 - (1 - skill) * 0.5.
    const float skill = AISettings::instance()->getBotSkill();
    // At a skill of 1 the formula gives 1 whatever the factor, and the check below would prove
    // nothing. A skill of 0.6, for example, gives 1 - 0.4 * 0.5 = 0.8.
    ASSERT_LT(skill, 1.0f);
    EXPECT_FLOAT_EQ(rifle.lastPrecision, 1.0f - (1.0f - skill) * 0.5f);
    EXPECT_FLOAT_EQ(rifle.lastSpread, 1.0f);

    world.timer.gameTime += 1.0;
    EXPECT_EQ(step(fire), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIFire], 1.0f);
    EXPECT_TRUE(bot->isFiring());
}

// Start presses, stop releases and abort ends the statement. Pressing and releasing can repeat,
// and neither reports finished.
TEST_F(InterpreterTest, TriggerContinouslyHoldsUntilStopAndEndsOnlyOnAbort)
{
    makeOwn(kTriggerSoldier);
    markInput(input(), PIUse);
    auto* start = new ValueCondition(true);
    auto* stop = new ValueCondition(false);
    auto* abort = new ValueCondition(false);
    BAPATriggerContinously hold(PIUse, start, stop, abort, 0, 0, 0.0);
    EXPECT_EQ(step(hold), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIUse], 1.0f);
    // Start gone, stop not yet: still held.
    start->value = false;
    EXPECT_EQ(step(hold), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIUse], 1.0f);
    // With start still false, the button is released and not pressed again. The statement stays
    // active and waits for the next start.
    stop->value = true;
    EXPECT_EQ(step(hold), std::make_pair(true, false));
    EXPECT_EQ(input().values[PIUse], 0.0f);
    // Aborted while pressed: finished, the button stays as it is.
    start->value = true;
    // Stop is still true here, yet the button goes down again: stop is what releases a held
    // button, not what blocks a new press.
    EXPECT_EQ(step(hold), std::make_pair(true, false));
    abort->value = true;
    // Stop and abort are both true now, and the button remains at 1. Abort is therefore acted on
    // before stop gets to release it.
    EXPECT_EQ(step(hold), std::make_pair(true, true));
    EXPECT_EQ(input().values[PIUse], 1.0f);

    // A fire button of an armed object without an active weapon fails.
    ScriptedArmament armament;
    // An index of -1 means that no weapon is active, although the object does have an armament.
    armament.current = -1;
    ScriptedAIObject armed;
    armed.armament = &armament;
    own(record(armed, kTriggerSoldier, 1, {PITArmament}));
    BAPATriggerContinously fire(PIFire, new ValueCondition(true), nullptr, nullptr, 0, 0, 0.0);
    EXPECT_EQ(step(fire), std::make_pair(false, true));
}

// The statement finishes once the object's pose is the wanted one. Movement replaces the requested
// crouch by standing, so the same statement can finish in either pose.
TEST_F(InterpreterTest, SoldierPoseWantsStandingWhileMoving)
{
    SoldierPoseInterpreter pose;
    table.add(&pose);
    BAPASoldierPose crouch(2, 0, false, -1);
    // No object: false, flags untouched (the step's preset).
    EXPECT_EQ(step(crouch), std::make_pair(true, false));

    // Pose 1 counts as standing. With the throttle at 1 the statement is finished at once, because
    // standing is what a moving soldier should do.
    self.pose = 1;
    makeOwn(kTriggerSoldier);
    markInput(input(), PIThrottle);
    input().values[PIThrottle] = 1.0f;
    EXPECT_EQ(step(crouch), std::make_pair(true, true));

    input().values[PIThrottle] = 0.0f;
    // At rest the requested pose 2 applies. The object is still in pose 1, so the stance is
    // requested from the bot and the statement waits for the pose to change.
    EXPECT_EQ(step(crouch), std::make_pair(true, false));
    EXPECT_EQ(bot->getRequestedStance(), 2);
    self.pose = 2;
    EXPECT_EQ(step(crouch), std::make_pair(true, true));

    // The inert interpreters fail whatever reaches them.
    SenseInterpreter sense;
    // Both flags start as the opposite of what is expected, so the checks pass only if execute
    // writes them. It is called directly, since the table would give this statement to the pose
    // interpreter.
    bool ok = true;
    bool finished = false;
    sense.execute(crouch, *bot, ok, finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(finished);
    EXPECT_EQ(sense.getStatementType(), BAPSTSense);
}

} // namespace
} // namespace ai
