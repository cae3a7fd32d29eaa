// The weapon, control and utility statements stepped by a bot over the
// library's records: the plan end table, idle and condition, the siren's
// time window, the report interval, revive's press and release, the weapon
// change and zoom, the choice by strength, the run-over lead and its end,
// the turret sweep, and the two data statements.

#include "AI/AIBotActionPlan/BAPARunOverObject.h"
#include "AI/AIBotActionPlan/BAPAScanForEnemies.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/BAPPlanControl.h"
#include "AI/AIBotActionPlan/BAPUtilityStatements.h"
#include "AI/AIBotActionPlan/BAPWeaponStatements.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ai {
namespace {

using test::PlanFixture;
using test::ScriptedAIObject;
using test::ValueCondition;

// No value that these tests expect a statement to write equals 7, so an input that still reads 7
// shows that the step left it alone, which is different from writing 0.
constexpr float kUnwritten = 7.0f;

// Each test gets a fresh soldier with three weapons, and the bot owns him. The tests change the
// scripted members directly between steps and read the outcome from the returned flags and from
// the player's input values.
class UtilityStatementsTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test goes on with a
        // half-built fixture.
        ASSERT_TRUE(initialised);
        // The ids 0 to 63 are those a 64-bit input mask can name.
        for (int id = 0; id < 64; ++id) {
            markInput(player.input, id);
            player.input.values[id] = kUnwritten;
        }
        m_self.armament = &armament;
        m_self.controlInfo = &control;
        armament.weapons[0] = &first;
        armament.weapons[1] = &second;
        armament.weapons[2] = &third;
        m_self.physical = &physical;
        // Slots 0 and 1 get different activation inputs, so a test can tell from the pressed input
        // which weapon was asked for.
        first.activateInput = 14;
        second.activateInput = 15;
        soldier = record(m_self, informationTypeBit(ITSoldier), 1, {PITArmament, PITControlInfo, PITPhysical});
        own(soldier);
    }
    float value(int id) const { return player.input.values[id]; }
    void clearInputs()
    {
        for (int id = 0; id < 64; ++id)
            player.input.values[id] = kUnwritten;
    }
    // Needs the soldier's record to exist, since neither the record nor its armament is checked
    // for null.
    int weaponHandle(int slot) { return at(soldier)->getArmament()->getWeaponHandle(slot); }

    ScriptedAIObject m_self;
    test::ScriptedArmament armament;
    test::ScriptedWeapon first, second, third;
    test::ScriptedPhysical physical;
    test::ScriptedControlInfo control;
    int soldier = -1;
};

