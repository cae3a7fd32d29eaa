/*
 * Keeps each bot's urgency, replan flag and optional target, and passes plan building on to the
 * owned pattern. An evaluation writes the urgency and the flag; commitUrgency then freezes the
 * urgency as the baseline that hasUrgencyChanged measures later values against. setIdentity must
 * have supplied a pattern before standDown, holdTarget, dropTarget or recheckTarget run, since
 * they use it directly.
 */
#include "AI/AIBotBehaviourPattern/Behaviour.h"

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/Main/Bot.h"

#include <cmath>
#include <limits>

namespace ai {

// The flag and commit arrays take their length from m_urgency, which works because the class
// declares it before them. A negative slot count gives empty arrays.
Behaviour::Behaviour(BehaviourWeights modifiers, UrgencyCurve* curve, int slotCount)
    : m_urgency(slotCount > 0 ? slotCount : 0, 0.0f), m_modifiers(std::move(modifiers)),
      m_replanFlags(m_urgency.size(), 1), m_committedUrgency(m_urgency.size(), kInitialCommittedUrgency),
      m_curve(curve)
{
}

Behaviour::~Behaviour()
{
    delete m_pattern;
}

void Behaviour::setIdentity(int index, int evaluationLevel, BehaviourPattern* pattern)
{
    // Index and level are each kept in one byte, so they must lie within 0 to 255.
    m_index = static_cast<std::uint8_t>(index);
    m_evaluationLevel = static_cast<std::uint8_t>(evaluationLevel);
    // Setting the same pattern again must not delete it.
    if (pattern != m_pattern) {
        delete m_pattern;
        m_pattern = pattern;
    }
    if (m_pattern)
        m_pattern->growSlots(getSlotCount());
    m_patternName = m_pattern ? m_pattern->getName() : std::string();
}

void Behaviour::keepTargets()
{
    // Remembered separately because the target array may still be empty here with 0 slots; growFor
    // needs to know that it should grow too.
    m_keepsTargets = true;
    m_targets.assign(m_urgency.size(), -1);
}

void Behaviour::growFor(const Bot& bot)
{
    const int slot = bot.getSlot();
    if (slot < 0 || slot >= kMaxSlots)
        return;
    const std::size_t count = static_cast<std::size_t>(slot) + 1;
    // These arrays grow together, since slotOf checks a slot against m_urgency alone. Slot 9 needs
    // a length of 10.
    if (m_urgency.size() < count) {
        m_urgency.resize(count, 0.0f);
        m_replanFlags.resize(count, 1);
        m_committedUrgency.resize(count, kInitialCommittedUrgency);
        if (m_keepsTargets)
            m_targets.resize(count, -1);
    }
    if (m_pattern)
        m_pattern->growSlots(static_cast<int>(count));
}

float Behaviour::commitUrgency(Bot& bot)
{
    const int slot = slotOf(bot);
    if (slot < 0)
        return 0.0f;
    m_committedUrgency[slot] = m_urgency[slot];
    return m_committedUrgency[slot];
}

bool Behaviour::hasUrgencyChanged(const Bot& bot, float low, float high) const
{
    const int slot = slotOf(bot);
    if (slot < 0)
        return false;
    const float urgency = m_urgency[slot];
    const float committed = m_committedUrgency[slot];
    // A committed 0 allows no ratio, so it is handled first.
    if (committed == 0.0f)
        return urgency > 0.0f;
    if (urgency == 0.0f)
        return true;
    // With 50 committed and limits 0.8 and 1.2, an urgency of 65 gives 1.3 and counts as changed;
    // 55 gives 1.1 and does not. A ratio equal to a limit is no change.
    const float ratio = urgency / committed;
    return ratio < low || ratio > high;
}

float Behaviour::dropWork(Bot& bot)
{
    // Read before the pattern is deactivated below, or the answer would be lost.
    const bool hadWork = m_pattern && m_pattern->isActiveFor(bot);
    setReplan(bot, hadWork);
    if (m_pattern)
        m_pattern->deactivateFor(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

bool Behaviour::needsReplanAndChanged(const Bot& bot, float low, float high) const
{
    return needsReplan(bot) && hasUrgencyChanged(bot, low, high);
}

void Behaviour::resetFor(Bot& bot)
{
    growFor(bot);
    if (m_pattern)
        m_pattern->deactivateFor(bot);
    const int slot = slotOf(bot);
    if (slot < 0)
        return;
    m_urgency[slot] = 0.0f;
    // Not 0, so that even an urgency of 0 counts as changed after a reset; with the flag set,
    // needsReplanAndChanged then answers true.
    m_committedUrgency[slot] = kResetCommittedUrgency;
    m_replanFlags[slot] = 1;
    if (!m_targets.empty())
        m_targets[slot] = -1;
}

BAPStatement* Behaviour::buildPlan(Bot& bot)
{
    // A bot told to keep its plan gets the running one back unchanged.
    if (bot.getKeepPlan())
        return bot.getCurrentPlan();
    BAPStatement* current = bot.getCurrentPlan();
    if (!m_pattern || !m_pattern->isActiveFor(bot)) {
        // An inactive pattern ends the running plan here, and the bot is left without one.
        delete current;
        bot.setCurrentPlan(nullptr);
        return nullptr;
    }
    // The pattern may recognise the running plan and hand it back.
    if (current)
        current->setOwner(m_pattern);
    BAPStatement* plan = m_pattern->buildPlan(bot);
    // The pattern may have deleted the running plan while building.
    current = bot.getCurrentPlan();
    bot.setDescription(m_patternName);
    if (plan) {
        plan->setOwner(this);
        // The old plan is still in place beside a new one: it is not deleted here, only given back
        // to this behaviour as owner and noted as replaced. The new plan goes to the caller and is
        // not stored in the bot here.
        if (current && current != plan) {
            current->setOwner(this);
            bot.notePlanReplaced();
        }
    }
    return plan;
}

float Behaviour::standDown(Bot& bot)
{
    // Must read the old urgency before the next line clears it.
    setReplan(bot, getUrgency(bot) != 0.0f);
    setUrgency(bot, 0.0f);
    m_pattern->deactivateFor(bot);
    return 0.0f;
}

float Behaviour::holdTarget(Bot& bot)
{
    setReplan(bot, true);
    m_pattern->deactivateFor(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

float Behaviour::dropTarget(Bot& bot)
{
    setUrgency(bot, 0.0f);
    // Compares the target before it is cleared, so a bot that had none asks for no new plan.
    setReplan(bot, getTarget(bot) != -1);
    setTarget(bot, -1);
    m_pattern->deactivateFor(bot);
    return 0.0f;
}

float Behaviour::recheckTarget(Bot& bot, bool targetStands)
{
    if (!targetStands)
        return standDown(bot);
    setReplan(bot, false);
    if (!m_pattern->isActiveFor(bot))
        setUrgency(bot, 0.0f);
    return getUrgency(bot);
}

int Behaviour::getTarget(const Bot& bot) const
{
    // Checked against the target array's own length, so a behaviour that keeps no targets answers
    // -1.
    const int slot = botSlotIn(m_targets.size(), bot);
    return slot >= 0 ? m_targets[slot] : -1;
}

void Behaviour::setTarget(const Bot& bot, int handle)
{
    const int slot = botSlotIn(m_targets.size(), bot);
    if (slot >= 0)
        m_targets[slot] = handle;
}

} // namespace ai
