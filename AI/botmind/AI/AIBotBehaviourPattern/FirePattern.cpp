/*
 * Stores, per bot slot, what a fire behaviour wants shot at, so that a concrete pattern can read
 * it back when it builds its plan. The two activate methods write the arrays and the getters read
 * them, with fireSlot turning the bot into an index on both sides. A bot without a slot is skipped
 * on writing and gets neutral values on reading.
 */
#include "AI/AIBotBehaviourPattern/FirePattern.h"

#include "AI/Main/Bot.h"

namespace ai {

FirePattern::FirePattern(int behaviourIndex, int slotCount)
    : BehaviourPattern(slotCount), m_behaviourIndex(behaviourIndex),
      m_fireTargets(static_cast<std::size_t>(getSlotCount()), -1), m_fireTargetChanged(m_fireTargets.size(), 0),
      m_fireWeapons(m_fireTargets.size(), -1), m_positionObjects(m_fireTargets.size(), -1),
      m_firePositions(m_fireTargets.size())
{
}

// New entries get the same defaults as in the constructor. All five arrays must keep one length,
// because fireSlot checks the index against m_fireTargets alone.
void FirePattern::growArrays(std::size_t count)
{
    m_fireTargets.resize(count, -1);
    m_fireTargetChanged.resize(count, 0);
    m_fireWeapons.resize(count, -1);
    m_positionObjects.resize(count, -1);
    m_firePositions.resize(count);
}

void FirePattern::activateForPosition(Bot& bot, int objectHandle, const math::Vec3& position, int weaponIndex)
{
    activateFor(bot);
    const int slot = fireSlot(bot);
    if (slot < 0)
        return;
    m_fireTargets[slot] = -1;
    m_fireWeapons[slot] = weaponIndex;
    m_positionObjects[slot] = objectHandle;
    m_firePositions[slot] = position;
}

int FirePattern::activateForTarget(Bot& bot, int targetHandle, int weaponIndex, int, int)
{
    const int slot = fireSlot(bot);
    if (slot >= 0) {
        // Compared before the old handle is overwritten. With 7 stored, a call with 7 gives 0 and
        // a call with 9 gives 1; a first target after construction differs from -1 and counts as
        // changed.
        m_fireTargetChanged[slot] = m_fireTargets[slot] != targetHandle ? 1 : 0;
        m_fireTargets[slot] = targetHandle;
        m_fireWeapons[slot] = weaponIndex;
    }
    activateFor(bot);
    return slot;
}

int FirePattern::getFireTarget(const Bot& bot) const
{
    const int slot = fireSlot(bot);
    return slot >= 0 ? m_fireTargets[slot] : -1;
}

bool FirePattern::hasFireTargetChanged(const Bot& bot) const
{
    const int slot = fireSlot(bot);
    return slot >= 0 && m_fireTargetChanged[slot] != 0;
}

int FirePattern::getFireWeapon(const Bot& bot) const
{
    const int slot = fireSlot(bot);
    return slot >= 0 ? m_fireWeapons[slot] : -1;
}

int FirePattern::getPositionObject(const Bot& bot) const
{
    const int slot = fireSlot(bot);
    return slot >= 0 ? m_positionObjects[slot] : -1;
}

math::Vec3 FirePattern::getFirePosition(const Bot& bot) const
{
    const int slot = fireSlot(bot);
    return slot >= 0 ? m_firePositions[slot] : math::Vec3();
}

} // namespace ai
