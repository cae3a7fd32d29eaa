// The bot's decision and update: the ageing queues under a time budget,
// the choice among urgencies (ties, the band of 0.87 to 1.15, effective
// weights), binding to the vehicle kind, plan execution through the
// interpreter table and the fall-back to the default behaviour.

#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/Main/HoldPositionOrder.h"
#include "AI/Main/InterpreterTable.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

using test::BotWorldFixture;
using test::ScriptedBehaviour;
using test::ScriptedStatement;

std::vector<std::vector<std::uint16_t>> groupsOf(const Bot& bot)
{
    return bot.getBehaviourGroups();
}

TEST(BehaviourTest, UrgencyChangeAgainstTheCommittedUrgency)
{
    BotWorldFixture f;
    ScriptedBehaviour& b = f.addBehaviour(0, 0, 0.0f);
    Bot& bot = f.makeBot();
    struct Case {
        float committed, urgency;
        bool changed;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false}, {0.0f, 0.1f, true},   {2.0f, 0.0f, true},   {1.0f, 0.9f, false},
        {1.0f, 1.1f, false}, {1.0f, 0.87f, false}, {1.0f, 1.15f, false}, {1.0f, 0.86f, true},
        {1.0f, 1.16f, true},
    };
    for (const Case& c : cases) {
        b.raw = c.committed;
        b.evaluateUrgency(bot, true, 1.0f);
        b.commitUrgency(bot);
        b.raw = c.urgency;
        b.evaluateUrgency(bot, true, 1.0f);
        EXPECT_EQ(b.hasUrgencyChanged(bot, 0.87f, 1.15f), c.changed) << c.committed << " -> " << c.urgency;
    }
    // A reset leaves 0.0001 committed, so 0.0002 is a change.
    b.resetFor(bot);
    EXPECT_TRUE(b.needsReplan(bot));
    EXPECT_FLOAT_EQ(b.getCommittedUrgency(bot), 0.0001f);
    b.raw = 0.0002f;
    b.evaluateUrgency(bot, true, 1.0f);
    EXPECT_TRUE(b.hasUrgencyChanged(bot, 0.87f, 1.15f));
}

TEST(BehaviourTest, BotSlotsOutsideTheArraysReadEmptyAndAreNeverWritten)
{
    BotWorldFixture f;
    ScriptedBehaviour& b = f.addBehaviour(0, 0, 3.0f);
    auto far = std::make_unique<Bot>(&f.player, 50, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(),
                                     nullptr, 1, nullptr, nullptr, false);
    EXPECT_EQ(b.evaluateUrgency(*far, true, 1.0f), 3.0f);
    EXPECT_EQ(b.getUrgency(*far), 0.0f);
    EXPECT_EQ(b.commitUrgency(*far), 0.0f);
    EXPECT_FALSE(b.needsReplan(*far));
    EXPECT_FALSE(b.getPattern()->isActiveFor(*far));
}

TEST(BotDecisionTest, BindingKeepsAllowedBehavioursAndLeavesRejectedIndexesQueued)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    f.addBehaviour(1, 1, 1.0f).allowed = false;
    f.addBehaviour(2, 1, 1.0f);
    Bot& bot = f.makeBot();
    bot.setVehicleHandle(BotWorldFixture::kSoldier);
    ASSERT_TRUE(bot.bindBehavioursForVehicle());
    EXPECT_EQ(bot.getBehaviourAt(0), f.behaviours[0].get());
    EXPECT_EQ(bot.getBehaviourAt(1), nullptr);
    EXPECT_EQ(f.slots[1], nullptr);
    EXPECT_EQ(f.slots[2], f.behaviours[2].get());
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{0}, {2}}));
    // A soldier holds its position.
    ASSERT_NE(bot.getWaypointOrder(), nullptr);
    EXPECT_EQ(bot.getWaypointOrder()->getKind(), WOKHoldPosition);

    // An index bound once and rejected later stays in its queue; the
    // decision removes it the first time it meets it.
    f.behaviours[2]->allowed = false;
    ASSERT_TRUE(bot.bindBehavioursForVehicle());
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{0}, {2}}));
    bot.decide(1.0);
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{0}, {}}));

    // Rejected and allowed again before any decision met the entry: it is
    // queued once, however often the vehicle changes.
    for (int change = 0; change < 3; ++change) {
        f.behaviours[0]->allowed = false;
        ASSERT_TRUE(bot.bindBehavioursForVehicle());
        f.behaviours[0]->allowed = true;
        ASSERT_TRUE(bot.bindBehavioursForVehicle());
    }
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{0}, {}}));
    f.behaviours[0]->fullEvaluations = 0;
    bot.decide(1.0);
    EXPECT_EQ(f.behaviours[0]->fullEvaluations, 1);
}

