#pragma once
// The Armament component of an AI object: the weapons of the object's
// player-control interface in eight slots, placed by the inputs that select
// and fire them; the current slot, the weapon used last, resupply, the
// armament part of the object's knowledge records and, for objects with a
// Unit component, the unit's battle strengths from the usable weapons.
// The slots are filled again only when the weapons listed or what their
// information answers (WeaponChangeCount) changed since the last fill.

#include "AI/Interface/IAIArmament.h"

#include <cstdint>
#include <set>
#include <vector>

namespace world {
class IObject;
}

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
    const std::vector<IAIWeaponInformation*>& getWeapons() override;
    int weaponSlotIndex(int selectInput, int fireInput) override;
    bool resupplyWeapon(IAIWeaponInformation* weapon, float fraction, int team, float argument) override;
    bool getCurrentWeaponPosition(math::Vec3& out) override;
    bool getCurrentWeaponVelocity(math::Vec3& out) override;

    // The slot index by the inputs (see weaponSlotIndex).
    static int slotOf(int selectInput, int fireInput);
    int getActiveIndex() const { return m_activeIndex; }
    const std::set<int>& getRecords() const { return m_records; }

private:
    // The weapons the slots come from: the world object's primary list,
    // else all its weapons; none while the game loads a level.
    const std::vector<world::IObject*>& listedWeapons();
    bool filledFrom(const std::vector<world::IObject*>& listed) const;
    void fill(const std::vector<world::IObject*>& listed);
    // Before the slots are read: once a weapon information may have gone
    // since the last fill, the slots are filled again.
    void keepSlotsCurrent();
    void place(IAIWeaponInformation* weapon);
    void refreshUnitStrengths();

    IAIObject* m_aiObject;
    std::vector<IAIWeaponInformation*> m_weapons;
    int m_activeIndex = 0;
    ArmamentPlugIn* m_plugIn;
    int m_currentIndex = 0;
    std::set<int> m_records;
    // What the slots were last filled from and when (0: never); the weapons
    // are only compared with the list, never reached through these.
    std::vector<world::IObject*> m_filledFrom;
    std::uint64_t m_filledAt = 0;
    // False when a weapon's information is not the firearms' own kind, whose
    // changes the count does not follow: then every refresh fills again.
    bool m_reusable = false;
    // No fill yet, or the last one was made while the game loaded a level
    // (it listed no weapons then): the first read outside a load fills.
    bool m_needsFill = true;
};

} // namespace ai
