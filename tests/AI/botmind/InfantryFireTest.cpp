// The infantry fire behaviour (target scoring, keep band, weapon choice)
// and its pattern's plans, built for a scripted bot and printed as the
// bot manager's plan dump prints them.

#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPPlanControl.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPConditionLookDeviation.h"
#include "AI/AIBotActionPlan/BAPUtilityStatements.h"
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"
#include "AI/AIBotActionPlan/BAPWeaponStatements.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/AIMain.h"
#include "FireFixtures.h"
#include "SAIFixtures.h"
#include "SquadFixtures.h"
#include "StrategicSideFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace ai::test {
namespace {

// The helpers and several tests compare this with getButton() to pick out the fire triggers,
// because a plan can hold triggers on other inputs too, such as the reload trigger in the dump of
// the object that cannot move.
constexpr int kFireInput = 8;

// The fire trigger's wait before its first press; -1 without one.
double fireDelay(FireFixture& f, BAPStatement* plan)
{
    // A trigger stores its start as an absolute game time, so the current time is taken off to get
    // the wait. Plain triggers are searched before the continuous ones, and the first one on the
    // fire input decides the result.
    for (BAPATrigger* t : FireFixture::all<BAPATrigger>(plan))
        if (t->getButton() == kFireInput)
            return t->getStartTime() - f.world.timer.gameTime;
    for (BAPATriggerContinously* t : FireFixture::all<BAPATriggerContinously>(plan))
        if (t->getButton() == kFireInput)
            return t->getStartTime() - f.world.timer.gameTime;
    // The callers expect waits of zero or more, so -1 fails their checks and a plan that lost its
    // fire trigger cannot pass for one that fires at once.
    return -1.0;
}

// Every condition under the condition, itself included.
void conditionsIn(const BAPCondition* c, std::vector<const BAPCondition*>& out)
{
    // A null condition adds nothing, so a trigger's abort condition can be handed over without a
    // test by the caller.
    if (!c)
        return;
    // The condition goes in before its children, so the result is in the order of the tree from
    // the top down. The pointers still belong to the plan and are of use only while it lives.
    out.push_back(c);
    // Only list conditions are descended into; whatever else is met counts as a leaf.
    if (auto* list = dynamic_cast<const BAPConditionList*>(c))
        for (const BAPCondition* child : list->getConditions())
            conditionsIn(child, out);
}

// The arrival and second distances of the first MoveToObjectFinding printed
// with the second distance given.
bool moveDistances(const std::string& text, float second, float& arrival)
{
    std::smatch m;
    std::ostringstream pattern;
    // The known distance is put into the pattern as a stream prints it, so 11.0f looks for
    // "MoveToObjectFinding(11, " and captures the number behind it. This follows the dump's
    // format: if the dump printed 11.0, no move would be found.
    pattern << "MoveToObjectFinding\\(" << second << ", ([0-9.e+-]+)\\)";
    // On failure the arrival distance is left as the caller set it, so the return value has to be
    // checked before it is used.
    if (!std::regex_search(text, m, std::regex(pattern.str())))
        return false;
    arrival = std::stof(m[1]);
    return true;
}

// An armed bot (one weapon of the type) facing one enemy 20 m away; the
// behaviour has chosen it.
std::unique_ptr<Behaviour> engage(FireFixture& f, PlacedObject*& target, int type = 0,
                                  std::uint32_t ownTypes = FireFixture::bit(ITSoldier))
{
    f.weapon(type, 1.0f);
    f.arm(ownTypes);
    target = &f.enemy({20, 0, 0});
    auto b = f.fire();
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. A failure here is recorded, but the calling test runs on with the
    // behaviour it gets.
    EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f);
    return b;
}

// Tests that need a single bot derive from this class and call the FireFixture helpers as their
// own members. Tests that walk through a table use plain TEST and build a FireFixture in each
// round, so that no record, plan or target of one case reaches the next.
class InfantryFireTest : public ::testing::Test, public FireFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a fixture
    // that did not initialise.
    void SetUp() override { ASSERT_TRUE(initialised); }
    // The member hides the free function of the same name, hence the qualified call; without it
    // the call would look for an overload among the members and not compile.
    double fireDelay(BAPStatement* plan) { return test::fireDelay(*this, plan); }
    std::unique_ptr<Behaviour> engage(int type = 0, std::uint32_t ownTypes = FireFixture::bit(ITSoldier))
    {
        return test::engage(*this, target, type, ownTypes);
    }
    // Set by engage() to the enemy it placed. It stays null in tests that place their own enemies,
    // so those must not read it.
    PlacedObject* target = nullptr;
};

// ---- Target scoring.

TEST(InfantryFire, NoEnemyWorthFiringAtGivesNoUrgency)
{
    const struct {
        const char* what;
        int setup; // 0 no records, 1 own side, 2 dead, 3 marked unfireable, 4 not visible
    } cases[] = {{"no records", 0}, {"own side", 1}, {"dead", 2}, {"fire value -100", 3}, {"only noticed", 4}};
    // Case 0 passes through both branches below and leaves the bot with no record. The others each
    // spoil one single thing about an object that is otherwise 10 m away and known to the bot, so
    // each reason to pass a target over is tested by itself.
    for (const auto& c : cases) {
        FireFixture f;
        f.weapon(0, 1.0f);
        f.arm(FireFixture::bit(ITSoldier));
        if (c.setup == 1) {
            PlacedObject& friendObject = f.place(FireFixture::bit(ITSoldier), {10, 0, 0});
            f.see(friendObject.handle, {10, 0, 0});
        } else if (c.setup >= 2) {
            PlacedObject& e = f.enemy({10, 0, 0});
            if (c.setup == 2)
                e.physical.hitPoints = 0.0f;
            // The reference points into the bot's own records, so the changes below act on what
            // the bot knows of the enemy and not on the enemy itself.
            TargetRecord& r = f.fireBot->records[e.handle];
            if (c.setup == 3) {
                // The same mark and the same value of -100 are what the pattern leaves on a target
                // it has no weapon for; see NoWeaponMarksTheTargetAndKeepsThePlan.
                r.set(TFFireMark);
                r.fireValue = -100;
            }
            if (c.setup == 4)
                r.clear(TFVisible);
        }
        auto b = f.fire();
        // The pattern is switched on by hand first. Otherwise the check that it is inactive would
        // hold even if the evaluation never switched it off.
        f.asFire(*b).getPattern()->activateFor(*f.bot);
        EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 0.0f) << c.what;
        EXPECT_FALSE(b->getPattern()->isActiveFor(*f.bot)) << c.what;
        // It had no target and has none: nothing changed to plan anew for.
        EXPECT_FALSE(b->needsReplan(*f.bot)) << c.what;
        EXPECT_EQ(b->getTarget(*f.bot), -1) << c.what;
    }
}

// Losing its target asks the bot for a new plan once; a bot that then still
// finds none is not asked again at every evaluation.
TEST(InfantryFire, LosingTheTargetAsksForANewPlanOnce)
{
    FireFixture f;
    f.weapon(0, 1.0f);
    f.arm(FireFixture::bit(ITSoldier));
    PlacedObject& e = f.enemy({10, 0, 0});
    auto b = f.fire();
    // needsReplan tells whether the latest evaluation changed the target. The test walks through
    // three steps: none to the enemy gives true, the enemy to none gives true, and none to none
    // gives false.
    ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f);
    EXPECT_TRUE(b->needsReplan(*f.bot)) << "a new target";
    e.physical.hitPoints = 0.0f;
    EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*f.bot)) << "the target is lost";
    EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 0.0f);
    EXPECT_FALSE(b->needsReplan(*f.bot)) << "still no target";
}

