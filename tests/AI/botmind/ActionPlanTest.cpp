// Stepping action plans: the two combiners, If and While, the interpreter
// table's part in every step (children step through it; a type without an
// interpreter fails), ownership of whole trees, and the debug print of a
// plan with the shared indentation.

#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/StatementList.h"
#include "PlanFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ai {
namespace {

using test::CountingInterpreter;
using test::PlanFixture;
using test::TraceStatement;
using test::ValueCondition;

using Step = std::pair<bool, bool>;
constexpr Step kRunning{true, false};
constexpr Step kDone{true, true};
constexpr Step kFailed{false, true};

class ActionPlanTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override { ASSERT_TRUE(initialised); }
    TraceStatement* child(char name, std::deque<Step> script = {})
    {
        auto* s = new TraceStatement(name, &trace);
        s->script = std::move(script);
        return s;
    }
    std::string trace;
};

TEST_F(ActionPlanTest, AnEmptyParallelFinishesOnlyInModeAllAndNeverWithNeverFinish)
{
    const struct {
        bool mode, neverFinish, finished;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const auto& c : cases) {
        std::unique_ptr<BAPParallel> p(BAPParallel::BAPParallelWithMode(0, c.mode, -1, c.neverFinish));
        EXPECT_EQ(step(*p), Step(true, c.finished)) << c.mode << c.neverFinish;
    }
}

TEST_F(ActionPlanTest, AParallelStepsEveryChildEveryStepAndCombinesTheirResults)
{
    // Mode all: finished only when every child finished in the same step;
    // a child that finished before runs again.
    BAPParallel all(0, -1, false);
    all.addStatement(child('a', {kDone, kDone}));
    all.addStatement(child('b', {kRunning, kDone}));
    EXPECT_EQ(step(all), kRunning);
    EXPECT_EQ(step(all), kDone);
    EXPECT_EQ(trace, "abab");

    // Mode any: one finished child is enough; a failing child fails the
    // step but every child still runs.
    trace.clear();
    std::unique_ptr<BAPParallel> any(BAPParallel::BAPParallelWithMode(0, false, -1, false));
    any->addStatement(child('a', {kRunning, {false, false}}));
    any->addStatement(child('b', {kDone, kRunning}));
    EXPECT_EQ(step(*any), kDone);
    EXPECT_EQ(step(*any), Step(false, false));
    EXPECT_EQ(trace, "abab");

    // neverFinish holds even when everything finished.
    BAPParallel never(0, 7, true);
    never.addStatement(child('c', {kDone}));
    EXPECT_EQ(step(never), kRunning);
}

TEST_F(ActionPlanTest, ASerialInSequenceFinishesWithItsLastChildAndStartsAgain)
{
    BAPSerial s(0, -1);
    s.addStatement(child('a', {kDone, kDone}));
    s.addStatement(child('b', {kRunning, kDone}));
    s.addStatement(child('c', {kRunning, kDone}));
    const Step expected[] = {kRunning, kRunning, kRunning, kRunning, kDone, kRunning};
    for (const Step& e : expected)
        EXPECT_EQ(step(s), e) << trace;
    // The step after finishing runs the first child again.
    EXPECT_EQ(trace, "abbcca");
}

TEST_F(ActionPlanTest, ASerialInCycleMovesOnEveryStepAndFinishesAfterItsLastChildRan)
{
    std::unique_ptr<BAPSerial> s(BAPSerial::BAPSerialEx(0, false, -1));
    s->addStatement(child('a'));
    s->addStatement(child('b'));
    s->addStatement(child('c'));
    const Step expected[] = {kRunning, kRunning, kDone, kRunning};
    for (const Step& e : expected)
        EXPECT_EQ(step(*s), e);
    EXPECT_EQ(trace, "abca");

    // A child that finishes in cycle mode ends the round at once; ok is
    // the stepped child's.
    trace.clear();
    std::unique_ptr<BAPSerial> c(BAPSerial::BAPSerialEx(0, false, -1));
    c->addStatement(child('x', {kDone, {false, false}}));
    c->addStatement(child('y'));
    EXPECT_EQ(step(*c), kDone);
    EXPECT_EQ(step(*c), Step(false, false));
    EXPECT_EQ(trace, "xx");

    // Empty: finished at once.
    BAPSerial empty(0, -1);
    EXPECT_EQ(step(empty), kDone);
}