TEST(BotDecisionTest, AnAircraftIsOrderedToAPointAHundredAboveIt)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    f.soldier().types = informationTypeBit(ITAir);
    f.soldier().position = math::Vec3(10.0f, 20.0f, 30.0f);
    Bot& bot = f.makeBot();
    bot.setVehicleHandle(BotWorldFixture::kSoldier);
    ASSERT_TRUE(bot.bindBehavioursForVehicle());
    auto* order = dynamic_cast<MoveToOrder*>(bot.getWaypointOrder());
    ASSERT_NE(order, nullptr);
    math::Vec3 waypoint;
    ASSERT_TRUE(order->getCurrentWaypoint(waypoint));
    EXPECT_EQ(waypoint.x, 10.0f);
    EXPECT_EQ(waypoint.y, 120.0f);
    EXPECT_EQ(waypoint.z, 30.0f);
    EXPECT_EQ(order->getArrivalRadius(), 1.0f);
    EXPECT_EQ(order->getVerticalRadius(), 1.0f);
    EXPECT_EQ(order->getFlightParameter(), 25.0f);
    EXPECT_EQ(order->getFlightCount(), 1);
}

TEST(BotDecisionTest, AZeroBudgetEvaluatesOneBehaviourAndAgesTheRest)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    f.addBehaviour(1, 1, 1.0f);
    f.addBehaviour(2, 2, 1.0f);
    f.addBehaviour(3, 2, 1.0f);
    Bot& bot = f.makeBot();
    // The first decision binds the soldier; every behaviour is evaluated.
    EXPECT_EQ(bot.decide(1.0), 4);
    for (auto& b : f.behaviours)
        b->fullEvaluations = b->cheap = 0;

    EXPECT_EQ(bot.decide(0.0), 1);
    EXPECT_EQ(f.behaviours[0]->fullEvaluations, 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(f.behaviours[i]->fullEvaluations, 0) << i;
        EXPECT_EQ(f.behaviours[i]->cheap, 1) << i;
    }
    // Group 1 moved to the front (before the evaluated entry that went
    // home), group 2 moved to group 1.
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{1, 0}, {2, 3}, {}}));

    // The next zero-budget decision starts with the aged entry.
    f.behaviours[1]->fullEvaluations = 0;
    EXPECT_EQ(bot.decide(0.0), 1);
    EXPECT_EQ(f.behaviours[1]->fullEvaluations, 1);
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{0, 2, 3}, {1}, {}}));

    // A decision with time for everything sends the aged entries home to
    // their levels, and the next one leaves them there.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(bot.decide(1.0), 4) << pass;
        EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{0}, {1}, {2, 3}})) << pass;
    }
}

