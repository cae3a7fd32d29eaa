/*
 * Provides default printing, adoption and the owned child list on which the logical conditions
 * build.
 */
#include "AI/AIBotActionPlan/BAPCondition.h"

#include "AI/Console/AIEnumerationTexts.h"

#include <string>

namespace ai {

void BAPCondition::print(std::ostream& stream) const
{
    std::string name;
    texts::writeConditionType(getType(), name);
    stream << name;
}

void printCondition(const BAPCondition* condition, std::ostream& stream)
{
    if (condition)
        condition->print(stream);
}

BAPCondition* adoptCondition(BAPCondition* condition, void* owner)
{
    // Null passes through unchanged, which lets constructors adopt optional conditions inside
    // their initializer lists.
    if (condition)
        condition->setOwner(owner);
    return condition;
}

BAPConditionList::BAPConditionList(const std::vector<BAPCondition*>& conditions)
{
    // During base construction this call reaches the list's own addCondition, not a derived
    // override, so a subclass limit on children does not apply here.
    for (BAPCondition* condition : conditions)
        addCondition(condition);
}

BAPConditionList::~BAPConditionList()
{
    for (BAPCondition* condition : m_conditions)
        delete condition;
}

void BAPConditionList::addCondition(BAPCondition* condition)
{
    if (!condition)
        return;
    // From here the list deletes the condition in its destructor.
    condition->setOwner(this);
    m_conditions.push_back(condition);
}

void BAPConditionList::printJoined(std::ostream& stream, const char* separator) const
{
    stream << '(';
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        // No separator goes before the first child; an empty list prints "()".
        if (i)
            stream << separator;
        m_conditions[i]->print(stream);
    }
    stream << ')';
}

} // namespace ai
