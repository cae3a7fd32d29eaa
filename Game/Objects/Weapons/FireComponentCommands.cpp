// The property commands of the fire components: those of every fire
// component first, then each class's own, in registration order. Names that
// several classes share reach whichever class the active template's fire
// component is.

#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/WeaponCommands.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Input/InputConsoleTypes.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

namespace {

// The condition for fire.roundsPerMinute, which is bound through free functions and so does not
// get its condition from the fire binder.
bool fireCommandsActive()
{
    return activeWeaponComponent<FireComp>() != nullptr;
}

int fireCommandsGetRoundsPerMinute()
{
    FireComp* fire = activeWeaponComponent<FireComp>();
    // 0 can only mean that there is no fire component: a stored rate starts at 600 and the setter
    // refuses anything below 1.
    return fire ? fire->getRoundsPerMinute() : 0;
}

// Wraps the component's setter because that one reports a refusal only through its bool result.
// Here a refusal becomes a log line, so someone typing 0 learns that the old rate is still in
// force.
void fireCommandsSetRoundsPerMinute(int value)
{
    FireComp* fire = activeWeaponComponent<FireComp>();
    // The null test comes first, so the setter runs only on a real component. Past this line fire
    // is not null and the value has been refused.
    if (!fire || fire->setRoundsPerMinute(value))
        return;
    // The active template is fetched only to name it in the message. A missing manager or template
    // leaves the name empty and the rest of the line is still logged.
    world::IObjectTemplate* active =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->getActiveTemplate() : nullptr;
    // Reading the rate back here gives the old one, because a refused value stores nothing. With a
    // rate of 600 and an input of 0 the line ends in 600.
    QV_LOG << "Error: ObjectTemplate.fire.roundsPerMinute: " << (active ? active->getName() : std::string())
           << ": " << value << " refused, at least 1 round a minute; the rate stays " << fire->getRoundsPerMinute();
}

} // namespace