TEST_F(UtilityStatementsTest, PlanEndByModeAndCondition)
{
    struct Case {
        int mode;
        int condition; // -1 none, 0 false, 1 true
        bool ok, finished;
    };
    // Modes 0 and 1 finish in the same cases, without a condition or with a true one, but a true
    // condition is a success only in mode 1. Mode 2 turns the condition round: it runs while the
    // condition is true and finishes with success once it is false; without a condition it fails
    // and does not finish.
    for (const Case& c : {Case{0, -1, false, true}, Case{0, 1, false, true}, Case{0, 0, true, false},
                          Case{1, -1, false, true}, Case{1, 1, true, true}, Case{1, 0, true, false},
                          Case{2, -1, false, false}, Case{2, 1, true, false}, Case{2, 0, true, true}}) {
        BAPPlanEnd end(3, c.mode, c.condition < 0 ? nullptr : new ValueCondition(c.condition == 1));
        // Both flags start as the opposite of what is expected, so a flag that execute leaves
        // unwritten fails the case.
        bool ok = !c.ok, finished = !c.finished;
        end.execute(*bot, ok, finished);
        EXPECT_EQ(ok, c.ok) << c.mode << " " << c.condition;
        EXPECT_EQ(finished, c.finished) << c.mode << " " << c.condition;
    }
    // Another mode writes neither flag.
    BAPPlanEnd other(3, 5, new ValueCondition(true));
    bool ok = false, finished = true;
    other.execute(*bot, ok, finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(finished);
    // Only the condition held by the last statement is left: each plan end of the loop deleted the
    // condition it was given.
    EXPECT_EQ(ValueCondition::alive, 1);
}

TEST_F(UtilityStatementsTest, IdleAndEvaluateCondition)
{
    // The statement takes the condition over; this pointer is kept to change the value between
    // steps and is valid only while idle lives.
    auto* holds = new ValueCondition(false);
    BAPAIdle idle(holds, 0x8u, 0x1u, 4);
    // The second mask argument fills the upper 32 bits: 0x1 becomes bit 32, while 0x8 stays in the
    // lower half.
    EXPECT_EQ(idle.getInputMask(), (std::uint64_t{1} << 32) | 8u);
    EXPECT_EQ(step(idle), std::make_pair(true, false));
    holds->value = true;
    EXPECT_EQ(step(idle), std::make_pair(true, true));
    std::string text;
    idle.printDebug(false, text);
    EXPECT_EQ(text, "Idling...");

    BAPAEvaluateCondition evaluate(new ValueCondition(true), 2);
    EXPECT_EQ(step(evaluate), std::make_pair(true, true));
    std::ostringstream line;
    evaluate.printDebugLine(line);
    EXPECT_NE(line.str().find("EvaluateCondition([true]"), std::string::npos) << line.str();
    EXPECT_EQ(line.str().back(), '\n');
}

TEST_F(UtilityStatementsTest, SirenHoldsAltFireForItsDurationAndNeverFinishes)
{
    BAPASiren siren(1.0, 0);
    // The window is counted from 100 and leaves out its end: at 100.999 the input is still held,
    // at 101.0 it is released.
    for (double t : {0.0, 0.5, 0.999}) {
        world.timer.gameTime = 100.0 + t;
        EXPECT_EQ(step(siren), std::make_pair(true, false));
        EXPECT_EQ(value(game::PIAltFire), 1.0f) << t;
    }
    // Past the window the statement keeps writing 0 at each step and still does not finish.
    for (double t : {1.0, 5.0}) {
        world.timer.gameTime = 100.0 + t;
        EXPECT_EQ(step(siren), std::make_pair(true, false));
        EXPECT_EQ(value(game::PIAltFire), 0.0f) << t;
    }
}

TEST_F(UtilityStatementsTest, ReportEnemyAtMostOnceEveryFiveSeconds)
{
    ScriptedAIObject enemy;
    const int handle = record(enemy, informationTypeBit(ITSoldier), 1);
    BAPAReportEnemyToTeam report(at(handle), 0);
    EXPECT_EQ(step(report), std::make_pair(true, true));
    ASSERT_EQ(world.game.reportedEnemies.size(), 1u);
    EXPECT_EQ(world.game.reportedEnemies[0], &enemy);
    // The limit itself does not count as elapsed: 105.0 is still too early, 105.01 is late enough.
    // A step that has to wait is ok but unfinished, and it adds no report.
    world.timer.gameTime = 105.0;
    EXPECT_EQ(step(report), std::make_pair(true, false));
    world.timer.gameTime = 105.01;
    EXPECT_EQ(step(report), std::make_pair(true, true));
    EXPECT_EQ(world.game.reportedEnemies.size(), 2u);
}

TEST_F(UtilityStatementsTest, RevivePressesForOneUpdateOnceCrouched)
{
    // It takes three steps: in pose 1 the statement only asks for the crouch and leaves fire
    // unwritten, in pose 2 it presses fire, and the step after that releases fire and finishes.
    BAPARevive revive(0);
    m_self.pose = 1;
    EXPECT_EQ(step(revive), std::make_pair(true, false));
    EXPECT_EQ(value(game::PIFire), kUnwritten);
    EXPECT_EQ(bot->getRequestedStance(), BSCrouch);
    m_self.pose = 2;
    EXPECT_EQ(step(revive), std::make_pair(true, false));
    EXPECT_EQ(value(game::PIFire), 1.0f);
    EXPECT_EQ(step(revive), std::make_pair(true, true));
    EXPECT_EQ(value(game::PIFire), 0.0f);
}

TEST_F(UtilityStatementsTest, ChangeWeaponAndZoom)
{
    // Not yet active: fire buttons released, activation pressed, running.
    armament.current = 0;
    // Weapon index 1 is the second weapon, whose activation input is 15, hence bit 15 of the mask.
    BAPAChangeWeapon change(*bot, 1, 0);
    EXPECT_EQ(change.getInputMask(), std::uint64_t{1} << 15);
    EXPECT_EQ(step(change), std::make_pair(true, false));
    EXPECT_EQ(value(15), 1.0f);
    EXPECT_EQ(value(game::PIFire), 0.0f);
    EXPECT_EQ(value(game::PIReload), 0.0f);
    // Active: everything released, finished in the same step.
    armament.current = 1;
    // Without this, the zeros and the press of the step before would still be there, and the
    // checks could pass on old values.
    clearInputs();
    EXPECT_EQ(step(change), std::make_pair(true, true));
    EXPECT_EQ(value(15), 0.0f);
    EXPECT_EQ(value(game::PIAltFire), 0.0f);
    // A vehicle presses once and finishes; no object fails.
    ScriptedAIObject tank;
    // The tank shares the soldier's armament, where weapon 1 is already current. The press is
    // written all the same, and the fire button is not touched.
    tank.armament = &armament;
    own(record(tank, informationTypeBit(ITGround), 1, {PITArmament}));
    clearInputs();
    BAPAChangeWeapon vehicle(*bot, 1, 0);
    EXPECT_EQ(step(vehicle), std::make_pair(true, true));
    EXPECT_EQ(value(15), 1.0f);
    EXPECT_EQ(value(game::PIFire), kUnwritten);
    own(-1);
    EXPECT_EQ(step(vehicle), std::make_pair(false, true));

    // Zoom: a moving soldier whose weapon is not zoomed writes 0.
    own(soldier);
    // Weapon 1 is still the current one from above, so it is this weapon's zoom input that appears
    // as bit 40 of the mask.
    second.zoomInput = 40;
    second.ready = false;
    BAPAControlZoom zoom(*bot, 0);
    EXPECT_EQ(zoom.getInputMask(), std::uint64_t{1} << 40);
    clearInputs();
    // Has to follow clearInputs, which would overwrite the throttle with 7.
    player.input.values[game::PIThrottle] = 1.0f;
    EXPECT_EQ(step(zoom), std::make_pair(true, true));
    EXPECT_EQ(value(40), 0.0f);
    own(-1);
    EXPECT_EQ(step(zoom), std::make_pair(false, true));
}

TEST_F(UtilityStatementsTest, ChooseWeaponByStrength)
{
    // The result is an index into this list, not a handle. The trailing -1 stands for a slot
    // without a weapon and must be passed over.
    const std::vector<int> handles{weaponHandle(0), weaponHandle(1), weaponHandle(2), -1};
    ASSERT_NE(plan::weapon(handles[2]), nullptr);
    const int type = 3;
    first.clips = second.clips = third.clips = {10};
    first.strengths[type] = 1.0f;
    second.strengths[type] = 3.0f;
    third.strengths[type] = 3.0f;
    // The current weapon at 1 scores 3: tied with the others, the lower
    // index wins.
    EXPECT_EQ(chooseWeaponByStrength(0, type, handles, 7), 0);
    // A weapon of strength 4 wins over the current one wherever it stands.
    third.strengths[type] = 4.0f;
    EXPECT_EQ(chooseWeaponByStrength(0, type, handles, 7), 2);
    // Without ammunition, without admission, or strength 0: not chosen.
    third.clips.clear();
    // With -1 no weapon counts as current, so plain strengths decide: the third has 4 but no
    // clips, and the second's 3 beats the first's 1.
    EXPECT_EQ(chooseWeaponByStrength(-1, type, handles, 7), 1);
    // The last argument admits kinds of weapon: with 1 instead of 7 an indirect weapon is left
    // out, so the first wins with strength 1. Once that is 0 too, the answer is -1.
    second.indirect = true;
    EXPECT_EQ(chooseWeaponByStrength(-1, type, handles, 1), 0);
    first.strengths[type] = 0.0f;
    EXPECT_EQ(chooseWeaponByStrength(-1, type, handles, 1), -1);
}

TEST_F(UtilityStatementsTest, RunOverObjectLeadAndEnd)
{
    // Standing still: the target itself; moving: the two-step lead.
    const math::Vec3 target(0.0f, 0.0f, 20.0f), velocity(2.0f, 0.0f, 0.0f);
    const math::Vec3 still = BAPARunOverObject::leadPoint(math::Vec3(), 0.0f, target, velocity);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.z, 20.0f);
    const math::Vec3 lead = BAPARunOverObject::leadPoint(math::Vec3(), 10.0f, target, velocity);
    // The first estimate is 20 m at 10 m/s, or 2 s, in which the target moves to x = 4. The
    // distance to that point, the root of 4² + 20², gives the second time of about 2.04 s, so the
    // lead is at x = 4.08.
    const float t2 = std::sqrt(16.0f + 400.0f) / 10.0f;
    EXPECT_NEAR(lead.x, 2.0f * t2, 1e-5f);
    EXPECT_NEAR(lead.z, 20.0f, 1e-5f);
    // No own object: running; the target gone: finished.
    BAPARunOverObject run(12345, 0x9u, 0, 0);
    EXPECT_EQ(run.getInputMask(), 0x9u);
    // Handle 12345 has no record, so the target is missing in both steps. That the first one still
    // runs shows that the missing own object is looked at before the target.
    own(-1);
    EXPECT_EQ(step(run), std::make_pair(true, false));
    own(soldier);
    EXPECT_EQ(step(run), std::make_pair(true, true));
}

