#pragma once
// The Armament component of an AI object: the weapons of the object's
// player-control interface in eight slots, placed by the inputs that select
// and fire them; the current slot, the weapon used last, resupply, the
// armament part of the object's knowledge records and, for objects with a
// Unit component, the unit's battle strengths from the usable weapons.

#include "AI/Interface/IAIArmament.h"

#include <set>
#include <vector>

namespace ai {

class ArmamentPlugIn;
class IAIObject;

class AIObjectArmament final : public IAIArmament {
public:
    AIObjectArmament(IAIObject* aiObject, ArmamentPlugIn* plugIn);

    int getKind() override { return Armament; }
    void createRecord(int handle, bool own) override;
    void refresh() override;
    void update() override;
    int isAntiAircraft() override;
    int getCurrentWeaponIndex() override;
    void setCurrentWeapon(int index, int team) override;
    IAIWeaponInformation* getWeapon(int index) override;
    void markCurrentWeaponUsed() override;
    IAIWeaponInformation* getLastUsedWeapon() override;
    const std::vector<IAIWeaponInformation*>& getWeapons() override { return m_weapons; }
    int weaponSlotIndex(int selectInput, int fireInput) override;
    bool resupplyWeapon(IAIWeaponInformation* weapon, float fraction, int team, float argument) override;
    bool getCurrentWeaponPosition(math::Vec3& out) override;
    bool getCurrentWeaponVelocity(math::Vec3& out) override;

    // The slot index by the inputs (see weaponSlotIndex).
    static int slotOf(int selectInput, int fireInput);
    int getActiveIndex() const { return m_activeIndex; }
    const std::set<int>& getRecords() const { return m_records; }

private:
    void collectWeapons();
    void place(IAIWeaponInformation* weapon);
    void refreshUnitStrengths();

    IAIObject* m_aiObject;
    std::vector<IAIWeaponInformation*> m_weapons;
    int m_activeIndex = 0;
    ArmamentPlugIn* m_plugIn;
    int m_currentIndex = 0;
    std::set<int> m_records;
};

} // namespace ai
