// The property commands of the template component module's components:
// team change, armor, ability, script events, then radio, in registration
// order.
// Each is active only while the active template has its component.

#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Objects/GameLogicComp/RadioTemplate.h"
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"

#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace game {

// Fills the list with the console commands of five components. Each block takes an accessor for
// one component class and then pairs console names with pointers to that class's members, so one
// set of commands serves whichever template is active. Nothing here checks for an earlier run;
// runTemplateComponentRegistrations keeps it to one per process. The console names are what
// content scripts write, so renaming one breaks the scripts that use it, while renaming a C++
// accessor does not.
void addTemplateComponentCommands(io::ConsoleMethodList& list)
{
    // The builder works on the caller's list, so that list must outlive it; the module passes its
    // static one, which does.
    io::ConsoleCommandBuilder b(list);
    // Set once, before the first group, because all the groups below belong to the same console
    // object. A script reaches the first property as ObjectTemplate.teamChange.changePoints.
    b.object("ObjectTemplate", 2, 0);

    using T = TeamChangeTemplate;
    // The accessor's address is passed, not its result. The component is therefore looked up when
    // a command is used, not now, when no template needs to be active.
    auto teamChange = b.on(&activeGameLogicComponent<TeamChangeTemplate>);
    // The name must stay equal to the key that appendSaveLines writes, or saved templates could no
    // longer set this value. The setter stores the number as given, and only prepare lowers it to
    // the maximum. A script may therefore set 20 here first and raise maxChangePoints from 10 to
    // 20 on the next line; if prepare runs after both, the 20 survives.
    teamChange.property("teamChange.changePoints", &T::getChangePoints, &T::setChangePoints);
    teamChange.property("teamChange.maxChangePoints", &T::getMaxChangePoints, &T::setMaxChangePoints);
    // The default of -1 is never saved, so a saved template without this line means -1.
    teamChange.property("teamChange.defaultMaterial", &T::getDefaultMaterial, &T::setDefaultMaterial);

    using M = ArmorTemplate;
    // M must name the class the accessor returns, since the member pointers below are applied to
    // its result. The same holds for the alias and accessor of each later group.
    auto armor = b.on(&activeGameLogicComponent<ArmorTemplate>);
    // A property takes the getter first and the setter second, and one console name serves both
    // directions.
    armor.property("armor.alignLastEffectToHitDirection", &M::getAlignLastEffectToHitDirection,
                   &M::setAlignLastEffectToHitDirection);
    armor.property("armor.showDamageAsDirt", &M::getShowDamageAsDirt, &M::setShowDamageAsDirt);
    armor.property("armor.wreckHitPoints", &M::getWreckHitPoints, &M::setWreckHitPoints);
    // The current and the maximum hit points are separate commands, and nothing in this
    // registration relates one to the other. A limit between them has to be kept by the component,
    // in the way TeamChangeTemplate does it in prepare.
    armor.property("armor.hitPoints", &M::getHitPoints, &M::setHitPoints);
    armor.property("armor.maxHitPoints", &M::getMaxHitPoints, &M::setMaxHitPoints);
    armor.property("armor.parentDamageAlive", &M::getParentDamageAlive, &M::setParentDamageAlive);
    armor.property("armor.parentDamageWreck", &M::getParentDamageWreck, &M::setParentDamageWreck);
    // This and the two other properties ending in Level have near-identical names for parent, root
    // parent and children. When copying a line, change the string, the getter and the setter
    // together: a mixed pair whose value types agree may still compile.
    armor.property("armor.destroyOnParentDamageLevel", &M::getDestroyOnParentDamageLevel,
                   &M::setDestroyOnParentDamageLevel);
    // The one armor property whose accessors are not named after the command: they end in Value,
    // and the console name leaves that out.
    armor.property("armor.takeDamageFromOwnTeam", &M::getTakeDamageFromOwnTeamValue,
                   &M::setTakeDamageFromOwnTeamValue);
    armor.property("armor.destroyOnRootParentDamageLevel", &M::getDestroyOnRootParentDamageLevel,
                   &M::setDestroyOnRootParentDamageLevel);
    armor.property("armor.onlyDamageFromChildrenLevel", &M::getOnlyDamageFromChildrenLevel,
                   &M::setOnlyDamageFromChildrenLevel);
    armor.property("armor.attackDamage", &M::getAttackDamage, &M::setAttackDamage);
    armor.property("armor.angleMod", &M::getAngleMod, &M::setAngleMod);
    armor.property("armor.defaultMaterial", &M::getDefaultMaterial, &M::setDefaultMaterial);
    // Six explosion settings start here: radius, damage, material, force, force modifier and force
    // maximum. The same six follow with the wreckExplosion prefix, bound to accessors of their
    // own, so a script fills the two sets with separate commands.
    armor.property("armor.explosionRadius", &M::getExplosionRadius, &M::setExplosionRadius);
    armor.property("armor.explosionDamage", &M::getExplosionDamage, &M::setExplosionDamage);
    armor.property("armor.explosionMaterial", &M::getExplosionMaterial, &M::setExplosionMaterial);
    armor.property("armor.explosionForce", &M::getExplosionForce, &M::setExplosionForce);
    armor.property("armor.explosionForceMod", &M::getExplosionForceMod, &M::setExplosionForceMod);
    armor.property("armor.explosionForceMax", &M::getExplosionForceMax, &M::setExplosionForceMax);
    armor.property("armor.wreckExplosionRadius", &M::getWreckExplosionRadius, &M::setWreckExplosionRadius);
    armor.property("armor.wreckExplosionDamage", &M::getWreckExplosionDamage, &M::setWreckExplosionDamage);
    armor.property("armor.wreckExplosionMaterial", &M::getWreckExplosionMaterial, &M::setWreckExplosionMaterial);
    armor.property("armor.wreckExplosionForce", &M::getWreckExplosionForce, &M::setWreckExplosionForce);
    armor.property("armor.wreckExplosionForceMod", &M::getWreckExplosionForceMod, &M::setWreckExplosionForceMod);
    armor.property("armor.wreckExplosionForceMax", &M::getWreckExplosionForceMax, &M::setWreckExplosionForceMax);
    armor.property("armor.hpLostWhileCriticalDamage", &M::getHpLostWhileCriticalDamage,
                   &M::setHpLostWhileCriticalDamage);
    armor.property("armor.hpLostWhileUpSideDown", &M::getHpLostWhileUpSideDown, &M::setHpLostWhileUpSideDown);
    // The water settings come in a plain and a deep form for the loss, the delay and the level. No
    // command covers both forms, so a setting added to one needs its own line for the other.
    armor.property("armor.hpLostWhileInWater", &M::getHpLostWhileInWater, &M::setHpLostWhileInWater);
    armor.property("armor.hpLostWhileInDeepWater", &M::getHpLostWhileInDeepWater, &M::setHpLostWhileInDeepWater);
    armor.property("armor.waterDamageDelay", &M::getWaterDamageDelay, &M::setWaterDamageDelay);
    armor.property("armor.deepWaterDamageDelay", &M::getDeepWaterDamageDelay, &M::setDeepWaterDamageDelay);
    armor.property("armor.waterLevel", &M::getWaterLevel, &M::setWaterLevel);
    armor.property("armor.deepWaterLevel", &M::getDeepWaterLevel, &M::setDeepWaterLevel);
    // Repair has two flags, this one and the one for wrecks below, and each is exposed by itself;
    // no command sets both together.
    armor.property("armor.canBeRepaired", &M::getCanBeRepaired, &M::setCanBeRepaired);
    armor.property("armor.canBeRepairedWhenWreck", &M::getCanBeRepairedWhenWreck, &M::setCanBeRepairedWhenWreck);
    armor.property("armor.criticalDamage", &M::getCriticalDamage, &M::setCriticalDamage);
    armor.property("armor.timeToStayAsWreck", &M::getTimeToStayAsWreck, &M::setTimeToStayAsWreck);
    armor.property("armor.timeToStayAfterDestroyed", &M::getTimeToStayAfterDestroyed,
                   &M::setTimeToStayAfterDestroyed);
    armor.property("armor.wreckDelay", &M::getWreckDelay, &M::setWreckDelay);
    armor.property("armor.hideChildrenOnSpectacularDeath", &M::getHideChildrenOnSpectacularDeath,
                   &M::setHideChildrenOnSpectacularDeath);
    armor.property("armor.destroyOnSpectacularDeath", &M::getDestroyOnSpectacularDeath,
                   &M::setDestroyOnSpectacularDeath);
    armor.property("armor.canBeDestroyed", &M::getCanBeDestroyed, &M::setCanBeDestroyed);
    armor.property("armor.holdsSlBeacon", &M::getHoldsSlBeacon, &M::setHoldsSlBeacon);
    armor.property("armor.dontUseWreck", &M::getDontUseWreck, &M::setDontUseWreck);
    armor.property("armor.takesEmpDamage", &M::getTakesEmpDamage, &M::setTakesEmpDamage);
    armor.property("armor.empLevelTime", &M::getEmpLevelTime, &M::setEmpLevelTime);
    armor.property("armor.empDamageStepSize", &M::getEmpDamageStepSize, &M::setEmpDamageStepSize);
    armor.property("armor.empDamageNumStep", &M::getEmpDamageNumStep, &M::setEmpDamageNumStep);
    // The radius and its modifier are two commands whose names differ only at the end, so a script
    // line cut short at the modifier's name addresses the radius instead.
    armor.property("armor.empDamageIgnoreRadius", &M::getEmpDamageIgnoreRadius, &M::setEmpDamageIgnoreRadius);
    armor.property("armor.empDamageIgnoreRadiusModifier", &M::getEmpDamageIgnoreRadiusModifier,
                   &M::setEmpDamageIgnoreRadiusModifier);
    armor.property("armor.disableInputOnDestroy", &M::getDisableInputOnDestroy, &M::setDisableInputOnDestroy);
    armor.property("armor.addNametagOnDestroy", &M::getAddNametagOnDestroy, &M::setAddNametagOnDestroy);
    armor.property("armor.fullChildSync", &M::getFullChildSync, &M::setFullChildSync);
    // The three effect commands are methods, not properties. They pass a call's arguments to the
    // member function and have no getter, so these names cannot be used to read back what was
    // added.
    armor.method("armor.addArmorEffect", &M::addArmorEffect);
    armor.method("armor.addArmorEffectSpectacular", &M::addArmorEffectSpectacular);
    armor.method("armor.addWreckArmorEffect", &M::addWreckArmorEffect);
    // Readers of the two save lines no other command writes.
    armor.property("armor.speedMod", &M::getSpeedMod, &M::setSpeedMod);
    armor.property("armor.useMMOnDeath", &M::getUseMMOnDeath, &M::setUseMMOnDeath);

    using A = AbilityTemplate;
    // These names work only while the active template has an ability component, so a script has to
    // create the component before its first ability line.
    auto ability = b.on(&activeGameLogicComponent<AbilityTemplate>);
    ability.property("ability.hasHealingAbility", &A::getHasHealingAbility, &A::setHasHealingAbility);
    ability.property("ability.hasRepairingAbility", &A::getHasRepairingAbility, &A::setHasRepairingAbility);
    ability.property("ability.hasAmmoAbility", &A::getHasAmmoAbility, &A::setHasAmmoAbility);
    // Easily confused with radialRadar on the next line; the two are separate properties with
    // separate accessors.
    ability.property("ability.radarRadius", &A::getRadarRadius, &A::setRadarRadius);
    ability.property("ability.radialRadar", &A::getRadialRadar, &A::setRadialRadar);
    ability.property("ability.showPlayers", &A::getShowPlayers, &A::setShowPlayers);
    ability.property("ability.showVehicles", &A::getShowVehicles, &A::setShowVehicles);
    ability.property("ability.networkableHudRevealTime", &A::getNetworkableHudRevealTime,
                     &A::setNetworkableHudRevealTime);
    ability.property("ability.networkableHudShowKit", &A::getNetworkableHudShowKit, &A::setNetworkableHudShowKit);
    ability.property("ability.networkableHudShowVehicle", &A::getNetworkableHudShowVehicle,
                     &A::setNetworkableHudShowVehicle);
    ability.property("ability.networkableHudShowCloaked", &A::getNetworkableHudShowCloaked,
                     &A::setNetworkableHudShowCloaked);
    // addExtraAmmoItem is overloaded, so its bare address does not tell the compiler which
    // function is meant. The cast picks the overload with a string, two integers and one bool.
    ability.method("ability.addExtraAmmoItem",
                   static_cast<void (A::*)(const std::string&, int, int, bool)>(&A::addExtraAmmoItem));
    // The same member name as above under a second console name: this cast picks the overload with
    // two bools, so the command takes five arguments instead of four. If a signature changes
    // without its cast, the build stops here rather than binding the other overload.
    ability.method("ability.addExtraAmmoItemToKit",
                   static_cast<void (A::*)(const std::string&, int, int, bool, bool)>(&A::addExtraAmmoItem));
    ability.property("ability.hasZoomUpgradeAbility", &A::getHasZoomUpgradeAbility, &A::setHasZoomUpgradeAbility);
    ability.property("ability.hasScopeStabilizerAbility", &A::getHasScopeStabilizerAbility,
                     &A::setHasScopeStabilizerAbility);
    ability.property("ability.increasedRepairAbility", &A::getIncreasedRepairAbility,
                     &A::setIncreasedRepairAbility);
    // The recharge and use modifiers for sprinting are registered as two properties; a script that
    // wants to change both needs a line for each.
    ability.property("ability.sprintRechargeModifier", &A::getSprintRechargeModifier,
                     &A::setSprintRechargeModifier);
    ability.property("ability.sprintUseModifier", &A::getSprintUseModifier, &A::setSprintUseModifier);

    using P = PythonTemplate;
    // The four event properties only give access to values held by the component. Registering them
    // calls no script handler.
    auto python = b.on(&activeGameLogicComponent<PythonTemplate>);
    python.property("python.onDamageEvent", &P::getOnDamageEvent, &P::setOnDamageEvent);
    python.property("python.onDestroyEvent", &P::getOnDestroyEvent, &P::setOnDestroyEvent);
    python.property("python.onRepairEvent", &P::getOnRepairEvent, &P::setOnRepairEvent);
    python.property("python.onSpawnEvent", &P::getOnSpawnEvent, &P::setOnSpawnEvent);

    using R = RadioTemplate;
    auto radio = b.on(&activeGameLogicComponent<RadioTemplate>);
    // The message names below do not follow one scheme. Destroyed has a plain, an enemy and a
    // friendly form, fire has only the enemy and friendly ones, and team change has friendly,
    // enemy and neutral. A script cannot assume that a plain form exists.
    radio.property("radio.failMessage", &R::getFailMessage, &R::setFailMessage);
    radio.property("radio.useMessage", &R::getUseMessage, &R::setUseMessage);
    radio.property("radio.destroyedMessage", &R::getDestroyedMessage, &R::setDestroyedMessage);
    radio.property("radio.enemyDestroyedMessage", &R::getEnemyDestroyedMessage, &R::setEnemyDestroyedMessage);
    radio.property("radio.friendlyDestroyedMessage", &R::getFriendlyDestroyedMessage,
                   &R::setFriendlyDestroyedMessage);
    radio.property("radio.enemyFireMessage", &R::getEnemyFireMessage, &R::setEnemyFireMessage);
    radio.property("radio.friendlyFireMessage", &R::getFriendlyFireMessage, &R::setFriendlyFireMessage);
    radio.property("radio.damageMessage", &R::getDamageMessage, &R::setDamageMessage);
    radio.property("radio.repairedMessage", &R::getRepairedMessage, &R::setRepairedMessage);
    radio.property("radio.spottedMessage", &R::getSpottedMessage, &R::setSpottedMessage);
    radio.property("radio.friendlyTeamChangeMessage", &R::getFriendlyTeamChangeMessage,
                   &R::setFriendlyTeamChangeMessage);
    radio.property("radio.enemyTeamChangeMessage", &R::getEnemyTeamChangeMessage, &R::setEnemyTeamChangeMessage);
    radio.property("radio.neutralTeamChangeMessage", &R::getNeutralTeamChangeMessage,
                   &R::setNeutralTeamChangeMessage);
    // A setting of its own, apart from destroyedMessage above, although the names begin alike.
    radio.property("radio.destroyedGameEvent", &R::getDestroyedGameEvent, &R::setDestroyedGameEvent);
    radio.property("radio.indicationDistance2D", &R::getIndicationDistance2D, &R::setIndicationDistance2D);
    // The word is shortened to Dist here but written in full in indicationDistance2D above;
    // scripts depend on both spellings as they stand.
    radio.property("radio.closeToIndicationDist", &R::getCloseToIndicationDist, &R::setCloseToIndicationDist);
    radio.property("radio.closeToIndicationType", &R::getCloseToIndicationType, &R::setCloseToIndicationType);
}

} // namespace game
