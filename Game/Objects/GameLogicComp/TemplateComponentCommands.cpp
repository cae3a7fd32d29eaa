// The property commands of the template component module's components:
// team change, ability, script events, then radio, in registration order.
// Each is active only while the active template has its component.

#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Objects/GameLogicComp/RadioTemplate.h"
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"

#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace game {

void addTemplateComponentCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 0);

    using T = TeamChangeTemplate;
    auto teamChange = b.on(&activeGameLogicComponent<TeamChangeTemplate>);
    teamChange.property("teamChange.changePoints", &T::getChangePoints, &T::setChangePoints);
    teamChange.property("teamChange.maxChangePoints", &T::getMaxChangePoints, &T::setMaxChangePoints);
    teamChange.property("teamChange.defaultMaterial", &T::getDefaultMaterial, &T::setDefaultMaterial);

    using A = AbilityTemplate;
    auto ability = b.on(&activeGameLogicComponent<AbilityTemplate>);
    ability.property("ability.hasHealingAbility", &A::getHasHealingAbility, &A::setHasHealingAbility);
    ability.property("ability.hasRepairingAbility", &A::getHasRepairingAbility, &A::setHasRepairingAbility);
    ability.property("ability.hasAmmoAbility", &A::getHasAmmoAbility, &A::setHasAmmoAbility);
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
    ability.method("ability.addExtraAmmoItem",
                   static_cast<void (A::*)(const std::string&, int, int, bool)>(&A::addExtraAmmoItem));
    ability.method("ability.addExtraAmmoItemToKit",
                   static_cast<void (A::*)(const std::string&, int, int, bool, bool)>(&A::addExtraAmmoItem));
    ability.property("ability.hasZoomUpgradeAbility", &A::getHasZoomUpgradeAbility, &A::setHasZoomUpgradeAbility);
    ability.property("ability.hasScopeStabilizerAbility", &A::getHasScopeStabilizerAbility,
                     &A::setHasScopeStabilizerAbility);
    ability.property("ability.increasedRepairAbility", &A::getIncreasedRepairAbility,
                     &A::setIncreasedRepairAbility);
    ability.property("ability.sprintRechargeModifier", &A::getSprintRechargeModifier,
                     &A::setSprintRechargeModifier);
    ability.property("ability.sprintUseModifier", &A::getSprintUseModifier, &A::setSprintUseModifier);

    using P = PythonTemplate;
    auto python = b.on(&activeGameLogicComponent<PythonTemplate>);
    python.property("python.onDamageEvent", &P::getOnDamageEvent, &P::setOnDamageEvent);
    python.property("python.onDestroyEvent", &P::getOnDestroyEvent, &P::setOnDestroyEvent);
    python.property("python.onRepairEvent", &P::getOnRepairEvent, &P::setOnRepairEvent);
    python.property("python.onSpawnEvent", &P::getOnSpawnEvent, &P::setOnSpawnEvent);

    using R = RadioTemplate;
    auto radio = b.on(&activeGameLogicComponent<RadioTemplate>);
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
    radio.property("radio.destroyedGameEvent", &R::getDestroyedGameEvent, &R::setDestroyedGameEvent);
    radio.property("radio.indicationDistance2D", &R::getIndicationDistance2D, &R::setIndicationDistance2D);
    radio.property("radio.closeToIndicationDist", &R::getCloseToIndicationDist, &R::setCloseToIndicationDist);
    radio.property("radio.closeToIndicationType", &R::getCloseToIndicationType, &R::setCloseToIndicationType);
}

} // namespace game