TEST_F(UtilityStatementsTest, ScanSweepsBetweenTheYawLimits)
{
    AutoControllerTemplate settings;
    settings.m_scanningSpeed = 0.03f; // 0.9 rad per second
    bot->setAutoControllerTemplate(&settings);
    control.limits = math::Vec3(-1.0f, 0.0f, 0.0f);
    control.separateMax = true;
    control.maxLimits = math::Vec3(1.0f, 0.0f, 0.0f);
    BAPAScanForEnemies scan(*bot);
    EXPECT_FALSE(scan.isUnlimited());
    EXPECT_FLOAT_EQ(scan.getSweepAngle(), 0.0f);
    // Each step adds 0.9 and may overshoot a limit; the next step then turns back from the limit
    // itself, not from the overshoot. So 1.8 is followed by 1.0 - 0.9 = 0.1, and -1.7 by -1.0 +
    // 0.9 = -0.1.
    const float expected[] = {0.9f, 1.8f, 0.1f, -0.8f, -1.7f, -0.1f, 0.8f};
    for (float angle : expected) {
        world.timer.gameTime += 1.0;
        bool ok = false, finished = true;
        EXPECT_FALSE(scan.execute(*bot, ok, finished));
        EXPECT_TRUE(ok);
        EXPECT_FALSE(finished);
        EXPECT_NEAR(scan.getSweepAngle(), angle, 1e-4f);
    }

    // Limits 0 and 0: all round, wrapped after a full turn.
    control.maxLimits = control.limits = math::Vec3();
    BAPAScanForEnemies round(*bot);
    EXPECT_TRUE(round.isUnlimited());
    // Seven steps of 0.9 make 6.3, just over a full turn, which leaves about 0.017 after the wrap.
    for (int i = 0; i < 7; ++i) {
        world.timer.gameTime += 1.0;
        bool ok = true, finished = false;
        round.execute(*bot, ok, finished);
    }
    EXPECT_NEAR(round.getSweepAngle(), 6.3f - 6.28318531f, 1e-4f);

    // Flipping out: fire, alt-fire and a spin; the sweep waits and then
    // covers the whole time since its last step.
    bot->setAutoController(true);
    // The bot keeps a pointer to the settings, so a change made here takes effect at the next step
    // without setting the template again.
    settings.m_flipOutAtHealth = 2.0f;
    clearInputs();
    const float before = round.getSweepAngle();
    world.timer.gameTime += 1.0;
    bool ok = true, finished = false;
    round.execute(*bot, ok, finished);
    EXPECT_EQ(value(game::PIFire), 1.0f);
    EXPECT_EQ(value(game::PIAltFire), 1.0f);
    EXPECT_EQ(value(control.lookHorizontalControl()), -1.0f);
    EXPECT_EQ(round.getSweepAngle(), before);
    settings.m_flipOutAtHealth = 0.0f;
    world.timer.gameTime += 1.0;
    round.execute(*bot, ok, finished);
    // Two seconds have passed since the last sweep step, one of them spent flipping out, and 2 x
    // 0.9 = 1.8.
    EXPECT_NEAR(round.getSweepAngle(), before + 1.8f, 1e-4f);
}