TEST_F(ActionPlanTest, MasksFollowTheChildren)
{
    BAPParallel p(0, -1, false);
    auto* a = child('a');
    a->setMask(0x5);
    auto* b = child('b');
    b->setMask(0x100000000ull);
    p.addStatement(a);
    p.addStatement(b);
    p.addStatement(nullptr);
    EXPECT_EQ(p.getInputMask(), 0x100000005ull);
    EXPECT_EQ(p.getChildren().size(), 2u);
    EXPECT_EQ(a->getOwner(), &p);

    // A serial's mask is its current child's.
    BAPSerial s(0, -1);
    EXPECT_EQ(s.getInputMask(), 0u);
    auto* c = child('c', {kDone});
    c->setMask(0x2);
    auto* d = child('d');
    d->setMask(0x8);
    s.addStatement(c);
    s.addStatement(d);
    EXPECT_EQ(s.getInputMask(), 0x2u);
    step(s);
    EXPECT_EQ(s.getInputMask(), 0x8u);

    auto* e = child('e');
    e->setMask(0x10);
    BAPIf onlyThen(new ValueCondition(true), e, nullptr, 0, false, false);
    EXPECT_EQ(onlyThen.getInputMask(), 0x10u);
}

TEST_F(ActionPlanTest, AnIfKeepsItsBranchUntilItFinishesUnlessForcedToChooseAgain)
{
    // Without an else branch a false condition finishes at once.
    auto* c = new ValueCondition(false);
    auto* t = child('t');
    BAPIf noElse(c, t, nullptr, 0, false, false);
    EXPECT_EQ(step(noElse), kDone);
    EXPECT_EQ(t->steps, 0);
    std::string text;
    noElse.printDebug(true, text);
    // The chosen branch did not exist: nothing is being executed.
    EXPECT_EQ(text, "If, now about to test condition...");

    // Plain: the branch stays while it runs, even when the condition turns.
    auto* cond = new ValueCondition(true);
    BAPIf plain(cond, child('t', {kRunning, kDone}), child('e'), 0, false, false);
    plain.printDebug(false, text);
    EXPECT_EQ(text, "If, now about to test condition...");
    step(plain);
    plain.printDebug(false, text);
    EXPECT_EQ(text, "If, currently executing Then block...");
    cond->value = false;
    step(plain);
    step(plain);
    EXPECT_EQ(cond->evaluations, 2);
    EXPECT_EQ(trace, "tte");

    // forceUpdate switches in the middle of a branch.
    trace.clear();
    auto* forced = new ValueCondition(true);
    BAPIf force(forced, child('t'), child('e'), 0, true, false);
    step(force);
    forced->value = false;
    step(force);
    forced->value = true;
    step(force);
    EXPECT_EQ(trace, "tet");

    // With freezeElse a running else branch stays until it finishes.
    trace.clear();
    auto* frozen = new ValueCondition(false);
    BAPIf freeze(frozen, child('t'), child('e', {kRunning, kRunning, kDone}), 0, true, true);
    step(freeze);
    frozen->value = true;
    step(freeze);
    EXPECT_EQ(step(freeze), kDone);
    step(freeze);
    EXPECT_EQ(trace, "eeet");
}

TEST_F(ActionPlanTest, AWhileLoopsWhileItsConditionHolds)
{
    // Without a body: a wait that finishes exactly when the condition is
    // false.
    auto* wait = new ValueCondition(true);
    BAPWhile waiting(wait, nullptr, 0);
    EXPECT_EQ(step(waiting), kRunning);
    wait->value = false;
    EXPECT_EQ(step(waiting), kDone);

    // Tested after iterations only: not while the body is in the middle of
    // one; the body's ok passes, its finished never does.
    auto* c = new ValueCondition(true);
    BAPWhile loop(c, child('b', {kRunning, kRunning, {false, true}, kRunning}), 0);
    EXPECT_EQ(step(loop), kRunning);
    EXPECT_EQ(step(loop), kRunning);
    EXPECT_EQ(step(loop), Step(false, false));
    EXPECT_EQ(c->evaluations, 1);
    c->value = false;
    EXPECT_EQ(step(loop), kDone);
    EXPECT_EQ(c->evaluations, 2);
    EXPECT_EQ(trace, "bbb");
    // The test stays pending: the loop starts when the condition holds again.
    c->value = true;
    EXPECT_EQ(step(loop), kRunning);

    // Tested before every step.
    trace.clear();
    auto* every = new ValueCondition(true);
    std::unique_ptr<BAPWhile> each(BAPWhile::BAPWhileEx(every, child('x'), false, 0));
    step(*each);
    step(*each);
    every->value = false;
    EXPECT_EQ(step(*each), kDone);
    EXPECT_EQ(every->evaluations, 3);
    EXPECT_EQ(trace, "xx");
}