TEST_F(InfantryFireTest, AnEnemyInRangeGivesFiftyAndActivatesThePattern)
{
    weapon(0, 2.0f);
    arm(FireFixture::bit(ITSoldier));
    PlacedObject& e = enemy({20, 0, 0});
    // The flag given to fire() must make no difference to any result checked here, down to the
    // name of the pattern.
    for (bool infantery : {false, true}) {
        auto b = fire(infantery);
        // The scale is not applied.
        EXPECT_EQ(b->evaluateUrgency(*bot, true, 0.25f), 50.0f);
        // One evaluation has to leave the same target in three places: the behaviour, its pattern,
        // which builds the plan from it, and the bot's selected object. The weapon choice, index
        // 0, has to agree between behaviour and pattern as well.
        EXPECT_EQ(b->getTarget(*bot), e.handle);
        EXPECT_EQ(asFire(*b).getWeaponChoice(*bot), 0);
        EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));
        EXPECT_EQ(pattern(*b).getFireTarget(*bot), e.handle);
        EXPECT_EQ(pattern(*b).getFireWeapon(*bot), 0);
        EXPECT_EQ(bot->getSelectedObject(), e.handle);
        EXPECT_EQ(b->getPattern()->getName(), "FireInfantery");
    }
}

TEST_F(InfantryFireTest, ASwimmingSoldierNeverFires)
{
    weapon(0, 2.0f);
    PlacedObject& self = arm(FireFixture::bit(ITSoldier));
    self.object.parts.push_back(&self.seat);
    enemy({20, 0, 0});
    auto b = fire();
    // The order of the poses matters. Pose 0 gives the behaviour a target, so pose 4 then takes
    // one away and a new plan is due; with pose 4 first, nothing would change and needsReplan
    // would be false.
    for (int pose : {0, 4}) {
        self.object.pose = pose;
        // Activated anew in each round, so that the inactive pattern in pose 4 can only come from
        // the evaluation that follows.
        b->getPattern()->activateFor(*bot);
        const float urgency = b->evaluateUrgency(*bot, true, 1.0f);
        EXPECT_EQ(urgency, pose == 4 ? 0.0f : 50.0f) << pose;
        EXPECT_EQ(b->getPattern()->isActiveFor(*bot), pose != 4) << pose;
        if (pose == 4) {
            EXPECT_TRUE(b->needsReplan(*bot));
        }
    }
}

// The current target scores 1; a new one scores ratio times as much.
TEST(InfantryFire, TheCurrentTargetStaysInsideTheKeepBand)
{
    // The pairs close in on the limits from both sides. Normally the switch comes between 1.19 and
    // 1.21 times the current score; with a weapon of kind 3 whose detonator is set, it takes
    // between 9 and 11 times. The expected values must be changed together with the limits in the
    // scoring.
    const struct {
        const char* what;
        float ratio;
        bool kindThreeHeld;
        bool switches;
    } cases[] = {
        {"10 against 11.9", 1.19f, false, false}, {"10 against 12.1", 1.21f, false, true},
        {"held kind 3: 9 times", 9.0f, true, false}, {"held kind 3: 11 times", 11.0f, true, true},
    };
    for (const auto& c : cases) {
        FireFixture f;
        ScriptedWeapon& w = f.weapon(0, 1.0f);
        // Strengths are held by target type. The weapon keeps 1.0 against type 0, the current
        // target, and gets the ratio against type 1, the rival, so this one number sets how far
        // the rival is ahead.
        w.strengths[1] = c.ratio;
        if (c.kindThreeHeld) {
            w.weaponKind = 3;
            w.detonator = 1;
            // Look along the line of the rival, which stays in range.
        }
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& current = f.enemy({20, 0, 0}, 0);
        auto b = f.fire();
        // The first target is chosen while it is the only enemy. Had both been placed before this
        // evaluation, the better one would simply win and there would be no current target to
        // keep.
        ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f);
        ASSERT_EQ(b->getTarget(*f.bot), current.handle);
        // The rival is also 20 m away, so the distance gives neither of them an advantage and the
        // strengths decide.
        PlacedObject& rival = f.enemy({0, 0, 20}, 1);
        EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f) << c.what;
        EXPECT_EQ(b->getTarget(*f.bot), c.switches ? rival.handle : current.handle) << c.what;
        EXPECT_EQ(b->needsReplan(*f.bot), c.switches) << c.what;
        // The pattern keeps its own note of the change, and it has to agree with the behaviour's
        // wish for a new plan: both true on a switch, both false when the target stays.
        EXPECT_EQ(f.pattern(*b).hasFireTargetChanged(*f.bot), c.switches) << c.what;
    }
}

TEST(InfantryFire, OnlyFiringWeaponsWithAmmunitionScore)
{
    for (int type = 0; type <= 10; ++type) {
        // An ammunition count of -1 does not mean empty: it scores just as 30 does, and only 0
        // rules a weapon out.
        for (int ammo : {30, -1, 0}) {
            FireFixture f;
            f.weapon(type, 1.0f).ammoCount = ammo;
            f.arm(FireFixture::bit(ITSoldier));
            f.enemy({20, 0, 0});
            auto b = f.fire();
            // Types 1, 2, 4, 6 and 9 give no urgency here even with 30 rounds. Type 9 is not ruled
            // out for good: it needs a target that is reported and ahead, and this enemy stands at
            // +x without the indirect flag. The next test covers that case.
            const bool fires = type != 1 && type != 2 && type != 4 && type != 6 && type != 9 && ammo != 0;
            EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), fires ? 50.0f : 0.0f)
                << "type " << type << " ammo " << ammo;
        }
    }
}

TEST_F(InfantryFireTest, AFireAndForgetWeaponNeedsAReportedTargetAhead)
{
    weapon(9, 1.0f);
    arm(FireFixture::bit(ITSoldier));
    // The scripted object looks along +z.
    PlacedObject& e = enemy({0, 0, 30});
    auto b = fire();
    // The enemy is straight ahead but not reported yet, so being ahead is not enough. Setting the
    // flag on the record is the single change before the next evaluation, which then gives 50.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
    fireBot->records[e.handle].set(TFIndirect);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 50.0f);
    // The object and the bot's record of it are both moved, so the result does not hang on which
    // of the two positions the scoring reads. At +x the enemy stands 90 degrees off the line of
    // sight, and being reported no longer helps.
    e.object.place(30, 0, 0);
    fireBot->records[e.handle].position = {30, 0, 0};
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
}

TEST_F(InfantryFireTest, TheQuickEvaluationKeepsTheUrgencyWhileTheTargetIsKnown)
{
    // The short range makes the later move to 500 m matter: a full evaluation would find the enemy
    // far beyond 30 m, so keeping the 50 shows that the quick pass did not score again.
    weapon(0, 1.0f).maxRange = 30.0f;
    arm(FireFixture::bit(ITSoldier));
    PlacedObject& e = enemy({20, 0, 0});
    auto b = fire();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 50.0f);
    // Far out of range: the quick pass does not look.
    e.object.place(500, 0, 0);
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 50.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
    // The record of the target is gone: the slot gives up.
    ObjectHandleTable& records = objectInformationTable()->table();
    // The pointer has to be fetched while the handle still leads to it. Releasing the handle frees
    // the slot and not the object, so the test deletes the object itself afterwards. The bot's own
    // record of the enemy is left alone: it is the missing entry in the shared table that ends the
    // target.
    auto* gone = static_cast<ObjectInformation*>(records.get(static_cast<std::uint32_t>(e.handle)));
    records.release(static_cast<std::uint32_t>(e.handle));
    delete gone;
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    EXPECT_TRUE(b->needsReplan(*bot));
    // Losing the target switches the pattern off as well. The quick pass after this one therefore
    // has nothing to keep: it returns 0 and, as nothing changed, asks for no plan.
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
    // Inactive: nothing.
    EXPECT_EQ(b->evaluateUrgency(*bot, false, 1.0f), 0.0f);
    EXPECT_FALSE(b->needsReplan(*bot));
}

