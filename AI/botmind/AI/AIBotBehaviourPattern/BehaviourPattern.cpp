/*
 * Holds the per-slot state of patterns: the active flag in the base, and target data in the
 * variant with arrays. Slot lookups go through a bounds check, so a bot outside the arrays reads
 * defaults and its writes are dropped. Growth starts in growSlots, which extends the flags and
 * then lets the derived class follow through growArrays.
 */
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"

namespace ai {

int maxBotSlots()
{
    AISettings* settings = AISettings::instance();
    const int count = settings ? settings->getMaxNBots() : 0;
    return count > 0 ? count : 0;
}

BehaviourPattern::BehaviourPattern(int slotCount) : m_activeFlags(slotCount > 0 ? slotCount : 0, 0) {}

BehaviourPattern::BehaviourPattern() : BehaviourPattern(maxBotSlots()) {}

bool BehaviourPattern::isActiveFor(const Bot& bot) const
{
    const int slot = botSlotIn(m_activeFlags.size(), bot);
    return slot >= 0 && m_activeFlags[slot] != 0;
}

void BehaviourPattern::deactivateFor(Bot& bot)
{
    const int slot = botSlotIn(m_activeFlags.size(), bot);
    if (slot >= 0)
        m_activeFlags[slot] = 0;
}

void BehaviourPattern::activateFor(Bot& bot)
{
    const int slot = botSlotIn(m_activeFlags.size(), bot);
    if (slot >= 0)
        m_activeFlags[slot] = 1;
}

void BehaviourPattern::growSlots(int count)
{
    // Smaller or equal counts are ignored, so the owning behaviour can call this freely without
    // losing state.
    if (count <= 0 || static_cast<std::size_t>(count) <= m_activeFlags.size())
        return;
    m_activeFlags.resize(static_cast<std::size_t>(count), 0);
    // Reached only on real growth, never from the constructor; a derived class has to size its own
    // arrays when it is built.
    growArrays(m_activeFlags.size());
}

// Uses getSlotCount rather than the argument, because the base has already turned a negative count
// into 0. The other arrays copy the length of m_targetHandle, which is declared first.
BehaviourPatternWithArrays::BehaviourPatternWithArrays(int slotCount)
    : BehaviourPattern(slotCount), m_targetHandle(static_cast<std::size_t>(getSlotCount()), -1),
      m_targetChanged(m_targetHandle.size(), 0), m_targetParam(m_targetHandle.size(), 0),
      m_pointParam(m_targetHandle.size(), 0), m_targetPoint(m_targetHandle.size())
{
}

BehaviourPatternWithArrays::BehaviourPatternWithArrays() : BehaviourPatternWithArrays(maxBotSlots()) {}

void BehaviourPatternWithArrays::growArrays(std::size_t count)
{
    // All five must end up equally long, since arraySlot checks a slot against m_targetHandle
    // only.
    m_targetHandle.resize(count, -1);
    m_targetChanged.resize(count, 0);
    m_targetParam.resize(count, 0);
    m_pointParam.resize(count, 0);
    m_targetPoint.resize(count);
}

int BehaviourPatternWithArrays::getTargetHandle(const Bot& bot) const
{
    const int slot = arraySlot(bot);
    // A -1 can thus also mean that the bot has no slot here, not just that no object is targeted.
    return slot >= 0 ? m_targetHandle[slot] : -1;
}

bool BehaviourPatternWithArrays::hasTargetChanged(const Bot& bot) const
{
    const int slot = arraySlot(bot);
    return slot >= 0 && m_targetChanged[slot] != 0;
}

int BehaviourPatternWithArrays::getTargetParam(const Bot& bot) const
{
    const int slot = arraySlot(bot);
    return slot >= 0 ? m_targetParam[slot] : 0;
}

int BehaviourPatternWithArrays::getPointParam(const Bot& bot) const
{
    const int slot = arraySlot(bot);
    return slot >= 0 ? m_pointParam[slot] : 0;
}

math::Vec3 BehaviourPatternWithArrays::getTargetPoint(const Bot& bot) const
{
    const int slot = arraySlot(bot);
    return slot >= 0 ? m_targetPoint[slot] : math::Vec3();
}

} // namespace ai
