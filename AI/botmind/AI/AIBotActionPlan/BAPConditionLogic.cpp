/*
 * Combines child conditions into And, Or and Not results.
 */
#include "AI/AIBotActionPlan/BAPConditionLogic.h"

namespace ai {

bool BAPConditionAnd::evaluate(Bot& bot)
{
    // Children after the first false one are not evaluated, so their order matters if evaluating
    // one changes state.
    for (BAPCondition* condition : m_conditions)
        if (!condition->evaluate(bot))
            return false;
    return true;
}

bool BAPConditionOr::evaluate(Bot& bot)
{
    for (BAPCondition* condition : m_conditions)
        if (condition->evaluate(bot))
            return true;
    return false;
}

bool BAPConditionNot::evaluate(Bot& bot)
{
    return m_conditions.empty() || !m_conditions.front()->evaluate(bot);
}

void BAPConditionNot::print(std::ostream& stream) const
{
    stream << "NOT(";
    // Without a child this prints "NOT()".
    if (!m_conditions.empty())
        m_conditions.front()->print(stream);
    stream << ')';
}

void BAPConditionNot::addCondition(BAPCondition* condition)
{
    // A rejected condition stays with the caller, who must delete it. A null leaves the place
    // free.
    if (m_conditions.empty())
        BAPConditionList::addCondition(condition);
}

} // namespace ai
