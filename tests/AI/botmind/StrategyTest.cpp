// Strategies and their conditions: the compare table, the four condition
// kinds, prerequisite strengths and abort conditions, the preceding rules of
// a strategy's score, the modifier tables, the manager's names, cursors and
// caps, forced strategies, and the area names resolved against the
// strategic map.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/Main/AIInterfaceTable.h"

#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ai {
namespace {

using SC = StrategyCondition;

// Gives a vector with the same number in every slot, so a test sets only the slots its conditions
// read and the rest cannot influence the result.
SC::ValueVector values(float fill = 0.0f)
{
    SC::ValueVector v;
    v.fill(fill);
    return v;
}

// One row of the compare table. The type and compare are plain ints, not enumerators, so that rows
// can also hold numbers outside the enumerations.
struct CompareCase {
    int type;
    int compare;
    float target;
    float a;
    float b;
    float expected;
};

// Crisp answers 1 or -1. Fuzzy answers how far the relation is met: for the greater forms (a - b)
// - target, for the smaller forms the reverse, and for the equal forms minus the absolute
// distance. So DifferenceGreater with target 1 on 5 and 3 gives 1, and Equal on 1 and 3 gives -2.
// FuzzySqr squares that size and keeps its sign.
TEST(StrategyConditionTest, CompareTableAnswersEveryCompareAndType)
{
    // Subtracting -big from big overflows to infinity, which must come out as 0 so that no such
    // value reaches a strategy's score. Squaring 1e30 leaves the float range in the same way.
    const float big = std::numeric_limits<float>::max();
    const CompareCase cases[] = {
        // Crisp, target 0: Equal and Difference agree.
        {SC::Crisp, SC::Equal, 0, 3, 3, 1},
        {SC::Crisp, SC::Equal, 0, 3, 2, -1},
        {SC::Crisp, SC::Difference, 0, 3, 3, 1},
        {SC::Crisp, SC::Difference, 0, 3, 2, -1},
        {SC::Crisp, SC::EqualGreater, 0, 3, 3, 1},
        {SC::Crisp, SC::EqualGreater, 0, 2, 3, -1},
        {SC::Crisp, SC::DifferenceGreater, 0, 2, 3, -1},
        {SC::Crisp, SC::EqualSmaller, 0, 2, 3, 1},
        {SC::Crisp, SC::EqualSmaller, 0, 4, 3, -1},
        {SC::Crisp, SC::DifferenceSmaller, 0, 4, 3, -1},
        {SC::Crisp, SC::Quotient, 0, 0, 3, 1},
        {SC::Crisp, SC::Quotient, 0, 1, 3, -1},
        {SC::Crisp, SC::QuotientGreater, 0, 1, 3, 1},
        {SC::Crisp, SC::QuotientGreater, 0, -1, 3, -1},
        {SC::Crisp, SC::QuotientSmaller, 0, -1, 3, 1},
        {SC::Crisp, SC::QuotientSmaller, 0, 1, 3, -1},
        // A target shifts the relation.
        {SC::Crisp, SC::EqualGreater, 2, 3, 1, 1},
        {SC::Crisp, SC::EqualGreater, 2.5f, 3, 1, -1},
        {SC::Crisp, SC::Quotient, 2, 4, 2, 1},
        // Quotients by zero.
        {SC::Crisp, SC::Quotient, 0, 1, 0, -1},
        {SC::Crisp, SC::QuotientGreater, 0, 1, 0, 1},
        {SC::Crisp, SC::QuotientSmaller, 0, 1, 0, -1},
        {SC::Fuzzy, SC::Quotient, 0, 1, 0, -1000},
        {SC::Fuzzy, SC::QuotientGreater, 0, 1, 0, 1000},
        {SC::Fuzzy, SC::QuotientSmaller, 0, 1, 0, -1000},
        // Fuzzy, target 0 and 1.
        {SC::Fuzzy, SC::Equal, 0, 1, 3, -2},
        {SC::Fuzzy, SC::Difference, 0, 3, 1, -2},
        {SC::Fuzzy, SC::EqualGreater, 0, 1, 3, -2},
        {SC::Fuzzy, SC::DifferenceGreater, 1, 5, 3, 1},
        {SC::Fuzzy, SC::EqualSmaller, 0, 1, 3, 2},
        {SC::Fuzzy, SC::DifferenceSmaller, 1, 5, 3, -1},
        {SC::Fuzzy, SC::Quotient, 0, 6, 3, -2},
        {SC::Fuzzy, SC::QuotientGreater, 0, 6, 3, 2},
        {SC::Fuzzy, SC::QuotientSmaller, 0, 6, 3, -2},
        // FuzzySqr keeps the sign: -2 becomes -4.
        {SC::FuzzySqr, SC::Equal, 0, 1, 3, -4},
        {SC::FuzzySqr, SC::EqualSmaller, 0, 1, 3, 4},
        {SC::FuzzySqr, SC::Equal, 0, 3, 3, 0},
        {SC::FuzzySqr, SC::QuotientGreater, 0, 1, 0, 1000000},
        {SC::FuzzySqr, SC::QuotientSmaller, 0, 6, 3, -4},
        // Outside the enumerations, and results that are not finite.
        {SC::Crisp, 9, 0, 1, 1, 0},
        {SC::Crisp, -1, 0, 1, 1, 0},
        {3, SC::Equal, 0, 1, 1, 0},
        {-1, SC::Equal, 0, 1, 1, 0},
        {SC::Fuzzy, SC::EqualGreater, 0, big, -big, 0},
        {SC::FuzzySqr, SC::EqualGreater, 0, 1e30f, 0, 0},
        {SC::Fuzzy, SC::Equal, 0, std::nanf(""), 1, 0},
    };
    // The comparison is exact, without a tolerance: the finite fuzzy results are small whole
    // numbers or the fixed 1000 and its square, which a float holds exactly.
    for (const CompareCase& c : cases)
        EXPECT_EQ(SC::compare(c.type, c.compare, c.target, c.a, c.b), c.expected)
            << "type " << c.type << " compare " << c.compare << " target " << c.target << " a " << c.a << " b "
            << c.b;
}

// The four numbers differ so that each wrong choice of vector or slot gives a different result.
// The kinds differ only in where they fetch their two operands; the relation itself behaves as in
// the compare table.
TEST(StrategyConditionTest, KindsReadTheirVectors)
{
    SC::ValueVector friendly = values();
    SC::ValueVector enemy = values();
    friendly[SC::Ticket] = 5;
    enemy[SC::Ticket] = 2;
    friendly[SC::Time] = 7;
    enemy[SC::Time] = 9;

    // Friendly reads the friendly vector; Enemy and Both read the enemy one.
    const ConstantCondition friendlyTicket("f", SC::Fuzzy, SC::Difference, SC::Friendly, SC::Ticket, 5);
    // Side Both does not combine the vectors for a constant: it reads the enemy's 2, so the result
    // is -|2 - 5| = -3, while the friendly 5 would have given 0.
    const ConstantCondition bothTicket("b", SC::Fuzzy, SC::Difference, SC::Both, SC::Ticket, 5);
    EXPECT_EQ(friendlyTicket.evaluate(friendly, enemy, 1), 0);
    EXPECT_EQ(bothTicket.evaluate(friendly, enemy, 1), -3);

    // A homogeneous condition takes no side, since it compares the same slot of both vectors,
    // friendly minus enemy: 5 - 2 = 3.
    const HomogeneousCondition tickets("h", SC::Fuzzy, SC::EqualGreater, SC::Ticket);
    EXPECT_EQ(tickets.getSide(), SC::Both);
    EXPECT_EQ(tickets.evaluate(friendly, enemy, 1), 3);

    // Ticket against Time from one vector or across them.
    const struct {
        int side;
        float expected;
    } heterogeneous[] = {{SC::Friendly, -2}, {SC::Enemy, -7}, {SC::Both, -4}, {3, 0}};
    for (const auto& c : heterogeneous) {
        // With Both, the first slot comes from the friendly vector and the second from the enemy
        // one: 5 - 9 = -4. Friendly alone gives 5 - 7 and Enemy alone 2 - 9. A side outside the
        // enumeration answers 0.
        const HeterogeneousCondition condition("x", SC::Fuzzy, SC::EqualGreater, c.side, SC::Ticket, SC::Time);
        EXPECT_EQ(condition.evaluate(friendly, enemy, 1), c.expected) << "side " << c.side;
    }
    EXPECT_EQ(friendlyTicket.getType(), 0);
    EXPECT_EQ(tickets.getType(), 1);
}

// A prerequisite of constant conditions reading friendly[Ticket] = 0 with
// the given fuzzy values (EqualSmaller against the constant: value = c).
class PrerequisiteTest : public ::testing::Test {
protected:
    // Makes a condition whose fuzzy value is exactly the number passed in: the slot read is 0, and
    // EqualSmaller gives 0 - (0 - c) = c. The name must be new, because a refused creation clears
    // the cursor that the following lines dereference.
    StrategyCondition* condition(const std::string& name, float fuzzy, int strength, bool abort = false)
    {
        EXPECT_TRUE(manager.createConstantCondition(name, SC::Fuzzy, SC::EqualSmaller, SC::Friendly, SC::Ticket,
                                                    fuzzy));
        manager.getActiveCondition()->setConditionStrength(strength);
        manager.getActiveCondition()->setIsAbortCondition(abort);
        return manager.getActiveCondition();
    }
    // Passes the strategy taken to be running now, or null for none. Abort conditions and the
    // rules on preceding strategies depend on it.
    float score(const Strategy& strategy, const Strategy* running = nullptr)
    {
        return manager.evaluateStrategy(strategy, friendly, enemy, running, 1);
    }
    // Creating a strategy makes it the current one, and setPrerequisite acts on the current one,
    // so the order matters. The new strategy stays current afterwards, which lets a test add
    // preceding rules right after this call.
    Strategy& strategyWith(const std::string& name, const std::string& prerequisite)
    {
        EXPECT_TRUE(manager.createStrategy(name));
        manager.setPrerequisite(prerequisite);
        return *manager.getActiveStrategy();
    }

