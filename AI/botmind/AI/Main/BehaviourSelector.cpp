/*
 * Picks the most urgent behaviour for a bot and answers whether a new decision is due. chooseBest
 * walks the slots, commits the urgencies and stores the winner, whose figures bestValueA and
 * bestValueB then read. The other queries leave that choice alone. The slot array is shared, so a
 * behaviour that Bot::addBehaviour writes into it takes part from the next call on.
 */
#include "AI/Main/BehaviourSelector.h"

#include "AI/Main/Bot.h"

#include <algorithm>

namespace ai {

// A null array or a count below 1 leaves a count of 0, so no loop here ever indexes the array.
BehaviourSelector::BehaviourSelector(int count, BehaviourWeights modifiers, Behaviour** behaviours)
    : m_count(behaviours && count > 0 ? count : 0), m_modifiers(std::move(modifiers)), m_behaviours(behaviours)
{
}

float BehaviourSelector::bestValueA(const Bot& bot) const
{
    return m_best ? m_best->getUrgency(bot) : 0.0f;
}

float BehaviourSelector::bestValueB(const Bot& bot) const
{
    return m_best ? m_best->getCommittedUrgency(bot) : 0.0f;
}

float BehaviourSelector::chooseBest(Bot& bot)
{
    m_best = nullptr;
    float result = 0.0f;
    for (int i = 0; i < m_count; ++i) {
        Behaviour* behaviour = m_behaviours[i];
        if (!behaviour)
            continue;
        const float urgency = behaviour->commitUrgency(bot);
        // Urgencies of 0.4, 0.7 and 0.7 give slot 1, since an equal value does not replace the
        // winner.
        if (urgency > result) {
            m_best = behaviour;
            result = urgency;
        }
    }
    return result;
}

// One filled slot that asks for no new plan makes this false; with no filled slot at all it is
// true.
bool BehaviourSelector::allReady(const Bot& bot) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_behaviours[i] && !m_behaviours[i]->needsReplan(bot))
            return false;
    }
    return true;
}

bool BehaviourSelector::allChanged(const Bot& bot, float low, float high) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_behaviours[i] && !m_behaviours[i]->hasUrgencyChanged(bot, low, high))
            return false;
    }
    return true;
}

bool BehaviourSelector::needsDecision(const Bot& bot, float low, float high) const
{
    // A slot beyond the bot's weights weighs 0.
    const std::vector<float>& weightList = bot.getBehaviourWeights();
    const float* const weights = weightList.data();
    const std::size_t count = std::min(weightList.size(), static_cast<std::size_t>(m_count));
    Behaviour* const* const slots = m_behaviours;
    for (std::size_t i = 0; i < count; ++i) {
        const Behaviour* behaviour = slots[i];
        // A behaviour the bot weighs 0 is never evaluated, so the replan
        // flag its binding set would stand for ever: it asks for nothing.
        if (!behaviour || !(weights[i] > 0.0f))
            continue;
        if (behaviour->hasUrgencyChanged(bot, low, high) || behaviour->needsReplan(bot))
            return true;
    }
    return false;
}

void BehaviourSelector::resetAll(Bot& bot)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_behaviours[i])
            m_behaviours[i]->resetFor(bot);
    }
}

} // namespace ai