TEST(BotDecisionTest, TheBudgetIsReadAfterEveryEntry)
{
    BotWorldFixture f;
    for (int i = 0; i < 4; ++i)
        f.addBehaviour(i, 0, 1.0f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    // Every reading of the clock moves it 0.1 s: a budget of 0.25 s covers
    // the entries read at 0.1 and 0.2 and stops after the third.
    f.world.realStep = 0.1;
    EXPECT_EQ(bot.decide(0.25), 3);
    // The budget ran out inside group 0: its rest stays where it is.
    EXPECT_EQ(groupsOf(bot), (std::vector<std::vector<std::uint16_t>>{{3, 0, 1, 2}}));
}

TEST(BotDecisionTest, TheHighestUrgencyWinsAndTheLowerSlotWinsATie)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 0.5f);
    f.addBehaviour(1, 0, 2.0f);
    f.addBehaviour(2, 0, 2.0f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    EXPECT_EQ(f.selector->getBest(), f.behaviours[1].get());
    EXPECT_EQ(bot.getUrgencyState()->currentBehaviour, 1);
    ASSERT_NE(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(bot.getCurrentPlan()->getTag(), 1);
    EXPECT_EQ(bot.getCurrentPlan()->getOwner(), &bot);
    EXPECT_TRUE(bot.isPlanRunning());
    EXPECT_FALSE(bot.isDefaultPlan());
    // Every urgency was committed, the winner's and the others'.
    EXPECT_EQ(f.behaviours[0]->getCommittedUrgency(bot), 0.5f);
    EXPECT_EQ(f.behaviours[2]->getCommittedUrgency(bot), 2.0f);
}

TEST(BotDecisionTest, AChangeWithinTheBandKeepsTheChoice)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    f.addBehaviour(1, 0, 0.9f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    ASSERT_EQ(f.selector->getBest(), f.behaviours[0].get());
    BAPStatement* plan = bot.getCurrentPlan();
    // 1.14 times the committed urgency lies inside the band: no new
    // choice, although the other urgency is now the higher.
    f.behaviours[1]->raw = 0.9f * 1.14f;
    bot.decide(1.0);
    EXPECT_EQ(f.selector->getBest(), f.behaviours[0].get());
    EXPECT_EQ(bot.getCurrentPlan(), plan);
    // Beyond it the choice is made again and the other behaviour wins.
    f.behaviours[1]->raw = 1.2f;
    bot.decide(1.0);
    EXPECT_EQ(f.selector->getBest(), f.behaviours[1].get());
    ASSERT_NE(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(bot.getCurrentPlan()->getTag(), 1);
    EXPECT_EQ(ScriptedStatement::alive, 1);
}

// A behaviour the bot weighs 0 is never evaluated, so the replan flag its
// binding set is never cleared: it must not keep the bot deciding inside
// the band.
TEST(BotDecisionTest, ABehaviourWeighedZeroDoesNotBreakTheBand)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    f.addBehaviour(1, 0, 0.9f);
    ScriptedBehaviour& unweighed = f.addBehaviour(2, 0, 5.0f);
    Bot& bot = f.makeBot();
    auto table = std::make_unique<BehaviourWeightTable>();
    table->weights.assign(behaviourCount(), 1.0f);
    table->weights[2] = 0.0f;
    bot.setWeightTableEnabled(true);
    ASSERT_TRUE(bot.setWeightTableWithIds(std::move(table), {}));
    bot.bindBehavioursForVehicle();
    ASSERT_EQ(bot.getBehaviourWeight(2), 0.0f);
    bot.decide(1.0);
    ASSERT_EQ(f.selector->getBest(), f.behaviours[0].get());
    EXPECT_EQ(unweighed.fullEvaluations, 0);
    ASSERT_TRUE(unweighed.needsReplan(bot));
    BAPStatement* plan = bot.getCurrentPlan();
    f.behaviours[1]->raw = 0.9f * 1.14f;
    bot.decide(1.0);
    EXPECT_EQ(f.selector->getBest(), f.behaviours[0].get());
    EXPECT_EQ(bot.getCurrentPlan(), plan);
}

TEST(BotDecisionTest, WeightsCarryThePreviousBehavioursModifierRowAndTheCurve)
{
    BotWorldFixture f;
    auto row = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 0.5f, 1.0f});
    test::LinearCurve curve(-0.1f, 1.0f);
    f.addBehaviour(0, 0, 1.0f, row, &curve);
    f.addBehaviour(1, 0, 0.5f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    ASSERT_EQ(bot.getUrgencyState()->currentBehaviour, 0);
    // Two seconds later: the current behaviour's own scale is its curve
    // (0.8) times its row entry (1.0); the other's is its row entry.
    f.world.gameTime += 2.0;
    bot.decide(1.0);
    EXPECT_FLOAT_EQ(f.behaviours[0]->lastScale, 0.8f);
    EXPECT_FLOAT_EQ(f.behaviours[1]->lastScale, 0.5f);

    // With the previous behaviour's slot emptied its row counts 1.0.
    bot.addBehaviour(nullptr, 0);
    f.behaviours[1]->lastScale = 0.0f;
    bot.decide(1.0);
    EXPECT_FLOAT_EQ(f.behaviours[1]->lastScale, 1.0f);
}

TEST(BotDecisionTest, WithoutAPositiveUrgencyTheRunningPlanStays)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 0.0f);
    f.addBehaviour(1, 0, 0.0f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    auto* plan = new ScriptedStatement(9);
    bot.setCurrentPlan(plan);
    EXPECT_EQ(bot.decide(1.0), 2);
    EXPECT_EQ(f.selector->getBest(), nullptr);
    EXPECT_EQ(bot.getCurrentPlan(), plan);
    EXPECT_TRUE(bot.needsNewPlan());
}