TEST(InfantryFire, ATargetAtTheBotsOwnPositionOrOfBrokenRangesScoresFinitely)
{
    // Each case aims at a division that could go wrong: a distance of zero, a maximum range of
    // zero, and a range whose width is negative, 10 - 50 = -40. The third still gives 50 with the
    // target at 5 m, below both limits.
    const struct {
        const char* what;
        float minRange, maxRange;
        math::Vec3 at;
        float urgency;
    } cases[] = {
        {"at the bot", 0.0f, 100.0f, {0, 0, 0}, 50.0f},
        {"range 0", 0.0f, 0.0f, {10, 0, 0}, 0.0f},
        {"maximum below minimum", 50.0f, 10.0f, {5, 0, 0}, 50.0f},
    };
    for (const auto& c : cases) {
        FireFixture f;
        ScriptedWeapon& w = f.weapon(0, 1.0f);
        w.minRange = c.minRange;
        w.maxRange = c.maxRange;
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& e = f.enemy(c.at);
        auto b = f.fire();
        EXPECT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), c.urgency) << c.what;
        // The weapon choice keeps a finite share of the strength.
        EXPECT_EQ(f.asFire(*b).chooseWeapon(*f.bot, e.handle, c.at.length()), 0) << c.what;
        if (c.urgency > 0.0f) {
            // A plan is built only when there is a target to fire at. The searches mind upper and
            // lower case, so the "InfoWrapper" at the head of a fire plan is not taken for "inf".
            const std::string plan = FireFixture::plainText(f.plan(*b));
            EXPECT_EQ(plan.find("nan"), std::string::npos) << c.what << "\n" << plan;
            EXPECT_EQ(plan.find("inf"), std::string::npos) << c.what << "\n" << plan;
        }
    }
}

// ---- Weapon choice.

TEST(InfantryFire, TheActiveWeaponKeepsANearTie)
{
    // Weapon 0 is the active one. A rival that is 2 percent stronger does not displace it, one
    // that is 4 percent stronger does, so the advantage of the active weapon lies between the two.
    const struct {
        float second;
        int chosen;
    } cases[] = {{1.02f, 0}, {1.04f, 1}};
    for (const auto& c : cases) {
        FireFixture f;
        f.weapon(0, 1.0f);
        f.weapon(0, c.second);
        f.arm(FireFixture::bit(ITSoldier));
        f.enemy({20, 0, 0});
        auto b = f.fire();
        ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f);
        EXPECT_EQ(f.asFire(*b).getWeaponChoice(*f.bot), c.chosen) << c.second;
    }
}

// Weapon 0 (strength 10, the range under test) against weapon 1 (in
// range, strength s): the first wins while what it keeps exceeds s.
TEST(InfantryFire, ARangePenaltyKeepsAShareOfTheStrength)
{
    // The share falls off differently at the two ends. Half a metre beyond the maximum still keeps
    // 0.91 and 5 m beyond keeps 0.1, whereas below the minimum at most about a tenth is left at
    // once: 0.0991 when 0.1 m short and 0.01 when 5 m short.
    const struct {
        const char* what;
        float distance;
        float minRange, maxRange;
        float kept; // share of weapon 0's strength
    } cases[] = {
        {"5 beyond the maximum", 105.0f, 0.0f, 100.0f, 0.1f},
        {"just beyond the maximum", 100.5f, 0.0f, 100.0f, 0.91f},
        {"5 below the minimum", 5.0f, 10.0f, 100.0f, 0.01f},
        {"just below the minimum", 9.9f, 10.0f, 100.0f, 0.0991f},
    };
    for (const auto& c : cases) {
        // Each share is tested from 3 percent below and 3 percent above. For 0.91, weapon 0 is
        // worth 9.1; the rival is first 8.827 and loses, then 9.373 and wins. A share that is off
        // by more than 3 percent in either direction fails one of the rounds.
        for (float margin : {0.97f, 1.03f}) {
            FireFixture f;
            ScriptedWeapon& ranged = f.weapon(0, 10.0f);
            ranged.minRange = c.minRange;
            ranged.maxRange = c.maxRange;
            ScriptedWeapon& plain = f.weapon(0, 10.0f * c.kept * margin / 1.0f);
            // The long range keeps the rival free of any penalty beyond the maximum, even at 105
            // m, so its strength counts in full.
            plain.maxRange = 1000.0f;
            // Neither is the active weapon.
            f.armament.current = 5;
            f.arm(FireFixture::bit(ITSoldier));
            PlacedObject& e = f.enemy({c.distance, 0, 0});
            auto b = f.fire();
            EXPECT_EQ(f.asFire(*b).chooseWeapon(*f.bot, e.handle, c.distance), margin < 1.0f ? 0 : 1)
                << c.what << " margin " << margin;
        }
    }
}

TEST(InfantryFire, WithoutAmmunitionOnlyReviveOrCloseCombatIsChosen)
{
    // Of these, type 3 alone is chosen with no ammunition, and that depends on the distance: it is
    // taken at 2 m and refused at 5 m. Types 0 and 7 are refused even at 2 m. A result of -1 means
    // that no weapon was chosen.
    const struct {
        int type;
        float distance;
        int chosen;
    } cases[] = {{0, 2.0f, -1}, {3, 2.0f, 0}, {7, 2.0f, -1}, {3, 5.0f, -1}};
    for (const auto& c : cases) {
        FireFixture f;
        ScriptedWeapon& w = f.weapon(c.type, 1.0f);
        w.ammoCount = 0;
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& e = f.enemy({c.distance, 0, 0});
        f.onMesh(e);
        auto b = f.fire();
        EXPECT_EQ(f.asFire(*b).chooseWeapon(*f.bot, e.handle, c.distance), c.chosen)
            << "type " << c.type << " at " << c.distance;
    }
}

TEST(InfantryFire, AKnifeIsOnlyForASoldierWithinReach)
{
    // The knife, weapon 0, has five times the strength of the other weapon. At 2 m it wins by
    // that; at 4 m it loses in spite of it, so there it is left out and not merely valued a little
    // lower.
    for (float distance : {2.0f, 4.0f}) {
        FireFixture f;
        f.weapon(7, 5.0f);
        f.weapon(0, 1.0f);
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& e = f.enemy({distance, 0, 0});
        f.onMesh(e);
        auto b = f.fire();
        EXPECT_EQ(f.asFire(*b).chooseWeapon(*f.bot, e.handle, distance), distance < 3.0f ? 0 : 1) << distance;
    }
}

