#pragma once
// The Unit part of an information record: what the object is worth in
// combat for the side. Its overall strength (0 to 1) weighs the health
// share a quarter and the armament share (ammunition left against the
// unit's reference) a half over a floor of a quarter; the per-type
// strengths are the game's strengths scaled by it. Forwarders answer the
// game's Unit data (player, equipment, manning, selection key).

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/ObjectInformation.h"

#include <vector>

namespace ai {

class UnitInformation final : public InformationComponent {
public:
    // Computes the armament share and the strengths for the game's time now.
    explicit UnitInformation(ObjectInformation* owner);

    InformationComponentKind getKind() const override { return ICKUnit; }
    // The armament share for now, the owner's health share, then the
    // scaled strengths.
    void update(double now) override;

    // True when the overall strength changed.
    bool setHealthShare(float share);
    // The share at time, computed once per time: 1 without an Armament, when
    // a weapon's ammunition is unlimited or the reference is not above 0.
    float getArmamentShareAt(double time);
    float getArmamentShare();
    float getOverallStrength() const { return m_overallStrength; }
    const std::vector<float>& getStrengthPerCombatType() const { return m_strengthPerCombatType; }
    const std::vector<float>& getStrengthPerStrategicType() const { return m_strengthPerStrategicType; }
    // How many times the share was computed (not answered from the store).
    int getArmamentShareComputations() const { return m_armamentShareComputations; }

    // Forwarders to the game's Unit data.
    // -1 when no player controls the unit.
    int getPlayerId() const;
    int getEquipmentType() const;
    // Inline: the strategic update asks it of every unit in every area.
    bool hasControllingPlayer() const
    {
        IAIObject* object = gameObject();
        IAIUnit* unit = object ? object->getUnit() : nullptr;
        return unit && unit->isOccupied();
    }
    bool getUseNoPathfindingToGetToObject() const;
    bool getHasExposedSoldier() const;
    bool getExtraUnitFlag() const;
    float getCullDistanceSquared() const;
    int getSelectKey() const;
    // The seats of the unit the game counts as taken; 0 without the game's
    // Unit data.
    int getSeatsTaken() const;
    // The unit has no occupant.
    bool isInactive() const;
    // The missiles locked on the unit; 0 without the game's Unit data.
    int getLockCount() const;
    void setLockCount(int count);
    // The handles, for the side, of the unit's driver and of the controlled
    // object above it; -1 when the game has none.
    int getLinkedUnitHandleA(int side) const;
    int getLinkedUnitHandleB(int side) const;
    // The handle, for the side, of the object that controls the unit (its
    // driver); -1 when none.
    int getControllerHandle(int side) const { return getLinkedUnitHandleA(side); }
    // The game's time stamp of the unit for the side; -1000 without the
    // game's Unit data or for a side other than 1 and 2.
    double getValueByType(int side) const;
    // The unit's team is 0 or the side.
    bool isOpenToSide(int side) const;

private:
    IAIUnit* gameUnit() const;

    std::vector<float> m_strengthPerCombatType;
    std::vector<float> m_strengthPerStrategicType;
    float m_overallStrength = 1.0f;
    float m_armamentShare = 1.0f;
    double m_armamentShareTime;
    int m_armamentShareComputations = 0;
};

} // namespace ai