TEST(BotDecisionTest, ADisabledBotDropsItsPlan)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    ASSERT_NE(bot.getCurrentPlan(), nullptr);
    bot.setEnabled(false);
    EXPECT_EQ(bot.decide(1.0), 0);
    EXPECT_EQ(bot.getCurrentPlan(), nullptr);
    EXPECT_TRUE(bot.needsNewPlan());
    EXPECT_EQ(ScriptedStatement::alive, 0);
}

TEST(BotDecisionTest, ALostVehicleStopsTheDecisionUntilItIsBack)
{
    BotWorldFixture f;
    f.addBehaviour(0, 0, 1.0f);
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    f.player.vehicle = nullptr;
    f.behaviours[0]->fullEvaluations = 0;
    EXPECT_EQ(bot.decide(1.0), 0);
    EXPECT_EQ(bot.getVehicleHandle(), -1);
    EXPECT_EQ(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(f.behaviours[0]->fullEvaluations, 0);
    f.player.vehicle = &f.soldierObject;
    EXPECT_EQ(bot.decide(1.0), 1);
    EXPECT_EQ(bot.getVehicleHandle(), BotWorldFixture::kSoldier);
    EXPECT_NE(bot.getCurrentPlan(), nullptr);
    // The vehicle taken was claimed more, twice.
    ASSERT_FALSE(f.world.claims.empty());
    EXPECT_FLOAT_EQ(f.world.claims.back().second, 1.3333334f);
}

class CountingInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement&, Bot&, bool& ok, bool& finished) override
    {
        ++runs;
        finished = false;
        return ok;
    }
    int getStatementType() const override { return 7; }
    int runs = 0;
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.addBehaviour(0, 0, 0.0f);
        f.addBehaviour(1, 0, 1.0f);
        f.settings.setDefaultBehaviour(f.kind, 0);
        ASSERT_TRUE(f.settings.addInterpreter(f.kind, &moveTo));
        table = f.settings.getInterpreterTable(f.kind);
    }
    BotWorldFixture f;
    CountingInterpreter moveTo;
    InterpreterTable* table = nullptr;
};

TEST_F(UpdateTest, ThePlanRunsUntilItFinishesThenTheDefaultBehaviourTakesOver)
{
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    ASSERT_NE(bot.getInterpreters(), nullptr);
    auto* plan = static_cast<ScriptedStatement*>(bot.getCurrentPlan());
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(bot.update(0.0f));
    EXPECT_EQ(plan->executions, 1);
    plan->finishedResult = true;
    EXPECT_FALSE(bot.update(0.0f));
    EXPECT_TRUE(bot.needsNewPlan());
    // The next update replaces it with the default behaviour's plan.
    EXPECT_TRUE(bot.update(0.0f));
    EXPECT_TRUE(bot.isDefaultPlan());
    ASSERT_NE(bot.getCurrentPlan(), nullptr);
    EXPECT_EQ(bot.getCurrentPlan()->getTag(), 0);
    EXPECT_EQ(bot.getCurrentPlan()->getOwner(), &bot);
    EXPECT_EQ(ScriptedStatement::alive, 1);
}

TEST_F(UpdateTest, AStatementWithoutInterpreterEndsThePlan)
{
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    auto* plan = static_cast<ScriptedStatement*>(bot.getCurrentPlan());
    ASSERT_NE(plan, nullptr);
    plan->self = false;
    plan->type = 9;
    EXPECT_FALSE(bot.update(0.0f));
    EXPECT_EQ(plan->executions, 0);
    EXPECT_TRUE(bot.needsNewPlan());
}

TEST_F(UpdateTest, ADeadPlayersPlanKeepsRunningUntilItIsBack)
{
    Bot& bot = f.makeBot();
    bot.decide(1.0);
    auto* plan = static_cast<ScriptedStatement*>(bot.getCurrentPlan());
    ASSERT_NE(plan, nullptr);
    plan->self = false;
    plan->type = 7;
    EXPECT_TRUE(bot.update(0.0f));
    EXPECT_EQ(moveTo.runs, 1);

    f.player.alive = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(bot.update(0.0f));
    EXPECT_EQ(moveTo.runs, 1);
    EXPECT_EQ(bot.getCurrentPlan(), plan);
    // Back to life: one more step untouched, then the interpreter again.
    f.player.alive = true;
    EXPECT_TRUE(bot.update(0.0f));
    EXPECT_EQ(moveTo.runs, 1);
    EXPECT_TRUE(bot.update(0.0f));
    EXPECT_EQ(moveTo.runs, 2);
}

} // namespace
} // namespace ai
