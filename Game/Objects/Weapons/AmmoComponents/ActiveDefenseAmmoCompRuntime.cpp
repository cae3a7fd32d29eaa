/*
 * Keeps a protection sphere on the root object of a weapon's holder in line with the weapon's fire
 * state. Each update runs the common ammo work, then either hands the root the sphere again or
 * clears it. Rounds are spent through the base class, and an empty magazine or an EMP level on the
 * root refuses the fire input.
 */
#include "Game/Objects/Weapons/AmmoComponents/ActiveDefenseAmmoCompRuntime.h"

#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

core::IRefCounted* ActiveDefenseAmmoCompRuntime::create(ActiveDefenseAmmoComp* component)
{
    return asCreated(new ActiveDefenseAmmoCompRuntime(component));
}

ActiveDefenseAmmoCompRuntime::ActiveDefenseAmmoCompRuntime(ActiveDefenseAmmoComp* component)
    : AmmoCompRuntime(component, false)
{
}

// Null without a holder, or when the root is no PlayerControlObject; callers must test for it.
PlayerControlObject* ActiveDefenseAmmoCompRuntime::rootControl() const
{
    world::IObject* holder = getHolder();
    return holder ? asPlayerControlObject(world::getRoot(holder)) : nullptr;
}

void ActiveDefenseAmmoCompRuntime::switchOff()
{
    if (PlayerControlObject* root = rootControl())
        root->clearActiveDefense();
}

void ActiveDefenseAmmoCompRuntime::update(float dt, int flags)
{
    AmmoCompRuntime::update(dt, flags);
    world::IObject* holder = getHolder();
    auto* fire = holder ? static_cast<IFireComp*>(holder->getExtension(kIdFireComp, kIdFireComp)) : nullptr;
    PlayerControlObject* root = rootControl();
    if (!root)
        return;
    // A holder without a fire component counts as not firing, so a sphere left from an earlier
    // step is cleared too.
    if (!fire || fire->getFireState() != FSShooting) {
        root->clearActiveDefense();
        return;
    }
    // The sphere stays inside the vehicle's own bounds.
    root->setActiveDefense(defense()->getDetonateMaterial(),
                           std::min(root->getBoundingRadius() - 0.1f, defense()->getProtectionRadius()));
}

bool ActiveDefenseAmmoCompRuntime::onFireInput(bool, bool)
{
    if (isMagazineEmpty())
        return false;
    world::IObject* holder = getHolder();
    world::IArmorComponent* armor = holder ? armorOfObject(world::getRoot(holder)) : nullptr;
    // A root without an armour component cannot be blocked by EMP and may fire.
    return !(armor && armor->getEmpLevel() != 0);
}

void ActiveDefenseAmmoCompRuntime::deactivate(bool keepVehicleReload)
{
    switchOff();
    AmmoCompRuntime::deactivate(keepVehicleReload);
}

} // namespace game