TEST_F(ActionPlanTest, ChildrenStepThroughTheInterpreterTable)
{
    // A statement that needs an interpreter and has none fails at once,
    // and so does the parallel holding it.
    BAPParallel p(0, -1, false);
    auto* data = child('d');
    data->self = false;
    data->type = 7;
    p.addStatement(data);
    EXPECT_EQ(step(p), kFailed);
    EXPECT_EQ(data->steps, 0);

    // With an interpreter for its type, the interpreter runs it.
    CountingInterpreter interpreter(7);
    ASSERT_TRUE(table.add(&interpreter));
    EXPECT_EQ(step(p), kRunning);
    EXPECT_EQ(interpreter.executions, 1);
    table.remove(&interpreter);

    // Every caller sets ok = true and finished = false before a child runs:
    // a child that writes neither flag is running.
    BAPSerial s(0, -1);
    auto* silent = child('s');
    silent->silent = true;
    s.addStatement(silent);
    EXPECT_EQ(step(s), kRunning);
}

TEST_F(ActionPlanTest, DeletingARootDeletesTheWholeTreeAndAListDeletesItsStatements)
{
    const int statements = TraceStatement::alive;
    const int conditions = ValueCondition::alive;
    {
        auto* root = new BAPParallel(0, -1, false);
        auto* serial = new BAPSerial(0, -1);
        serial->addStatement(child('a'));
        serial->addStatement(new BAPWhile(new ValueCondition(), child('b'), 0));
        root->addStatement(serial);
        root->addStatement(new BAPIf(new ValueCondition(), child('c'), child('d'), 0, false, false));
        EXPECT_EQ(TraceStatement::alive, statements + 4);
        EXPECT_EQ(ValueCondition::alive, conditions + 2);
        delete root;
    }
    EXPECT_EQ(TraceStatement::alive, statements);
    EXPECT_EQ(ValueCondition::alive, conditions);

    StatementList list;
    list.add(child('e'));
    list.add(nullptr);
    list.add(child('f'));
    list.deleteAll();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(TraceStatement::alive, statements);

    // A combiner built from a list adopts every element.
    std::vector<BAPStatement*> items = {child('g'), child('h')};
    BAPSerial fromList(items, 0, -1);
    EXPECT_EQ(items[0]->getOwner(), &fromList);
    EXPECT_EQ(step(fromList), kRunning);
    EXPECT_EQ(trace, "g");
}

TEST_F(ActionPlanTest, APlanPrintsItselfWithOneTabPerLevel)
{
    auto* root = new BAPParallel(0, 3, false);
    auto* serial = new BAPSerial(0, -1);
    serial->addStatement(child('a', {kDone}));
    serial->addStatement(child('b'));
    auto* branch = new BAPIf(new BAPConditionTrue(), serial, new BAPWhile(new BAPConditionTime(2.0, false, false), nullptr, 0),
                             0, false, false);
    root->addStatement(branch);
    auto* never = new BAPIf(new BAPConditionNot(new BAPConditionTrue()), new BAPATrigger(8, new BAPConditionTrue(), nullptr, 0, 0, 0.0, false),
                            new BAPASoldierPose(2, 0, false, -1), 0, true, true);
    root->addStatement(never);
    std::unique_ptr<BAPStatement> plan(root);
    step(*plan);

    std::ostringstream out;
    DebugIndentation::increase();
    plan->printDebugLine(out);
    DebugIndentation::decrease();
    EXPECT_EQ(DebugIndentation::depth(), 0);
    EXPECT_EQ(out.str(), "\tParallell combiner(3)\n"
                         "\t{\n"
                         "\t\tif([true]true)\n"
                         "\t\t{\n"
                         "\t\t\tSerial combiner\n"
                         "\t\t\t{\n"
                         "\t\t\t\tIdle\n"
                         "\t\t\t\t/*Active serial statement*/\n"
                         "\t\t\t\tIdle\n"
                         "\t\t\t}\n"
                         "\t\t}\n"
                         "\t\telse\n"
                         "\t\t{\n"
                         "\t\t\twhile(Time)\n"
                         "\t\t\t{\n"
                         "\t\t\t}\n"
                         "\t\t}\n"
                         "\t\t/*Force update, but freeze false-statement*/\n"
                         "\t\tif(NOT(true))\n"
                         "\t\t{\n"
                         "\t\t\tTrigger(PIFire)\n"
                         "\t\t\t[\n"
                         "\t\t\t\tStartCondition:  true\n"
                         "\t\t\t\tStopCondition:   \n"
                         "\t\t\t]\n"
                         "\t\t}\n"
                         "\t\telse\n"
                         "\t\t{\n"
                         "\t\t\tSoldierPose\n"
                         "\t\t}\n"
                         "\t}\n");
}