TEST_F(InfantryFireTest, WeaponsThatCannotBeSelectedOrSeeThroughAreLeftOut)
{
    // The strengths fall from 5 to 4 to 1, so the index chosen tells which weapons were left out:
    // 0 would mean that the unselectable one was allowed, and 1 that the opaque one was.
    ScriptedWeapon& hidden = weapon(0, 5.0f);
    hidden.selectable = false;
    ScriptedWeapon& opaque = weapon(0, 4.0f);
    opaque.throughTransparent = false;
    weapon(0, 1.0f);
    arm(FireFixture::bit(ITSoldier));
    PlacedObject& e = enemy({20, 0, 0});
    auto b = fire();
    EXPECT_EQ(asFire(*b).chooseWeapon(*bot, e.handle, 20.0f), 2);
    // Out of sight the opaque one may fire (at where the target was).
    fireBot->records[e.handle].set(TFOutOfSight);
    // With the target out of sight, weapon 1 comes back in and beats weapon 2 by its strength.
    // Weapon 0 would be stronger still, but it cannot be selected whatever the bot sees.
    EXPECT_EQ(asFire(*b).chooseWeapon(*bot, e.handle, 20.0f), 1);
}

// ---- The pattern.

using InfantryFirePatternTest = InfantryFireTest;

TEST_F(InfantryFirePatternTest, APositionAloneBuildsNoPlan)
{
    weapon(0, 1.0f);
    arm(FireFixture::bit(ITSoldier));
    auto b = fire();
    // An empty plan stands in for whatever the bot is doing. If plan() hands back this same
    // pointer, the pattern has built nothing and left the bot's plan in place; the tests below use
    // the same means.
    auto* running = new BAPSerial(0, -1);
    bot->setCurrentPlan(running);
    const math::Vec3 point(5, 0, 5);
    // The pattern keeps the position, but the target stays -1. A plan is built round a target, so
    // the request for one below returns the running plan and switches the pattern off.
    asFire(*b).activateForPosition(me->handle, &point, *bot, 0);
    EXPECT_EQ(pattern(*b).getFireTarget(*bot), -1);
    EXPECT_EQ(pattern(*b).getFirePosition(*bot), point);
    EXPECT_EQ(plan(*b), running);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
}

TEST_F(InfantryFirePatternTest, ATargetWhoseRecordIsGoneKeepsTheRunningPlan)
{
    auto b = engage();
    auto* running = new BAPSerial(0, -1);
    bot->setCurrentPlan(running);
    // This removes what the bot itself knows of the target, after the behaviour has already chosen
    // it. The shared table still has the object, unlike in the quick evaluation test above, so the
    // pattern has to look at the bot's records once more when it builds a plan.
    fireBot->records.erase(target->handle);
    EXPECT_EQ(plan(*b), running);
    EXPECT_FALSE(b->getPattern()->isActiveFor(*bot));
}

// An occupied target scores through its crew's strengths and stays finite.
TEST_F(InfantryFirePatternTest, AnOccupiedTargetScoresThroughItsCrew)
{
    weapon(0, 1.0f);
    arm(bit(ITSoldier));
    // Two vehicles alike at 30 m; the later one has a crew. Without the
    // crew's term they tie and the first would stay.
    PlacedObject& empty = enemy({30, 0, 0}, 1, bit(ITGround));
    PlacedObject& crewed = enemy({0, 0, 30}, 1, bit(ITGround));
    // In a tie the enemy with the lower handle stays. The test needs the empty vehicle to be that
    // one, since otherwise the crewed vehicle could win by the tie alone and its crew would prove
    // nothing.
    ASSERT_LT(empty.handle, crewed.handle);
    auto b = fire();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 50.0f);
    EXPECT_EQ(b->getTarget(*bot), empty.handle);
    crewed.unit.occupied = true;
    // Forgets the current target. Without this the empty vehicle would have the keep band on its
    // side, and the crewed one would have to beat it by that margin as well.
    b->resetFor(*bot);
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 50.0f);
    EXPECT_EQ(b->getTarget(*bot), crewed.handle);
}

// Two crewed vehicles alike, 110 m away beyond the rifle's 100: the one
// inside the bot's objective (its home area with its side's strategic AI)
// outweighs the one outside; without an objective, with one round neither
// or with a home id that names no area they tie and the first stays.
TEST(InfantryFire, ATargetInsideTheBotsObjectiveOutweighsOneOutside)
{
    const struct {
        const char* home; // area name, "" for none, "?" for an id naming none
        bool second;
    } cases[] = {{"", false}, {"?", false}, {"second", true}, {"first", false}, {"neither", false}};
    for (const auto& c : cases) {
        FireFixture f;
        StrategicSide strategic;
        ASSERT_TRUE(strategic.ready());
        // The first two areas are centred on the positions of the two vehicles, and the third is
        // far from both. All three exist in every case, so the cases differ in nothing but the
        // home they give the bot.
        AIStrategicObject* areas[] = {strategic.area("first", 110, 0), strategic.area("second", 0, 110),
                                      strategic.area("neither", -200, -200)};
        for (AIStrategicObject* a : areas)
            ASSERT_NE(a, nullptr);
        f.weapon(0, 1.0f);
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& first = f.enemy({110, 0, 0}, 1, FireFixture::bit(ITGround));
        PlacedObject& second = f.enemy({0, 0, 110}, 1, FireFixture::bit(ITGround));
        for (PlacedObject* e : {&first, &second}) {
            e->unit.occupied = true;
            f.onMesh(*e);
        }
        const std::string home = c.home;
        // Homes are kept by player index and hold the index of an area, not its name. With an
        // empty name no entry is made at all, while 17 is an entry that leads to no area, as only
        // three were made; both must count as having no objective.
        if (home == "?")
            strategic.sai.homes[f.bot->getPlayerIndex()] = 17;
        else if (!home.empty())
            strategic.sai.homes[f.bot->getPlayerIndex()] = strategic.objects.findArea(home)->getIndex();
        auto b = f.fire();
        ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f) << home;
        // The vehicle at the second position is expected in one case alone. In the others the
        // first one wins, either by its area or because the two tie.
        EXPECT_EQ(b->getTarget(*f.bot), c.second ? second.handle : first.handle) << home;
    }
}

TEST_F(InfantryFirePatternTest, NoWeaponMarksTheTargetAndKeepsThePlan)
{
    auto b = engage();
    auto* running = new BAPSerial(0, -1);
    bot->setCurrentPlan(running);
    // Weapon index -1 tells the pattern that there is a target but nothing to fire at it with. The
    // behaviour had chosen weapon 0, so this call replaces its choice.
    pattern(*b).activateForTarget(*bot, target->handle, -1, 0, 0);
    EXPECT_EQ(plan(*b), running);
    const TargetRecord& r = fireBot->records[target->handle];
    EXPECT_TRUE(r.has(TFFireMark));
    EXPECT_EQ(r.reason, TRFireMark);
    EXPECT_EQ(r.fireValue, -100);
    // The pattern stays active here, unlike when the record is gone. It is the mark on the record
    // that ends the matter, at the next full evaluation, which skips the target and gives 0.
    EXPECT_TRUE(b->getPattern()->isActiveFor(*bot));
    // The behaviour now passes the target over.
    EXPECT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 0.0f);
}