void addFireComponentCommands(io::ConsoleMethodList& list)
{
    // Done before any binding because fire.fireInput, fire.altFireInput and fire.ignoreFireButton
    // below carry io::PlayerInputMap values.
    io::registerInputConsoleTypes();
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kFireArmCommandCategory);

    using F = FireComp;
    // FireComp's constructor answers the base class id for every class derived from it, so these
    // commands apply to each kind of fire component.
    auto fire = b.on(&activeWeaponComponent<FireComp>);
    // Bound through the free functions rather than the members, so that a refused rate is logged
    // instead of vanishing in an unused bool.
    b.property("fire.roundsPerMinute", &fireCommandsGetRoundsPerMinute, &fireCommandsSetRoundsPerMinute)
        .activeWhen(&fireCommandsActive);
    fire.property("fire.fireStartDelay", &F::getFireStartDelay, &F::setFireStartDelay);
    fire.property("fire.fireLaunchDelay", &F::getFireLaunchDelay, &F::setFireLaunchDelay);
    fire.property("fire.fireInput", &F::getFireInput, &F::setFireInput);
    fire.property("fire.altFireInput", &F::getAltFireInput, &F::setAltFireInput);
    fire.property("fire.ignoreFireButton", &F::getIgnoreFireButton, &F::setIgnoreFireButton);
    fire.property("fire.firesThroughHudSystem", &F::getFiresThroughHudSystem, &F::setFiresThroughHudSystem);
    // Any int is accepted and kept as typed. The limits are applied later, by getBatchSizeForShot.
    fire.property("fire.batchSize", &F::getBatchSize, &F::setBatchSize);
    fire.property("fire.burstSize", &F::getBurstSize, &F::setBurstSize);
    // Each call appends one more mode, so running the same script twice on one component lists its
    // modes twice. Saving writes one such line for each entry.
    fire.method("fire.addFireRate", &F::addFireRate);
    fire.property("fire.projectileStartPosition", &F::getProjectileStartPosition, &F::setProjectileStartPosition);
    fire.property("fire.fireInCameraDof", &F::getFireInCameraDof, &F::setFireInCameraDof);
    // Can be set on its own, but it is saved only while fire.fireInCameraDof is on.
    fire.property("fire.fireInCameraDofLocked", &F::getFireInCameraDofLocked, &F::setFireInCameraDofLocked);
    fire.property("fire.maxProjectilesInWorld", &F::getMaxProjectilesInWorld, &F::setMaxProjectilesInWorld);
    fire.property("fire.destroyProjectilesOnDestroy", &F::getDestroyProjectilesOnDestroy,
                  &F::setDestroyProjectilesOnDestroy);
    fire.property("fire.noMovementAfterFireTime", &F::getNoMovementAfterFireTime, &F::setNoMovementAfterFireTime);
    fire.property("fire.maximumVehicleTiltForFire", &F::getMaximumVehicleTiltForFire,
                  &F::setMaximumVehicleTiltForFire);
    fire.property("fire.surpressEffectOnFireStart", &F::getSurpressEffectOnFireStart,
                  &F::setSurpressEffectOnFireStart);

    using S = SingleFireComp;
    // Reaches components that answer the single-fire class id. SpawnObjectFireComp derives from
    // SingleFireComp but does not answer that id, so these commands pass it by.
    auto single = b.on(&activeWeaponComponent<SingleFireComp>);
    // This delay and the next two are not separate fields: they are entries in one visibility
    // list, keyed by action and event. Reading one that was never set gives -1.
    single.property("fire.showWeaponAfterReloadDelay", &S::getShowWeaponAfterReloadDelay,
                    &S::setShowWeaponAfterReloadDelay);
    single.property("fire.dropWeaponAfterReloadDelay", &S::getDropWeaponAfterReloadDelay,
                    &S::setDropWeaponAfterReloadDelay);
    single.property("fire.hideWeaponAfterReloadDelay", &S::getHideWeaponAfterReloadDelay,
                    &S::setHideWeaponAfterReloadDelay);
    single.property("fire.dropLod", &S::getDropLod, &S::setDropLod);
    single.property("fire.hideLod", &S::getHideLod, &S::setHideLod);
    single.property("fire.busyUntilButtonRelease", &S::getBusyUntilButtonRelease, &S::setBusyUntilButtonRelease);
    single.property("fire.onlyFireWhenProne", &S::getOnlyFireWhenProne, &S::setOnlyFireWhenProne);
    single.property("fire.useDistanceCounter", &S::getUseDistanceCounter, &S::setUseDistanceCounter);
    single.property("fire.distanceStep", &S::getDistanceStep, &S::setDistanceStep);
    single.property("fire.minimumDistance", &S::getMinimumDistance, &S::setMinimumDistance);
    single.property("fire.allowZoomOnROF", &S::getAllowZoomOnROF, &S::setAllowZoomOnROF);

    using M = MultiFireComp;
    auto multi = b.on(&activeWeaponComponent<MultiFireComp>);
    // A name already listed in any mix of cases is ignored, so repeating the command does no harm.
    multi.method("fire.addBarrelName", &M::addBarrelName);
    // A query bound as a method because it needs the name as an argument; it changes nothing.
    multi.method("fire.isBarrel", &M::isBarrel);
    multi.property("fire.useDummyProjectiles", &M::getUseDummyProjectiles, &M::setUseDummyProjectiles);

    b.on(&activeWeaponComponent<LPFireComp>)
        .property("fire.radioMessageDelay", &LPFireComp::getRadioMessageDelay, &LPFireComp::setRadioMessageDelay);

    using T = ThrownFireComp;
    // ThrownSpawnPointComp is reached as well, because its base constructor answers the thrown
    // class id.
    auto thrown = b.on(&activeWeaponComponent<ThrownFireComp>);
    thrown.property("fire.fireLaunchDelaySoft", &T::getFireLaunchDelaySoft, &T::setFireLaunchDelaySoft);
    thrown.property("fire.pullbackTime", &T::getPullbackTime, &T::setPullbackTime);
    // Unlike the single-fire command of this name, this one sets a plain field, so an unset delay
    // reads as 0 and not as -1.
    thrown.property("fire.showWeaponAfterReloadDelay", &T::getShowWeaponAfterReloadDelay,
                    &T::setShowWeaponAfterReloadDelay);
    thrown.property("fire.projectileStartRotation", &T::getProjectileStartRotation, &T::setProjectileStartRotation);
    thrown.property("fire.randomRotationSpeed", &T::getRandomRotationSpeed, &T::setRandomRotationSpeed);
    thrown.property("fire.useDoubleClick", &T::getUseDoubleClick, &T::setUseDoubleClick);
    thrown.property("fire.isPodLauncher", &T::getIsPodLauncher, &T::setIsPodLauncher);
    thrown.property("fire.hasAlternateOrigin", &T::getHasAlternateOrigin, &T::setHasAlternateOrigin);

    // These two come on top of the fire and thrown commands, which also reach this class. The
    // spawn prefix keeps them apart from the fire names.
    auto spawn = b.on(&activeWeaponComponent<ThrownSpawnPointComp>);
    spawn.property("spawn.spawnVehicle", &ThrownSpawnPointComp::getSpawnVehicle, &ThrownSpawnPointComp::setSpawnVehicle);
    spawn.property("spawn.spawnInPod", &ThrownSpawnPointComp::getSpawnInPod, &ThrownSpawnPointComp::setSpawnInPod);

    using E = ExplosivesFireComp;
    auto explosives = b.on(&activeWeaponComponent<ExplosivesFireComp>);
    explosives.property("fire.detonatorObject", &E::getDetonatorObject, &E::setDetonatorObject);
    // A third binding of this name, for a class that shares no base below FireComp with the other
    // two and keeps its own field. The value set here is not written when the component is saved.
    explosives.property("fire.showWeaponAfterReloadDelay", &E::getShowWeaponAfterReloadDelay,
                        &E::setShowWeaponAfterReloadDelay);
}

} // namespace game
