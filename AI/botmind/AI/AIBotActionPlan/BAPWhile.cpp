/*
 * Runs a body statement again and again under a condition, one body step per execute call.
 * m_testPending carries the loop's state between calls: it says whether the condition must be
 * looked at before the next body step. The loop owns its condition and body and deletes both, so
 * neither may be shared with another node.
 */
#include "AI/AIBotActionPlan/BAPWhile.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlanStep.h"

namespace ai {

BAPWhile::BAPWhile(BAPCondition* condition, BAPStatement* body, bool testAfterIterationOnly, int tag)
    : BAPStatement(tag), m_condition(adoptCondition(condition, this)), m_body(body),
      m_testAfterIterationOnly(testAfterIterationOnly)
{
    if (m_body)
        m_body->setOwner(this);
}

BAPWhile::BAPWhile(BAPCondition* condition, BAPStatement* body, int tag) : BAPWhile(condition, body, true, tag) {}

BAPWhile* BAPWhile::BAPWhileEx(BAPCondition* condition, BAPStatement* body, bool testAfterIterationOnly, int tag)
{
    return new BAPWhile(condition, body, testAfterIterationOnly, tag);
}

BAPWhile::~BAPWhile()
{
    delete m_condition;
    delete m_body;
}

bool BAPWhile::execute(Bot& bot, bool& ok, bool& finished)
{
    // Without a condition the loop does not hold.
    auto holds = [&] { return m_condition && m_condition->evaluate(bot); };
    // Without a body the condition is evaluated at every step, whatever the test mode.
    if (!m_body) {
        ok = true;
        finished = !holds();
        return ok;
    }
    // The flag starts true, so a condition that is false at the start ends the loop before the
    // body runs. It stays true on this exit, so a later execute tests again.
    if (m_testPending && !holds()) {
        ok = true;
        finished = true;
        return ok;
    }
    stepStatement(m_body, bot, ok, finished);
    // With testAfterIterationOnly and a body of three steps, the condition is evaluated before
    // steps 1 and 4, and turning false during step 2 does not cut the iteration short.
    m_testPending = m_testAfterIterationOnly ? finished : true;
    // The body's finish ends only an iteration, so it must not reach the caller; the body's ok is
    // passed on unchanged.
    finished = false;
    return ok;
}

int BAPWhile::getType() const
{
    return BAPSTWhile;
}

void BAPWhile::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    stream << "while(";
    printCondition(m_condition, stream);
    stream << ')';
    endPrintLine(stream);
    DebugIndentation::write(stream);
    stream << '{';
    endPrintLine(stream);
    DebugIndentation::increase();
    if (m_body)
        m_body->printDebugLine(stream);
    DebugIndentation::decrease();
    DebugIndentation::write(stream);
    stream << '}';
    endPrintLine(stream);
}

} // namespace ai