TEST(InfantryFirePattern, TheFirstShotWaitsAReactionTime)
{
    // The bounds follow (1 - skill) times 1.5 to 2.5 seconds: 0.5 gives 0.75 to 1.25, 0.29 gives
    // 0.71 x 1.5 = 1.065 to 0.71 x 2.5 = 1.775, and 1.0 gives no wait. While the fire plan already
    // runs, skill 0.5 does not wait again, but 0.29 still does.
    const struct {
        const char* what;
        float skill;
        bool ownPlanRunning;
        double low, high; // the wait lies in [low, high)
    } cases[] = {
        {"skill 0.5, another plan", 0.5f, false, 0.75, 1.25},
        {"skill 1.0", 1.0f, false, 0.0, 1e-9},
        {"skill 0.29, its own plan", 0.29f, true, 1.065, 1.775},
        {"skill 0.5, its own plan", 0.5f, true, 0.0, 1e-9},
    };
    for (const auto& c : cases) {
        FireFixture t;
        t.world.game.botSkill = c.skill;
        PlacedObject* target = nullptr;
        auto b = engage(t, target);
        // The plan is marked as the fire behaviour's own by the kFire given to it, where other
        // tests give 0, and the fixture is told that it is running. This is the state of a bot
        // that is already firing when it gets its next plan.
        if (c.ownPlanRunning) {
            t.bot->setCurrentPlan(new BAPSerial(FireFixture::kFire, -1));
            t.fireBot->running = true;
        }
        BAPStatement* p = t.plan(*b);
        ASSERT_NE(p, nullptr) << c.what;
        const double wait = fireDelay(t, p);
        EXPECT_GE(wait, c.low) << c.what;
        EXPECT_LT(wait, c.high) << c.what;
    }
}

TEST_F(InfantryFirePatternTest, AutoControllersWaitTheirReactionTimeAndKnivesNever)
{
    AutoControllerTemplate controller;
    // The wait is this time as it stands: 0.4 s, with no spread and no share of the bot's skill.
    controller.m_reactionTime = 0.4f;
    controller.m_useSiren = true;
    controller.m_reportEnemiesToTeam = true;
    {
        auto b = engage(0, FireFixture::bit(ITGround));
        bot->setAutoController(true);
        bot->setAutoControllerTemplate(&controller);
        BAPStatement* p = plan(*b);
        EXPECT_NEAR(fireDelay(p), 0.4, 1e-6);
        EXPECT_EQ(all<BAPASiren>(p).size(), 1u);
        EXPECT_EQ(all<BAPAReportEnemyToTeam>(p).size(), 1u);
        bot->setAutoController(false);
        // The template is a local of this test while the bot belongs to the fixture and outlives
        // it, so the pointer has to be cleared before the test ends.
        bot->setAutoControllerTemplate(nullptr);
        // Discards the plan built for the controller, so that the next call has to build one. The
        // siren and the report must then be missing, since they come from the template and not
        // from the target or the weapon.
        dropPlan();
        p = plan(*b);
        EXPECT_TRUE(all<BAPASiren>(p).empty());
        EXPECT_TRUE(all<BAPAReportEnemyToTeam>(p).empty());
    }
}

TEST_F(InfantryFirePatternTest, ACloseCombatWeaponNeverWaits)
{
    // With skill 0 a weapon that does wait would hold its fire for 1.5 to 2.5 seconds, so a wait
    // of exactly 0 can only come from the type of the weapon.
    world.game.botSkill = 0.0f;
    auto b = engage(7);
    EXPECT_EQ(fireDelay(plan(*b)), 0.0);
}

// A titan weapon's trigger starts on its precision alone.
TEST_F(InfantryFirePatternTest, ATitanWeaponFiresOnItsPrecision)
{
    auto b = engage(10);
    int triggers = 0;
    for (BAPATrigger* t : all<BAPATrigger>(plan(*b))) {
        if (t->getButton() != kFireInput)
            continue;
        ++triggers;
        // The condition is checked before its type is read. It has to be the precision condition
        // itself: one wrapped in a list with others would show the type of the list.
        ASSERT_NE(t->getStartCondition(), nullptr);
        EXPECT_EQ(t->getStartCondition()->getType(), BAPCTPrecision);
    }
    // The checks in the loop say nothing if no trigger uses the fire input, so the count makes
    // sure that there was one, and no second.
    EXPECT_EQ(triggers, 1);
}

TEST_F(InfantryFirePatternTest, AFireAndForgetWeaponGetsItsShortPlan)
{
    weapon(9, 1.0f);
    arm(bit(ITSoldier));
    // A fire-and-forget weapon needs a reported target ahead.
    PlacedObject& e = enemy({0, 0, 20});
    fireBot->records[e.handle].set(TFIndirect);
    auto b = fire();
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 50.0f);
    BAPStatement* p = plan(*b);
    // The whole text is compared, so any added step shows up. The plan changes the weapon and
    // then, over and over, presses fire once the weapon is active. It has no move, no aiming and
    // no reload, which the longer plans have.
    EXPECT_EQ(plainText(p), "InfoWrapper(Fire)\n"
                            "{\n"
                            "\tSerial combiner(0)\n"
                            "\t{\n"
                            "\t\t/*Active serial statement*/\n"
                            "\t\tChangeWeapon\n"
                            "\t\twhile(true)\n"
                            "\t\t{\n"
                            "\t\t\tTrigger(PIFire)\n"
                            "\t\t\t[\n"
                            "\t\t\t\tStartCondition:  Weapon active\n"
                            "\t\t\t\tStopCondition:   \n"
                            "\t\t\t]\n"
                            "\t\t}\n"
                            "\t}\n"
                            "}\n");
    // Not shared with the squad, and the trigger taps.
    EXPECT_TRUE(all<BAPATrigger>(p).front()->getReleaseAfterPress());
}

TEST(InfantryFirePattern, GuidedWeaponsStopOnDeviationAndLock)
{
    for (int kind : {1, 2, 3, 4}) {
        FireFixture t;
        t.weapon(0, 1.0f).weaponKind = kind;
        t.arm(FireFixture::bit(ITSoldier));
        t.enemy({20, 0, 0});
        auto b = t.fire();
        ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
        BAPStatement* p = t.plan(*b);
        std::vector<const BAPCondition*> stops;
        for (BAPATrigger* trigger : FireFixture::all<BAPATrigger>(p))
            if (trigger->getButton() == kFireInput)
                conditionsIn(trigger->getAbortCondition(), stops);
        // Both start at values that fail if nothing is found: 0 is far from the cosine of a few
        // degrees, and false is wrong for the kinds that need the lock.
        float cosLimit = 0.0f;
        bool lock = false;
        for (const BAPCondition* c : stops) {
            if (auto* deviation = dynamic_cast<const BAPConditionLookDeviation*>(c))
                cosLimit = deviation->getCosLimit();
            lock = lock || dynamic_cast<const BAPConditionWeaponHasLockOnTarget*>(c);
        }
        // Kind 2 may stray 5 degrees, cosine about 0.9962, and the others 3 degrees, cosine about
        // 0.9986. The tolerance of 1e-6 tells them apart easily. The lock condition belongs to
        // kinds 1 and 2 alone.
        EXPECT_NEAR(cosLimit, std::cos((kind == 2 ? 5.0f : 3.0f) * 3.14159265f / 180.0f), 1e-6f) << kind;
        EXPECT_EQ(lock, kind <= 2) << kind;
    }
}

TEST(InfantryFirePattern, OnlySoldiersZoom)
{
    for (std::uint32_t types : {FireFixture::bit(ITSoldier), FireFixture::bit(ITGround)}) {
        FireFixture t;
        // The weapon can zoom in both rounds, so a missing zoom control for the second bot comes
        // from what the bot is and not from what it carries.
        t.weapon(0, 1.0f).zoomInput = 20;
        t.arm(types);
        t.enemy({20, 0, 0});
        auto b = t.fire();
        ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
        EXPECT_EQ(FireFixture::all<BAPAControlZoom>(t.plan(*b)).size(), types == FireFixture::bit(ITSoldier) ? 1u : 0u);
    }
}

