#pragma once
// The base of the fire patterns: the pattern of a fire behaviour receives
// from it, per bot slot, either a target object and the armament index of
// the weapon to use, or an object and a position to fire at. The five
// per-slot arrays live here; the concrete patterns (infantry, vehicle,
// helicopter) build their plans from them.

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class FirePattern : public BehaviourPattern {
public:
    // behaviourIndex tags every statement the pattern makes.
    FirePattern(int behaviourIndex, int slotCount);

    // Activates the pattern for the bot with a position: target -1.
    virtual void activateForPosition(Bot& bot, int objectHandle, const math::Vec3& position, int weaponIndex);
    // Activates the pattern for the bot with a target; notes whether the
    // target differs from the one before. The two values are not used.
    // Answers the bot's slot (-1 outside the arrays).
    virtual int activateForTarget(Bot& bot, int targetHandle, int weaponIndex, int valueA, int valueB);
    virtual int getFireKind() const = 0;

    int getBehaviourIndex() const { return m_behaviourIndex; }
    // The bot's entries; -1, false, -1, -1 and the origin outside the slots.
    int getFireTarget(const Bot& bot) const;
    bool hasFireTargetChanged(const Bot& bot) const;
    int getFireWeapon(const Bot& bot) const;
    int getPositionObject(const Bot& bot) const;
    math::Vec3 getFirePosition(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;
    int fireSlot(const Bot& bot) const { return botSlotIn(m_fireTargets.size(), bot); }

    int m_behaviourIndex;
    std::vector<int> m_fireTargets;
    std::vector<std::uint8_t> m_fireTargetChanged;
    std::vector<int> m_fireWeapons;
    std::vector<int> m_positionObjects;
    std::vector<math::Vec3> m_firePositions;
};

} // namespace ai
