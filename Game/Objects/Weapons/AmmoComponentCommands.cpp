// The property commands of the ammo components: those of every ammo
// component, then the replenishing, active-defence and pulse-meter ones, in
// registration order.

#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/WeaponCommands.h"

#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleBinding.h"

namespace game {

namespace {

// The component keeps its type as a plain int while the command is typed with the enumeration, so
// this free function does the cast. With no active replenishing component it answers the value for
// 0.
ReplenishingType ammoCommandsGetReplenishingType()
{
    ReplenishingAmmoComp* ammo = activeWeaponComponent<ReplenishingAmmoComp>();
    return static_cast<ReplenishingType>(ammo ? ammo->getReplenishingType() : 0);
}

// Does nothing when no replenishing component is active. The component's own setter holds the
// number in 0..3, so no range test is needed here.
void ammoCommandsSetReplenishingType(ReplenishingType value)
{
    if (ReplenishingAmmoComp* ammo = activeWeaponComponent<ReplenishingAmmoComp>())
        ammo->setReplenishingType(static_cast<int>(value));
}

// The activity test for the one command below that is bound to free functions and so has no
// component lookup of its own.
bool ammoCommandsReplenishingActive()
{
    return activeWeaponComponent<ReplenishingAmmoComp>() != nullptr;
}

} // namespace

// Each group is bound to a lookup rather than to an object, so a command acts on the component
// that is active when it runs. New properties belong at the place their registration order calls
// for.
void addAmmoComponentCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kFireArmCommandCategory);

    using A = AmmoComp;
    auto ammo = b.on(&activeWeaponComponent<AmmoComp>);
    ammo.property("ammo.autoReload", &A::getAutoReload, &A::setAutoReload);
    ammo.property("ammo.instantReloadOnEnable", &A::getInstantReloadOnEnable, &A::setInstantReloadOnEnable);
    ammo.property("ammo.ammoType", &A::getAmmoType, &A::setAmmoType);
    ammo.property("ammo.magSize", &A::getMagSize, &A::setMagSize);
    // Reads back the raw setting: 300 stays 300 here, while getNrOfMagsForUse answers 256.
    ammo.property("ammo.nrOfMags", &A::getNrOfMags, &A::setNrOfMags);
    ammo.property("ammo.reloadAmount", &A::getReloadAmount, &A::setReloadAmount);
    // The setters that take seconds also refresh the matching step count, so a changed time needs
    // no further call.
    ammo.property("ammo.reloadTime", &A::getReloadTime, &A::setReloadTime);
    ammo.property("ammo.firstShotExtraTime", &A::getFirstShotExtraTime, &A::setFirstShotExtraTime);
    ammo.property("ammo.lastShotExtraTime", &A::getLastShotExtraTime, &A::setLastShotExtraTime);
    // The value read back can differ from the one given, since the setter clamps: 1.5 reads back
    // as 1.
    ammo.property("ammo.changeMagAt", &A::getChangeMagAt, &A::setChangeMagAt);
    ammo.property("ammo.magLinkWeapon", &A::getMagLinkWeapon, &A::setMagLinkWeapon);
    ammo.property("ammo.minimumTimeUntilReload", &A::getMinimumTimeUntilReload, &A::setMinimumTimeUntilReload);
    ammo.property("ammo.toggleWhenNoAmmo", &A::getToggleWhenNoAmmo, &A::setToggleWhenNoAmmo);
    ammo.property("ammo.reloadWithoutPlayer", &A::getReloadWithoutPlayer, &A::setReloadWithoutPlayer);
    ammo.property("ammo.allowReplenish", &A::getAllowReplenish, &A::setAllowReplenish);
    ammo.property("ammo.allowReloadWithFullMag", &A::getAllowReloadWithFullMag, &A::setAllowReloadWithFullMag);
    ammo.property("ammo.forceSoundPostReloadOnReload", &A::getForceSoundPostReloadOnReload,
                  &A::setForceSoundPostReloadOnReload);

    using R = ReplenishingAmmoComp;
    auto replenishing = b.on(&activeWeaponComponent<ReplenishingAmmoComp>);
    replenishing.property("ammo.abilityDrain", &R::getAbilityDrain, &R::setAbilityDrain);
    replenishing.property("ammo.abilityCost", &R::getAbilityCost, &R::setAbilityCost);
    replenishing.property("ammo.abilityMaterial", &R::getAbilityMaterial, &R::setAbilityMaterial);
    replenishing.property("ammo.abilityRadius", &R::getAbilityRadius, &R::setAbilityRadius);
    replenishing.property("ammo.abilityStrength", &R::getAbilityStrength, &R::setAbilityStrength);
    // Bound on the builder itself because its accessors are free functions. It stands between two
    // calls on the replenishing group to keep its place in the registration order.
    b.property("ammo.replenishingType", &ammoCommandsGetReplenishingType, &ammoCommandsSetReplenishingType)
        .activeWhen(&ammoCommandsReplenishingActive);
    replenishing.property("ammo.onlyActiveWhileFiring", &R::getOnlyActiveWhileFiring, &R::setOnlyActiveWhileFiring);

    using D = ActiveDefenseAmmoComp;
    auto defence = b.on(&activeWeaponComponent<ActiveDefenseAmmoComp>);
    defence.property("ammo.protectionRadius", &D::getProtectionRadius, &D::setProtectionRadius);
    defence.property("ammo.detonateMaterial", &D::getDetonateMaterial, &D::setDetonateMaterial);

    using P = PulseMeterAmmoComp;
    // These names begin with "pulse." instead of "ammo."; PulseMeterAmmoComp::appendSaveLines
    // writes the same names, so both places must change together.
    auto pulse = b.on(&activeWeaponComponent<PulseMeterAmmoComp>);
    pulse.property("pulse.fov", &P::getFov, &P::setFov);
    pulse.property("pulse.viewDistance", &P::getViewDistance, &P::setViewDistance);
    pulse.property("pulse.revealTime", &P::getRevealTime, &P::setRevealTime);
}

} // namespace game