TEST_F(InfantryFirePatternTest, TheRunningPlanStaysUntilTargetWeaponOrCloseRangeFireChange)
{
    auto b = engage();
    BAPStatement* first = plan(*b);
    ASSERT_NE(first, nullptr);
    // From here on the plan counts as running, the state in which the pattern may hand back the
    // plan it has instead of building another.
    fireBot->running = true;
    EXPECT_EQ(plan(*b), first);
    // Changing this setting makes the running plan out of date once. The next call builds a plan
    // and takes note of the new setting, so the call after that returns the same pointer again.
    bot->setCloseRangeFire(true);
    BAPStatement* second = plan(*b);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(plan(*b), second);
    // Activating the pattern again with the same target and the same weapon index changes nothing,
    // so it must not cost the bot its running plan.
    pattern(*b).activateForTarget(*bot, target->handle, 0, 0, 0);
    EXPECT_EQ(plan(*b), second);
}

TEST_F(InfantryFirePatternTest, AnObjectThatCannotMoveFiresFromWhereItStands)
{
    weapon(0, 1.0f);
    armFixed(bit(ITGround));
    enemy({20, 0, 0});
    auto b = fire();
    bot->setAutoController(true);
    ASSERT_EQ(b->evaluateUrgency(*bot, true, 1.0f), 50.0f);
    BAPStatement* p = plan(*b);
    EXPECT_TRUE(all<BAPAMoveToFinding>(p).empty());
    EXPECT_TRUE(all<BAPAMoveToObjectFinding>(p).empty());
    // Read the dump from the inside out: fire is pressed on precision, and only in the branch
    // where the line of fire and the aim are both good; the other branch just keeps aiming. The
    // reload and the aiming wrapper run beside this test, and no move appears anywhere.
    EXPECT_EQ(plainText(p), "InfoWrapper(Fire)\n"
                            "{\n"
                            "\tSerial combiner(0)\n"
                            "\t{\n"
                            "\t\t/*Active serial statement*/\n"
                            "\t\tChangeWeapon\n"
                            "\t\tParallell combiner\n"
                            "\t\t{\n"
                            "\t\t\tResetControls(Move  Look  Trigger)\n"
                            "\t\t\tOverrideSensingAgent\n"
                            "\t\t\tParallell combiner(7)\n"
                            "\t\t\t{\n"
                            "\t\t\t\t/*Force update*/\n"
                            "\t\t\t\tif(WeaponMagAmmo)\n"
                            "\t\t\t\t{\n"
                            "\t\t\t\t\tTrigger(PIReload)\n"
                            "\t\t\t\t\t[\n"
                            "\t\t\t\t\t\tStartCondition:  true\n"
                            "\t\t\t\t\t\tStopCondition:   false\n"
                            "\t\t\t\t\t]\n"
                            "\t\t\t\t}\n"
                            "\t\t\t\tAimingWrapper\n"
                            "\t\t\t\t/*Force update*/\n"
                            "\t\t\t\tif((ObjectLineOfFire && ObjectValidAiming))\n"
                            "\t\t\t\t{\n"
                            "\t\t\t\t\tParallell combiner(14)\n"
                            "\t\t\t\t\t{\n"
                            "\t\t\t\t\t\tAimAt\n"
                            "\t\t\t\t\t\tTrigger(PIFire)\n"
                            "\t\t\t\t\t\t[\n"
                            "\t\t\t\t\t\t\tStartCondition:  (Precision)\n"
                            "\t\t\t\t\t\t\tStopCondition:   \n"
                            "\t\t\t\t\t\t]\n"
                            "\t\t\t\t\t}\n"
                            "\t\t\t\t}\n"
                            "\t\t\t\telse\n"
                            "\t\t\t\t{\n"
                            "\t\t\t\t\tAimAt\n"
                            "\t\t\t\t}\n"
                            "\t\t\t}\n"
                            "\t\t}\n"
                            "\t}\n"
                            "}\n");
}

// ---- The shapes for objects that move.

// A thrown weapon lobbed at a soldier out of sight more than 3 m above
// the bot keeps its distance from 5 m, not from its own minimum.
TEST(InfantryFirePattern, ThrownWeaponsLobWithAMinimumOfFive)
{
    // The two heights lie on either side of the 3 m limit, with everything else alike, so the
    // changed minimum can only come from the height.
    for (float height : {2.0f, 4.0f}) {
        FireFixture f;
        ScriptedWeapon& grenade = f.weapon(0, 1.0f);
        grenade.thrown = true;
        grenade.explosionRadius = 4.0f;
        // The weapon's own minimum is far enough from 5 that the printed range shows which was
        // used: "ObjectDistance(12 <= " at a height of 2 m and "ObjectDistance(5 <= " at 4 m.
        grenade.minRange = 12.0f;
        grenade.maxRange = 40.0f;
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& e = f.enemy({30, height, 0});
        f.onMesh(e);
        f.fireBot->records[e.handle].set(TFOutOfSight);
        auto b = f.fire();
        ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f);
        f.bot->setCloseRangeFire(true);
        const std::string s = FireFixture::plainText(f.plan(*b));
        const float minimum = height > 3.0f ? 5.0f : 12.0f;
        std::ostringstream range;
        range << "ObjectDistance(" << minimum << " <= ";
        EXPECT_NE(s.find(range.str()), std::string::npos) << height << "\n" << s;
    }
}

// The distance a bot keeps: minR + (maxR - minR) x p x max(0.2, skill) x
// (0.8 to 1.2); a close-combat weapon keeps minR + (maxR - minR) x p.
TEST(InfantryFirePattern, ALowSkillKeepsCloserToTheMinimumRange)
{
    // Skill 0.1 is raised to 0.2, so the first weapon keeps 10 + 100 x 0.5 x 0.2 = 20, spread by
    // 0.8 to 1.2 into 18 to 22. Without that floor it would be 14 to 16. The close-combat weapon
    // leaves out skill and spread: 10 + 100 x 0.5 = 60.
    const struct {
        int type;
        float low, high;
    } cases[] = {{0, 18.0f, 22.0f}, {7, 60.0f, 60.0f}};
    for (const auto& c : cases) {
        FireFixture f;
        f.world.game.botSkill = 0.1f;
        ScriptedWeapon& w = f.weapon(c.type, 1.0f);
        w.minRange = 10.0f;
        w.maxRange = 110.0f;
        w.optimalRange = 50.0f;
        f.arm(FireFixture::bit(ITSoldier));
        f.enemy({100, 0, 0});
        auto b = f.fire();
        ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f);
        f.pattern(*b).activateForTarget(*f.bot, b->getTarget(*f.bot), 0, 0, 0);
        const std::string s = FireFixture::plainText(f.plan(*b));
        float arrival = 0.0f;
        // The move is found by its second distance, 11 in both cases, and the distance to keep is
        // read from beside it. The small slack in the checks below allows for rounding in the
        // arithmetic and in the printed text.
        ASSERT_TRUE(moveDistances(s, 11.0f, arrival)) << s;
        EXPECT_GE(arrival, c.low - 1e-4f) << c.type;
        EXPECT_LE(arrival, c.high + 1e-4f) << c.type;
    }
}

TEST(InfantryFirePattern, AChargeAgainstHeavyArmourIsPlacedTwice)
{
    for (int type : {1, 2}) {
        FireFixture t;
        t.weapon(5, 1.0f);
        t.arm(FireFixture::bit(ITSoldier));
        t.enemy({20, 0, 0}, type, FireFixture::bit(ITGround));
        auto b = t.fire();
        ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
        BAPStatement* p = t.plan(*b);
        int placed = 0;
        for (BAPATrigger* trigger : FireFixture::all<BAPATrigger>(p))
            placed += trigger->getButton() == kFireInput && trigger->getReleaseAfterPress();
        EXPECT_EQ(placed, type == 2 ? 2 : 1) << type;
    }
}

