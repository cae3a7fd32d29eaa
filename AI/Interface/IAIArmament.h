#pragma once
// The Armament component of an AI object (kind 0): the object's weapons as
// the AI library reads them, a table of eight slots placed by the inputs
// that select and fire each weapon, the current slot and the weapon used
// last. Its operations follow the component interface's in their table's
// order.

#include "AI/Interface/IAIObjectComponent.h"
#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class IAIWeaponInformation;

// The number of weapon slots.
constexpr int kArmamentSlots = 8;

class IAIArmament : public IAIObjectComponent {
public:
    ~IAIArmament() override = default;
    // The plug-in's anti-aircraft value.
    virtual int isAntiAircraft() = 0;
    // The current slot, -1 when none.
    virtual int getCurrentWeaponIndex() = 0;
    // Only for the object's own team; an index outside 0-7 chooses slot 0.
    virtual void setCurrentWeapon(int index, int team) = 0;
    // Null for an empty slot or an index outside 0-7.
    virtual IAIWeaponInformation* getWeapon(int index) = 0;
    // Stamps the current weapon with the game time.
    virtual void markCurrentWeaponUsed() = 0;
    // The weapon used last (a time above -1.0), null when none.
    virtual IAIWeaponInformation* getLastUsedWeapon() = 0;
    virtual const std::vector<IAIWeaponInformation*>& getWeapons() = 0;
    // The slot of a select and fire input, -1 when the inputs place none.
    virtual int weaponSlotIndex(int selectInput, int fireInput) = 0;
    // Only for the object's own team: the weapon's addAmmo.
    virtual bool resupplyWeapon(IAIWeaponInformation* weapon, float fraction, int team, float argument) = 0;
    virtual bool getCurrentWeaponPosition(math::Vec3& out) = 0;
    virtual bool getCurrentWeaponVelocity(math::Vec3& out) = 0;
};

} // namespace ai