// A bot beside a road, a carrier driving up to it at 1 m a frame for 120
// frames: the plan runs its test statements while the carrier is within
// 20 m and waits otherwise (a wait without body that ends whenever its
// time condition does not hold, so the branch is chosen anew each step); a branch that is never taken holds a trigger
// and a pose. The print afterwards is what the bot manager's plan dump
// writes for it.
TEST_F(ActionPlanTest, APlanFollowsAPassingCarrierAndPrintsAsTheDumpDoes)
{
    test::ScriptedAIObject self;
    test::ScriptedAIObject carrier;
    own(record(self, 0u));
    const int c = record(carrier, 0u);

    auto* near = new TraceStatement('a', &trace);
    near->last = kDone;
    auto* follow = new TraceStatement('b', &trace);
    auto* serial = new BAPSerial(0, -1);
    serial->addStatement(near);
    serial->addStatement(follow);
    auto* root = new BAPParallel(0, -1, true);
    root->addStatement(new BAPIf(new BAPConditionObjectDistance(c, 20.0f, false, false, false), serial,
                                 new BAPWhile(new BAPConditionTime(2.0, false, false), nullptr, 0), 0, true, false));
    auto* never = new BAPParallel(0, 1, false);
    never->addStatement(new BAPATrigger(8, new BAPConditionTrue(), nullptr, std::uint64_t{1} << 8, 0, 0.0, false));
    never->addStatement(new BAPASoldierPose(2, 0, false, -1));
    root->addStatement(new BAPIf(new BAPConditionFalse(), never, nullptr, 0, false, false));
    std::unique_ptr<BAPStatement> plan(root);

    int firstNear = -1;
    for (int frame = 0; frame < 120; ++frame) {
        carrier.place(static_cast<float>(frame - 100), 0.0f, 5.0f);
        world.timer.gameTime += 1.0 / 30.0;
        EXPECT_EQ(step(*plan), kRunning) << frame;
        if (firstNear == -1 && near->steps == 1)
            firstNear = frame;
    }
    // Within 20 m (5 m off the road) from x = -19 on: the then branch ran
    // from that frame on, its first statement once, then the second.
    EXPECT_EQ(firstNear, 81);
    EXPECT_EQ(near->steps, 1);
    EXPECT_EQ(follow->steps, 38);
    EXPECT_EQ(trace, "a" + std::string(38, 'b'));

    std::ostringstream out;
    plan->printDebugLine(out);
    EXPECT_EQ(out.str(), "Parallell combiner\n"
                         "{\n"
                         "\t/*Force update*/\n"
                         "\tif([true]ObjectDistance(0 <= [19.6469] <= 20))\n"
                         "\t{\n"
                         "\t\tSerial combiner\n"
                         "\t\t{\n"
                         "\t\t\tIdle\n"
                         "\t\t\t/*Active serial statement*/\n"
                         "\t\t\tIdle\n"
                         "\t\t}\n"
                         "\t}\n"
                         "\telse\n"
                         "\t{\n"
                         "\t\twhile(Time)\n"
                         "\t\t{\n"
                         "\t\t}\n"
                         "\t}\n"
                         "\tif(false)\n"
                         "\t{\n"
                         "\t\tParallell combiner(1)\n"
                         "\t\t{\n"
                         "\t\t\tTrigger(PIFire)\n"
                         "\t\t\t[\n"
                         "\t\t\t\tStartCondition:  true\n"
                         "\t\t\t\tStopCondition:   \n"
                         "\t\t\t]\n"
                         "\t\t\tSoldierPose\n"
                         "\t\t}\n"
                         "\t}\n"
                         "}\n");
}

} // namespace
} // namespace ai
