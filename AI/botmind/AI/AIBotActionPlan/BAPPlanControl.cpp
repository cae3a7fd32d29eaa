/*
 * Lets a condition steer a plan: end it, hold it in an idle step, or record a test result. Each
 * statement passes its condition through adoptCondition when built, evaluates it in execute,
 * translates the answer into ok and finished, and deletes it in its destructor. A null condition
 * is allowed, and each execute deals with it before evaluating.
 */
#include "AI/AIBotActionPlan/BAPPlanControl.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"

namespace ai {

BAPPlanEnd::BAPPlanEnd(int tag, int mode, BAPCondition* condition)
    : BAPStatement(tag), m_mode(mode), m_condition(adoptCondition(condition, this))
{
}

BAPPlanEnd::~BAPPlanEnd()
{
    delete m_condition;
}

bool BAPPlanEnd::execute(Bot& bot, bool& ok, bool& finished)
{
    // An unknown mode leaves ok and finished as the caller set them.
    if (m_mode < 0 || m_mode > 2)
        return ok;
    // Without a condition the step fails; modes 0 and 1 also finish, while mode 2 does not.
    if (!m_condition) {
        ok = false;
        finished = m_mode != 2;
        return ok;
    }
    const bool holds = m_condition->evaluate(bot);
    switch (m_mode) {
    case 0:
        // A condition that holds gives a failed and finished step; otherwise the step succeeds and
        // the plan goes on.
        ok = !holds;
        finished = holds;
        break;
    case 1:
        ok = true;
        finished = holds;
        break;
    default:
        ok = true;
        finished = !holds;
        break;
    }
    return ok;
}

int BAPPlanEnd::getType() const
{
    return BAPSTPlanEnd;
}

BAPAIdle::BAPAIdle(BAPCondition* condition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag)
    : BAPStatement(tag), m_condition(adoptCondition(condition, this))
{
    // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. Low 1 and high 1 give 0x100000001.
    setInputMask(static_cast<std::uint64_t>(maskHigh) << 32 | maskLow);
}

BAPAIdle::~BAPAIdle()
{
    delete m_condition;
}

bool BAPAIdle::execute(Bot& bot, bool& ok, bool& finished)
{
    ok = true;
    // A missing condition never holds: the idle runs until its plan ends.
    finished = m_condition && m_condition->evaluate(bot);
    return ok;
}

int BAPAIdle::getType() const
{
    return BAPSTIdle;
}

void BAPAIdle::printDebug(bool, std::string& text) const
{
    text = "Idling...";
}

BAPAEvaluateCondition::BAPAEvaluateCondition(BAPCondition* condition, int tag)
    : BAPStatement(tag), m_condition(adoptCondition(condition, this))
{
}

BAPAEvaluateCondition::~BAPAEvaluateCondition()
{
    delete m_condition;
}

bool BAPAEvaluateCondition::execute(Bot& bot, bool& ok, bool& finished)
{
    // A null condition is stored as false, and the step succeeds whatever the result.
    m_lastResult = m_condition && m_condition->evaluate(bot);
    ok = true;
    finished = true;
    return ok;
}

int BAPAEvaluateCondition::getType() const
{
    return BAPSTEvaluateCondition;
}

void BAPAEvaluateCondition::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    // Prints the stored result without evaluating again, so it reads false until the first
    // execute.
    stream << statementTypeName(getType()) << "(" << (m_lastResult ? "[true]" : "[false]");
    printCondition(m_condition, stream);
    stream << ")";
    endPrintLine(stream);
}

} // namespace ai
