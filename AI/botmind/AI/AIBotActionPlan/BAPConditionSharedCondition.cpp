/*
 * Shares one condition's result through a reference-counted holder. The member with the source
 * must be evaluated before the others in a step, or they answer with the older value.
 */
#include "AI/AIBotActionPlan/BAPConditionSharedCondition.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace ai {

BAPConditionSharedCondition::BAPConditionSharedCondition(BAPCondition* source)
    : m_holder(new Holder), m_source(adoptCondition(source, this))
{
}

// Any member can be copied, as only the holder is taken over; the null source makes the copy a
// reader.
BAPConditionSharedCondition::BAPConditionSharedCondition(const BAPConditionSharedCondition& other)
    : BAPCondition(), m_holder(other.m_holder), m_source(nullptr)
{
    ++m_holder->referenceCount;
}

BAPConditionSharedCondition::~BAPConditionSharedCondition()
{
    delete m_source;
    // Members may die in any order; without the source member, the rest keep its last value.
    if (--m_holder->referenceCount == 0)
        delete m_holder;
}

bool BAPConditionSharedCondition::evaluate(Bot& bot)
{
    if (m_source)
        m_holder->value = m_source->evaluate(bot);
    return m_holder->value;
}

void BAPConditionSharedCondition::print(std::ostream& stream) const
{
    char identity[24];
    std::snprintf(identity, sizeof identity, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(m_holder));
    stream << '[';
    if (m_source) {
        m_source->print(stream);
        stream << "][";
    }
    stream << identity << ']';
}

int BAPConditionSharedCondition::getReferenceCount() const
{
    return m_holder->referenceCount;
}

} // namespace ai