TEST_F(UtilityStatementsTest, DataStatements)
{
    ScriptedAIObject crate;
    crate.place(3.0f, 0.0f, 4.0f);
    const int handle = record(crate, 0, 1);
    BAPAMoveAwayFromObject away(handle, 25.0f, new ValueCondition(true), 1u, 0u, 0);
    EXPECT_FALSE(away.isTargetMobile());
    // Stepping this statement fails and finishes at once, even though its end condition is true;
    // its content is read through the getters.
    EXPECT_EQ(step(away), std::make_pair(false, true));
    EXPECT_EQ(away.getObjectPosition().x, 3.0f);
    // The position is looked up through the handle at each call, so it follows the object instead
    // of keeping the place it had at construction.
    crate.place(5.0f, 0.0f, 4.0f);
    EXPECT_EQ(away.getObjectPosition().x, 5.0f);
    EXPECT_TRUE(away.isEndConditionMet(*bot));
    // A handle without a record gives the zero position, and a null condition counts as not met.
    BAPAMoveAwayFromObject gone(99999, 25.0f, nullptr, 0u, 0u, 0);
    EXPECT_EQ(gone.getObjectPosition().x, 0.0f);
    EXPECT_FALSE(gone.isEndConditionMet(*bot));

    m_self.place(0.0f, 0.0f, 0.0f);
    BAPALookAtPoint look(math::Vec3(3.0f, 0.0f, 4.0f), 0.1f, nullptr, 0u, 2u, 0);
    EXPECT_EQ(look.getInputMask(), std::uint64_t{2} << 32);
    math::Vec3 d;
    bool valid = false;
    look.getTarget(*bot, d, valid);
    EXPECT_TRUE(valid);
    // The target comes back as a unit direction from the own object: (3, 0, 4) has length 5, which
    // gives (0.6, 0, 0.8).
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.z, 0.8f);
    own(-1);
    look.getTarget(*bot, d, valid);
    EXPECT_FALSE(valid);
    // Without an own object the direction is set back to zero, so the 0.6 of the call before does
    // not stay behind.
    EXPECT_EQ(d.x, 0.0f);
}

} // namespace
} // namespace ai