// The charge plan's short waits count from when the plan reaches them, not
// from when it was built: after a long walk up to the target the short
// close-in still moves, and the pause before detonating still holds.
TEST(InfantryFirePattern, AChargePlansWaitsCountFromWhenTheyAreReached)
{
    FireFixture t;
    t.weapon(5, 1.0f);
    t.arm(FireFixture::bit(ITSoldier));
    t.enemy({20, 0, 0}, 1, FireFixture::bit(ITGround));
    auto b = t.fire();
    ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
    BAPStatement* p = t.plan(*b);
    const std::vector<BAPAIdle*> idles = FireFixture::all<BAPAIdle>(p);
    ASSERT_EQ(idles.size(), 1u);
    // Stands for a long walk between building the plan and reaching the pause. A pause that
    // counted from the building of the plan would be over by now, and the first execute() would
    // report it finished.
    t.world.timer.gameTime += 30.0;
    bool ok = true, finished = false;
    idles.front()->execute(*t.bot, ok, finished);
    EXPECT_FALSE(finished) << "the pause before detonating ended before it began";
    // The first execute() started the pause, so this time counts from there. The pause has to be
    // over after 0.7 s, which also keeps it from holding for too long.
    t.world.timer.gameTime += 0.7;
    idles.front()->execute(*t.bot, ok, finished);
    EXPECT_TRUE(finished);
    int timedCloseIns = 0;
    // The close-in is a loop that runs while a time condition is not yet true, so it is recognised
    // by a NOT with a time condition as its first child. Other loops of the plan are passed over.
    for (BAPWhile* loop : FireFixture::all<BAPWhile>(p)) {
        auto* notCondition = dynamic_cast<BAPConditionNot*>(loop->getCondition());
        if (!notCondition)
            continue;
        auto* time = notCondition->getConditions().empty()
                         ? nullptr
                         : dynamic_cast<BAPConditionTime*>(notCondition->getConditions().front());
        if (!time)
            continue;
        ++timedCloseIns;
        // False means that the time is not up, so the loop would still run its body. More than 30
        // s have passed since the plan was built, so a time fixed at that moment would be true by
        // now.
        EXPECT_FALSE(time->evaluate(*t.bot)) << "the close-in ended before it began";
    }
    EXPECT_EQ(timedCloseIns, 1);
}

TEST(InfantryFirePattern, DrivingAndAimingAtOnceNeverDrivesAtSoldiers)
{
    for (std::uint32_t targetTypes : {FireFixture::bit(ITSoldier), FireFixture::bit(ITGround)}) {
        FireFixture t;
        t.weapon(0, 1.0f);
        PlacedObject& self = t.arm(FireFixture::bit(ITGround));
        // The bits for driving and for aiming do not overlap, which makes this an object that can
        // do both at once; the tests below set up their vehicles in the same way.
        self.control.drive = 0x3;
        self.control.aim = 0xC;
        PlacedObject& e = t.enemy({60, 0, 0}, 1, targetTypes);
        t.onMesh(e);
        auto b = t.fire();
        ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
        BAPStatement* p = t.plan(*b);
        // Either kind of move counts, towards the target or towards a point, so the plan against a
        // soldier must contain neither.
        const bool moves = !FireFixture::all<BAPAMoveToObjectFinding>(p).empty() || !FireFixture::all<BAPAMoveToFinding>(p).empty();
        EXPECT_EQ(moves, targetTypes != FireFixture::bit(ITSoldier));
    }
}


// Only a "Mech" re-tests at every step whether its aim is valid before it
// chooses between approaching and keeping its range.
TEST(InfantryFirePattern, OnlyAMechRetestsItsAimWhileDriving)
{
    for (const char* vehicle : {"Mech", "Tank"}) {
        FireFixture t;
        // The type number comes from looking up the vehicle's name, and the bot's unit is then
        // given that number. A negative result would mean that the name has no type, and the test
        // stops there.
        const int type = AISettings::instance()->setVehicle(vehicle);
        ASSERT_GE(type, 0);
        t.weapon(0, 1.0f);
        PlacedObject& self = t.arm(FireFixture::bit(ITGround));
        self.control.drive = 0x3;
        self.control.aim = 0xC;
        self.unit.equipment = type;
        PlacedObject& e = t.enemy({60, 0, 0}, 1, FireFixture::bit(ITGround));
        t.onMesh(e);
        auto b = t.fire();
        ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
        const std::string s = FireFixture::plainText(t.plan(*b));
        // Looks for a forced update of a negated test whose body starts straight away with the
        // choice by distance. The pattern allows any number of tabs after a line break, so it
        // holds at whatever depth the plan nests this part.
        const bool retests = std::regex_search(s, std::regex(R"(Force update\*/\n\t*if\(NOT\(\[@\]\)\)\n\t*\{\n\t*if\(ObjectDistance)"));
        EXPECT_EQ(retests, std::string(vehicle) == "Mech") << s;
    }
}


// A grenade out of the soldier target's sight earns its explosive bonus
// over the stronger rifle, except round the area the side has not taken:
// while the target stands within the area's radius of its centre, or while
// the bot moves within 40 m of the area's point (and with fire flag A), the
// rifle is chosen.
TEST(InfantryFire, TheExplosiveBonusStopsRoundTheAreaTheSideHasNotTaken)
{
    const struct {
        const char* name;
        bool area, areaRoundTarget, moving, flagA, grenade;
    } cases[] = {
        {"no area", false, false, false, false, true},
        {"no area, moving", false, false, true, false, true},
        {"area elsewhere, standing", true, false, false, false, true},
        {"area elsewhere, moving", true, false, true, false, false},
        {"target in the area", true, true, false, false, false},
        {"fire flag A", false, false, false, true, false},
    };
    for (const auto& c : cases) {
        FireFixture f;
        StrategicSide strategic;
        ASSERT_TRUE(strategic.ready());
        f.world.timer.gameTime = 100.0;
        const math::Vec3 target(20, 0, 0);
        if (c.area) {
            // The area is either centred on the target or placed at -20, which is 20 m from the
            // bot, inside its 40 m, and 40 m from the target. So the two rules, one for the target
            // and one for the bot, are tested apart.
            ASSERT_NE(c.areaRoundTarget ? strategic.area("target_area", target.x, target.z)
                                        : strategic.area("bot_area", -20, 0),
                      nullptr);
        }
        f.weapon(0, 0.5f);
        // The grenade has less than half the rifle's strength, 0.2 against 0.5, so it can win only
        // if its bonus is worth more than 2.5 times. When the bonus is dropped, the rifle wins
        // clearly.
        ScriptedWeapon& grenade = f.weapon(0, 0.2f);
        grenade.thrown = true;
        grenade.explosionRadius = 4.0f;
        grenade.maxRange = 30.0f;
        f.arm(FireFixture::bit(ITSoldier));
        PlacedObject& e = f.enemy(target);
        f.fireBot->records[e.handle].set(TFOutOfSight);
        f.bot->setFireFlagA(c.flagA);
        PlayerInputRecord& input = f.player.input;
        // The input starts empty, so a bot counts as standing unless the case says otherwise. To
        // move, it needs the throttle both marked as given and set to a value.
        input = PlayerInputRecord();
        if (c.moving) {
            markInput(input, game::PIThrottle);
            input.values[game::PIThrottle] = 1.0f;
        }
        auto b = f.fire();
        EXPECT_EQ(FireFixture::asFire(*b).chooseWeapon(*f.bot, e.handle, 20.0f), c.grenade ? 1 : 0) << c.name;
    }
}