    AIStrategyManager manager;
    SC::ValueVector friendly = values();
    SC::ValueVector enemy = values();
};

// Each condition's value is multiplied by its weight first, and only then does its strength decide
// whether it adds to the sum, adds nothing or forces the score to 0.
TEST_F(PrerequisiteTest, StrengthsDecideHowEachWeightedValueCounts)
{
    condition("plus2", 2, SC::Advisory);
    condition("minus3", -3, SC::AdvisoryPositive);
    condition("plus4", 4, SC::AdvisoryNegative);
    condition("minus1", -1, SC::Advisory);
    condition("reqOk", 0.5f, SC::Required);
    condition("reqLow", -1, SC::Required);
    condition("reqNeg", 1, SC::RequiredNegative);
    condition("reqNegOk", -1, SC::RequiredNegative);
    condition("odd", 7, 6);

    ASSERT_TRUE(manager.createPrerequisite("advisory"));
    manager.addCondition("plus2");
    manager.addCondition("minus3");   // AdvisoryPositive at -3 adds nothing
    manager.addCondition("plus4");    // AdvisoryNegative at +4 adds nothing
    manager.addCondition("minus1", 2); // weighted -2
    manager.addCondition("reqOk");    // passes and adds its value
    manager.addCondition("reqNegOk");
    manager.addCondition("odd");      // a strength outside the enumeration weighs nothing
    manager.addCondition("missing");  // names nothing: nothing added
    // Eight names were added, but the unknown one leaves no entry. Conditions that contribute
    // nothing are still stored, so seven remain.
    EXPECT_EQ(manager.getActivePrerequisite()->getEntries().size(), 7u);
    // The parts are plus2 with 2, minus1 doubled to -2, reqOk with 0.5 and reqNegOk with -1, so
    // the score is -0.5. A required condition that passes adds its value like an advisory one,
    // even a negative value.
    EXPECT_FLOAT_EQ(score(strategyWith("a", "advisory")), 2 - 2 + 0.5f - 1);

    // A required condition at -0.1 after weighting vetoes whatever the others add.
    ASSERT_TRUE(manager.createPrerequisite("veto"));
    manager.addCondition("plus2");
    manager.addCondition("reqLow", 0.1f);
    EXPECT_EQ(score(strategyWith("b", "veto")), 0);
    ASSERT_TRUE(manager.createPrerequisite("vetoNeg"));
    manager.addCondition("plus2");
    // RequiredNegative mirrors Required: a positive value, here 1, is the failure, and the 2 of
    // the other condition cannot make up for it.
    manager.addCondition("reqNeg");
    EXPECT_EQ(score(strategyWith("c", "vetoNeg")), 0);

    // The weight of the prerequisite scales the sum; scores may be negative.
    ASSERT_TRUE(manager.createPrerequisite("negative"));
    manager.addCondition("minus1", 3);
    Strategy& weighted = strategyWith("d", "negative");
    weighted.setPrerequisiteWeight(2);
    // The condition's weight and the prerequisite's weight multiply: -1 * 3 * 2 = -6. A negative
    // score is a real result, distinct from the 0 of a veto.
    EXPECT_FLOAT_EQ(score(weighted), -6);
}

// The same failing required condition is skipped while the strategy is only a candidate and vetoes
// it once it is the one running, so it can end a strategy without preventing its start.
TEST_F(PrerequisiteTest, AbortConditionsCountOnlyForTheRunningStrategy)
{
    condition("plus2", 2, SC::Advisory);
    condition("abort", -1, SC::Required, true);
    ASSERT_TRUE(manager.createPrerequisite("p"));
    manager.addCondition("plus2");
    manager.addCondition("abort");
    Strategy& strategy = strategyWith("s", "p");
    // This moves the manager's cursor to another strategy; the reference taken above still names
    // the first one, which is what the scores are computed for.
    ASSERT_TRUE(manager.createStrategy("other"));
    EXPECT_FLOAT_EQ(score(strategy), 2);
    EXPECT_FLOAT_EQ(score(strategy, manager.findStrategy("other")), 2);
    EXPECT_EQ(score(strategy, &strategy), 0);
}

// The preceding rules are checked against the running strategy. A required set needs one of its
// members running, so no running strategy fails it, while a prohibited set blocks only its own
// members and lets null pass.
TEST_F(PrerequisiteTest, PrecedingRulesAndMissingPrerequisiteScoreZero)
{
    condition("plus2", 2, SC::Advisory);
    ASSERT_TRUE(manager.createPrerequisite("p"));
    manager.addCondition("plus2");
    ASSERT_TRUE(manager.createStrategy("first"));
    ASSERT_TRUE(manager.createStrategy("second"));
    Strategy& follows = strategyWith("follows", "p");
    // The rule lands on the current strategy, which strategyWith has just made "follows". Both
    // strategies named in the rules exist already, because an unknown name is refused.
    EXPECT_TRUE(manager.addRequiredPrecedingStrategy("first"));
    EXPECT_FALSE(manager.addRequiredPrecedingStrategy("first")); // not new
    EXPECT_FALSE(manager.addRequiredPrecedingStrategy("nothing"));
    EXPECT_EQ(score(follows), 0);                                  // none runs
    EXPECT_EQ(score(follows, manager.findStrategy("second")), 0); // not in the set
    EXPECT_FLOAT_EQ(score(follows, manager.findStrategy("first")), 2);

    Strategy& excluded = strategyWith("excluded", "p");
    EXPECT_TRUE(manager.addProhibitedPrecedingStrategy("second"));
    EXPECT_EQ(score(excluded, manager.findStrategy("second")), 0);
    EXPECT_FLOAT_EQ(score(excluded, nullptr), 2);
    EXPECT_FLOAT_EQ(score(excluded, manager.findStrategy("first")), 2);

    EXPECT_EQ(score(*manager.findStrategy("first")), 0); // no prerequisite
    // A weight that overflows the sum scores 0, never infinity.
    excluded.setPrerequisiteWeight(std::numeric_limits<float>::max());
    // No strategy runs here, so the prohibited rule cannot be the cause of the 0: it comes from 2
    // times the largest float, which is infinite.
    EXPECT_EQ(score(excluded), 0);
}

// The tree modifiers share one flat table: entries 0 to 40 hold one number per node, and from 41
// on each node has eight, at 41 + 8 * node + type. Every entry starts at the neutral 1, which is
// also the answer for an index out of range.
TEST(StrategyTest, ModifierTablesAddressTheirEntries)
{
    Strategy strategy("s");
    strategy.setTreeModifier(41, 5);
    strategy.setTreeModifier(-1, 5);
    // Entry 41 exists but belongs to the combat strength part, so node 41 must be refused rather
    // than written there. Scanning the whole table shows that neither bad index touched anything.
    for (int entry = 0; entry < Strategy::kTreeModifiers; ++entry)
        ASSERT_EQ(strategy.getTreeModifierEntry(entry), 1.0f) << entry;
    EXPECT_EQ(strategy.getTreeModifier(41), 1.0f);
    strategy.setTreeModifier(40, 3);
    EXPECT_EQ(strategy.getTreeModifier(40), 3.0f);

    strategy.setTreeModifierCombatStrength(2, 8, 4); // all eight types of node 2
    strategy.setTreeModifierCombatStrength(3, 5, 6);
    strategy.setTreeModifierCombatStrength(3, 9, 7);  // nothing
    strategy.setTreeModifierCombatStrength(41, 0, 7); // nothing
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(strategy.getTreeModifierEntry(41 + 16 + type), 4.0f) << type;
    // Node 3 starts at 41 + 24 = 65, so type 5 lies at entry 70. The neighbours at 69 and 71 and
    // the last plain node at 40 are read below to catch a write that is off by one.
    EXPECT_EQ(strategy.getTreeModifierEntry(41 + 24 + 5), 6.0f);
    EXPECT_EQ(strategy.getTreeModifierCombatStrength(3, 5), 6.0f);
    // Type 8 means all types only when setting. Reading with it gives the neutral 1, even though
    // type 5 of this node holds 6.
    EXPECT_EQ(strategy.getTreeModifierCombatStrength(3, 8), 1.0f);
    EXPECT_EQ(strategy.getTreeModifierEntry(41 + 24 + 4), 1.0f);
    EXPECT_EQ(strategy.getTreeModifierEntry(41 + 24 + 6), 1.0f);
    EXPECT_EQ(strategy.getTreeModifierEntry(40), 3.0f);

    strategy.setStrategicObjectsModifier(5, 2);                  // the column in every row
    // The single row must be set after the whole column, since setting the column would overwrite
    // it. The order leaves 2, 5 and 2 in the three rows.
    strategy.setStrategicObjectsModifier(5, 5, StatusMap::Hostile);
    strategy.setStrategicObjectsModifier(27, 9);                 // nothing
    strategy.setStrategicObjectsModifier(4, 9, 3);               // nothing
    EXPECT_EQ(strategy.getStrategicObjectsModifier(5, StatusMap::Owned), 2.0f);
    EXPECT_EQ(strategy.getStrategicObjectsModifier(5, StatusMap::Hostile), 5.0f);
    EXPECT_FLOAT_EQ(strategy.getStrategicObjectsModifier(5), 3.0f); // the mean of 2, 5, 2
    EXPECT_EQ(strategy.getStrategicObjectsModifier(27), 1.0f);
    EXPECT_EQ(strategy.getStrategicObjectsModifier(4, 3), 1.0f);
    EXPECT_EQ(strategy.getObjectModifierRow(StatusMap::Hostile)[5], 5.0f);
    EXPECT_EQ(strategy.getObjectModifierRow(StatusMap::Hostile)[4], 1.0f);
    strategy.clearAllStrategicObjectsModifiers();
    EXPECT_EQ(strategy.getStrategicObjectsModifier(5, StatusMap::Hostile), 1.0f);

    // Specific modifiers are kept by object index in a list that grows on demand: setting index 3
    // also creates 0 to 2 with the neutral 1. Reading index 4 or -1 gives 1 as well.
    strategy.setSpecificObjectModifier(3, 0.5f);
    EXPECT_EQ(strategy.getSpecificObjectModifier(3), 0.5f);
    EXPECT_EQ(strategy.getSpecificObjectModifier(1), 1.0f); // filled by the growth
    EXPECT_EQ(strategy.getSpecificObjectModifier(-1), 1.0f);
    EXPECT_EQ(strategy.getSpecificObjectModifier(4), 1.0f);

    // A new strategy's numbers.
    EXPECT_EQ(strategy.getAggression(), 0.5f);
    EXPECT_EQ(strategy.getNumberOfAttacks(), 0);
    EXPECT_EQ(strategy.getNumberOfDefences(), 0);
    EXPECT_EQ(strategy.getTimeLimit(), 1000000000.0f);
}

// The manager keeps separate cursors for strategies, prerequisites and conditions. A successful
// creation moves the cursor to the new entry, and a refused creation or a failed lookup clears it,
// so calls that work on the current entry then do nothing or return false.
TEST(StrategyManagerTest, NamesCursorsAndRefusals)
{
    AIStrategyManager manager;
    EXPECT_EQ(AIStrategyManager::getInstance(), &manager);
    EXPECT_EQ(manager.getActiveStrategyName(), "No Strategies");
    EXPECT_TRUE(manager.createStrategy("b"));
    EXPECT_TRUE(manager.createStrategy("a"));
    EXPECT_EQ(manager.getActiveStrategyName(), "a");
    EXPECT_FALSE(manager.createStrategy("b"));
    // The duplicate was refused, yet it also cleared the cursor. The name then reads "NULL",
    // unlike the text given while the table is empty.
    EXPECT_EQ(manager.getActiveStrategy(), nullptr);
    EXPECT_EQ(manager.getActiveStrategyName(), "NULL");
    EXPECT_FALSE(manager.createStrategy("has space"));
    EXPECT_FALSE(manager.createStrategy("v_name"));
    // The list is in name order, not in order of creation, and the refused names have left nothing
    // behind.
    EXPECT_EQ(manager.listStrategies(), "a\nb\n");
    EXPECT_NE(manager.setActiveStrategy("b"), nullptr);
    EXPECT_EQ(manager.getActiveStrategyName(), "b");
    EXPECT_EQ(manager.setActiveStrategy("B"), nullptr); // names are case-sensitive
    EXPECT_EQ(manager.getActiveStrategyName(), "NULL");
    EXPECT_FALSE(manager.addRequiredPrecedingStrategy("a")); // no current strategy

    EXPECT_TRUE(manager.createPrerequisite("p"));
    EXPECT_FALSE(manager.createPrerequisite("p"));
    EXPECT_EQ(manager.setActivePrerequisite("q"), nullptr);
    EXPECT_EQ(manager.getActivePrerequisiteName(), "");
    manager.addCondition("anything"); // no current prerequisite: nothing

    // Conditions: duplicates, conditionals outside 0-43 and constants that are not finite.
    EXPECT_TRUE(manager.createHomogenousCondition("c", SC::Crisp, SC::Equal, SC::Ticket));
    EXPECT_EQ(manager.getActiveConditionName(), "c");
    EXPECT_FALSE(manager.createConstantCondition("c", SC::Crisp, SC::Equal, SC::Friendly, SC::Ticket, 1));
    EXPECT_EQ(manager.getActiveCondition(), nullptr);
    EXPECT_FALSE(manager.createHomogenousCondition("d", SC::Crisp, SC::Equal, 44));
    EXPECT_FALSE(manager.createHeterogeneousCondition("d", SC::Crisp, SC::Equal, SC::Both, 0, -1));
    EXPECT_FALSE(manager.createConstantCondition("d", SC::Crisp, SC::Equal, SC::Both, 0, INFINITY));
    // Creation checks the name, the conditional and the constant, but not the type, compare or
    // side, so these odd numbers are accepted. The conditional 43 is the highest allowed.
    EXPECT_TRUE(manager.createConstantCondition("d", 7, 12, 5, 43, 1)); // evaluates to 0
    EXPECT_EQ(manager.getActiveCondition()->evaluate(values(1), values(1), 1), 0.0f);
    manager.getActiveCondition()->setTargetValue(NAN);
    EXPECT_EQ(manager.getActiveCondition()->getTargetValue(), 0.0f);
    EXPECT_EQ(manager.listConditions(), "c\nd\n");
    EXPECT_EQ(manager.setActiveCondition("zz"), nullptr);
    EXPECT_EQ(manager.getActiveConditionName(), "");

    EXPECT_EQ(manager.forceStrategy("a", 3), "Side must be 1 or 2, current side: 3");
    EXPECT_EQ(manager.getForcedStrategy(1), nullptr);
    EXPECT_EQ(manager.forceStrategy("a", 1), "Strategy is activated : a");
    EXPECT_EQ(manager.getForcedStrategy(1), manager.findStrategy("a"));
    // A bad side is turned away before anything changes, so side 1 keeps its forced strategy. An
    // unknown name for a valid side, tried next, does remove it.
    EXPECT_EQ(manager.forceStrategy("a", 0), "Side must be 1 or 2, current side: 0");
    EXPECT_EQ(manager.getForcedStrategy(1), manager.findStrategy("a"));
    EXPECT_EQ(manager.forceStrategy("none", 1), "No active strategy chosen : none");
    EXPECT_EQ(manager.getForcedStrategy(1), nullptr);

    // The cap test that follows needs empty tables: with "a" and "b" still stored, its last two
    // creations would be refused.
    EXPECT_TRUE(manager.clear());
    EXPECT_EQ(manager.getActiveStrategyName(), "No Strategiws");
    EXPECT_EQ(manager.getActivePrerequisiteName(), "No Prerequisites");
    EXPECT_EQ(manager.listStrategies(), "");
    EXPECT_EQ(manager.listConditions(), "");

    // Each table holds 1024 entries.
    for (int i = 0; i < AIStrategyManager::kMaxEntries; ++i)
        ASSERT_TRUE(manager.createStrategy("s" + std::to_string(i)));
    EXPECT_FALSE(manager.createStrategy("one_more"));
    EXPECT_EQ(manager.findStrategy("one_more"), nullptr);
}

// Area names are stored as text and turned into indexes only by the two complete calls, so
// conditions and modifiers can be created first. Until then an area condition answers -1 and an
// area modifier has no effect.
TEST(StrategyManagerTest, AreaNamesResolveAgainstTheStrategicMap)
{
    test::ScriptedWorld world;
    AIInterfaceTable::refresh();
    AIStrategicObjectManager areas;
    ASSERT_TRUE(areas.createArea("north", math::Vec2(0, 0), math::Vec2(10, 10), 0, 1, ""));
    ASSERT_TRUE(areas.createArea("south", math::Vec2(0, 100), math::Vec2(10, 110), 0, 1, ""));
    areas.findArea("south")->setStatus(1, StatusMap::Owned);
    areas.findArea("south")->setStatus(2, StatusMap::Hostile);

    AIStrategyManager manager;
    ASSERT_TRUE(manager.createAreaCondition("holdSouth", "south", StatusMap::Owned));
    EXPECT_EQ(manager.getActiveCondition()->getType(), 3);
    ASSERT_TRUE(manager.createAreaCondition("holdNowhere", "nowhere", StatusMap::Owned));
    const SC& south = *manager.findCondition("holdSouth");
    const SC& nowhere = *manager.findCondition("holdNowhere");
    EXPECT_EQ(south.evaluate(values(), values(), 1), -1.0f); // not resolved yet
    manager.completeConditions();
    EXPECT_EQ(south.evaluate(values(), values(), 1), 1.0f);
    // The status is looked up for the side passed to evaluate: side 2 holds the same area as
    // Hostile, so the condition that asks for Owned fails for it.
    EXPECT_EQ(south.evaluate(values(), values(), 2), -1.0f);
    EXPECT_EQ(nowhere.evaluate(values(), values(), 1), -1.0f);
    // An unknown name is kept with index -1 instead of being dropped, and its condition goes on
    // answering -1 without an error.
    EXPECT_EQ(manager.getAreaConditions()[1]->getAreaIndex(), -1);

    // The request is accepted without a strategy to belong to and must not leak into the one
    // created next, whose value for this area ends as 3 and not 0.25.
    manager.addSpecificObjectModifier("south", 0.25f); // no current strategy: skipped later
    ASSERT_TRUE(manager.createStrategy("s"));
    manager.addSpecificObjectModifier("south", 3);
    manager.addSpecificObjectModifier("nowhere", 4);
    EXPECT_FALSE(manager.addSpecificObjectModifier("south", NAN));
    const Strategy& strategy = *manager.getActiveStrategy();
    const int southIndex = areas.findArea("south")->getIndex();
    EXPECT_EQ(strategy.getSpecificObjectModifier(southIndex), 1.0f); // not before completeStrategies
    manager.completeStrategies();
    EXPECT_EQ(strategy.getSpecificObjectModifier(southIndex), 3.0f);
    // The 4 given for the unknown area must not fall on some other area, so the one that no
    // modifier names keeps its 1.
    EXPECT_EQ(strategy.getSpecificObjectModifier(areas.findArea("north")->getIndex()), 1.0f);
}

} // namespace
} // namespace ai