// The objective of the fire plans: the area round the bot that its side
// holds most dear among those it has not taken (here the only one, 20 m
// away). Where the shape allows one, the plan goes to the area's point
// (If(objective, MoveToFinding(point), move)) and fires at any range
// (OR(range test, objective)) while the side holds it and the bot is within
// 40 m of it; a soldier's knife, a vehicle that never drives at a soldier,
// an area the side holds and a level without areas give none.
TEST(InfantryFirePattern, ThePlansKeepToTheObjectiveTheirShapeAllows)
{
    enum Own { Soldier, Vehicle };
    const struct {
        // The last column says whether the plan may go to the area's point. Each case that may not
        // differs from one that may in a single respect: the weapon type, the target being a
        // soldier, the side holding the area, or the lack of an area.
        const char* name;
        Own own;
        int weaponType, kind;
        bool targetSoldier, area, held, objective;
    } cases[] = {
        {"rifle", Soldier, 0, 0, true, true, false, true},
        {"knife", Soldier, 7, 0, true, true, false, false},
        {"guided", Soldier, 0, 2, true, true, false, true},
        {"driving at a vehicle", Vehicle, 0, 0, false, true, false, true},
        {"driving at a soldier", Vehicle, 0, 0, true, true, false, false},
        {"area held", Soldier, 0, 0, true, true, true, false},
        {"no area", Soldier, 0, 0, true, false, false, false},
    };
    const math::Vec3 point(0, 0, 20);
    for (const auto& c : cases) {
        FireFixture f;
        StrategicSide strategic;
        ASSERT_TRUE(strategic.ready());
        if (c.area) {
            AIStrategicObject* area = strategic.area("ahead", point.x, point.z);
            ASSERT_NE(area, nullptr);
            // The area is given a status for one side alone. Owned takes it out of the choice,
            // since the objective is sought among the areas that side does not hold.
            area->setStatus(1, c.held ? StatusMap::Owned : StatusMap::Hostile);
        }
        ScriptedWeapon& w = f.weapon(c.weaponType, 1.0f);
        w.weaponKind = c.kind;
        PlacedObject& self = f.arm(FireFixture::bit(c.own == Soldier ? ITSoldier : ITGround));
        if (c.own == Vehicle) {
            self.control.drive = 0x3;
            self.control.aim = 0xC;
        }
        // The knife needs its target within reach, so it gets one at 1.5 m; the other weapons get
        // theirs at 30 m. The target lies along x and the area along z, so a move to the one
        // cannot be taken for a move to the other.
        PlacedObject& e = f.enemy({c.weaponType == 7 ? 1.5f : 30.0f, 0, 0}, 1,
                                  FireFixture::bit(c.targetSoldier ? ITSoldier : ITGround));
        f.onMesh(e);
        auto b = f.fire();
        ASSERT_EQ(b->evaluateUrgency(*f.bot, true, 1.0f), 50.0f) << c.name;
        f.pattern(*b).activateForTarget(*f.bot, e.handle, 0, 0, 0);
        BAPStatement* p = f.plan(*b);
        ASSERT_NE(p, nullptr) << c.name;
        const std::string s = FireFixture::plainText(p);
        bool toPoint = false;
        // The point is compared exactly, as the plan should hold the area's own position and not
        // one worked out near it.
        for (BAPAMoveToFinding* move : FireFixture::all<BAPAMoveToFinding>(p))
            toPoint = toPoint || move->getTarget() == point;
        EXPECT_EQ(toPoint, c.objective) << c.name << "\n" << s;
        // The status test has to appear in just the cases in which the move does. A move without
        // it would keep drawing the bot to the area after its side had taken it.
        EXPECT_EQ(s.find("StrategicObjectStatus") != std::string::npos, c.objective) << c.name << "\n" << s;
    }
}

// A soldier of a squad with an order, handed a new target 60 m away on the
// far side from its waypoint, holds: it moves on to the waypoint with fire
// flag A set and does not go after the target; a target on the waypoint's
// side is approached.
TEST(InfantryFirePattern, ANewTargetFarBehindTheSquadWaypointIsNotChased)
{
    // The waypoint is at x = 100. With -1 the target stands at x = -60, behind the bot as seen
    // from the waypoint, and with +1 at x = 60, on the way there. The distance to the bot is the
    // same, so the side alone decides.
    for (float side : {-1.0f, 1.0f}) {
        SquadFixture squads;
        for (int id : {10, 11}) {
            squads.world.addPlayer(id, 1, true, math::Vec3(2.0f * static_cast<float>(id - 10), 0.0f, 0.0f));
            squads.world.joinGameSquad(1, id);
            // Players 10 and 11 become members 1 and 2 of squad 1. The order below is given to the
            // squad as a whole, and the bot under test later takes the place of player 10.
            squads.manager.onMemberAssigned(id, id - 9, 1);
        }
        squads.world.commanderOrder = math::Vec3(100, 0, 0);
        squads.manager.onSquadOrder(SOKAttack, 11, true);
        squads.updateSquad(1, 1, 1.0);
        BotSquad& squad = *squads.manager.getSquad(1, 1);
        // The situation is checked before the plan is built: the squad must have its order in
        // force and a leader with a position. If either were missing, a bot that does not hold
        // would say nothing about the rule.
        ASSERT_TRUE(squad.isOrderStateTwo());
        ASSERT_TRUE(squad.getLeader() && squad.getLeader()->hasPosition());

        FireFixture t;
        t.weapon(0, 1.0f).maxRange = 120.0f;
        t.arm(FireFixture::bit(ITSoldier));
        PlacedObject& e = t.enemy({60.0f * side, 0, 5});
        t.onMesh(e);
        // The bot's own waypoint is the same point as the squad's order, so the squad and the bot
        // agree on where to go. The move to it is looked for by this exact position below.
        t.bot->setWaypointOrder(new MoveToOrder(5.0f, 5.0f, 0.0f, 0, {math::Vec3(100, 0, 0)}));
        t.bot->setSquadMember(squads.manager.findMember(10, 1));
        auto b = t.fire();
        ASSERT_EQ(b->evaluateUrgency(*t.bot, true, 1.0f), 50.0f);
        // The rule is about a target just handed over. The change must still be noted when the
        // plan is built, as an old target would not put the rule to the test.
        ASSERT_TRUE(t.pattern(*b).hasFireTargetChanged(*t.bot));
        BAPStatement* p = t.plan(*b);
        const bool holds = side < 0.0f;
        EXPECT_EQ(t.bot->getFireFlagA(), holds) << side;
        bool toWaypoint = false;
        for (BAPAMoveToFinding* move : FireFixture::all<BAPAMoveToFinding>(p))
            toWaypoint = toWaypoint || move->getTarget() == math::Vec3(100, 0, 0);
        EXPECT_EQ(toWaypoint, holds) << side;
        // Holding has to show in three ways together: the flag is set, the plan moves to the
        // waypoint, and no move towards the target is left in it. On the near side all three are
        // the other way round.
        EXPECT_EQ(FireFixture::all<BAPAMoveToObjectFinding>(p).empty(), holds) << side;
        t.bot->setSquadMember(nullptr);
    }
}

} // namespace
} // namespace ai::test
