// The property commands of destroyable objects, window bundles, object
// spawners, kits, supply depots, supply objects and obstacles, in
// registration order. Each kind's commands reach its template through the
// template's access face (GameTemplateAccess.h) and are active only while
// the active template is of that kind.

#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/WorldTemplateModule.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectUtils.h"

#include <string>

namespace game {

namespace {

// Registers the ObjectTemplate console commands that read and write the properties of seven kinds
// of game template. A command finds its target afresh: a resolver asks for the active template by
// class id, then asks that template for its access face, and either step may give null. Plain
// properties bind straight to the face's getters and setters, while commands that need a range
// check, an enumeration cast or list handling go through free functions that call the same
// resolvers. The file keeps no state of its own. The static_cast checks nothing at run time, so
// each resolver must pair a face type with the interface id that answers it.
template <class Access, int ClassId, int InterfaceId>
Access* gameTemplateAccess()
{
    world::IObjectTemplate* t = world::getActiveTemplate(ClassId);
    return t ? static_cast<Access*>(t->queryInterface(InterfaceId)) : nullptr;
}

// The resolvers from here on differ only in the three template arguments. They are separate named
// functions because the command builder is given their addresses.
IDestroyableObjectTemplateAccess* activeDestroyableObjectTemplate()
{
    return gameTemplateAccess<IDestroyableObjectTemplateAccess, kClassIdDestroyableObjectTemplate,
                              kIdDestroyableObjectTemplateAccess>();
}
IDestroyableWindowsBundleTemplateAccess* activeWindowsBundleTemplate()
{
    return gameTemplateAccess<IDestroyableWindowsBundleTemplateAccess, kClassIdDestroyableWindowsBundleTemplate,
                              kIdDestroyableWindowsBundleTemplateAccess>();
}
IObjectSpawnerTemplateAccess* activeObjectSpawnerTemplate()
{
    return gameTemplateAccess<IObjectSpawnerTemplateAccess, kClassIdObjectSpawnerTemplate,
                              kIdObjectSpawnerTemplateAccess>();
}
IKitTemplateAccess* activeKitTemplate()
{
    return gameTemplateAccess<IKitTemplateAccess, kClassIdKitTemplate, kIdKitTemplateAccess>();
}
ISupplyDepotTemplateAccess* activeSupplyDepotTemplate()
{
    return gameTemplateAccess<ISupplyDepotTemplateAccess, kClassIdSupplyDepotTemplate,
                              kIdSupplyDepotTemplateAccess>();
}
ISupplyObjectTemplateAccess* activeSupplyObjectTemplate()
{
    return gameTemplateAccess<ISupplyObjectTemplateAccess, kClassIdSupplyObjectTemplate,
                              kIdSupplyObjectTemplateAccess>();
}
IObstacleTemplateAccess* activeObstacleTemplate()
{
    return gameTemplateAccess<IObstacleTemplateAccess, kClassIdObstacleTemplate, kIdObstacleTemplateAccess>();
}

// Gives the refusal messages a name to print. It asks for the active template of whatever kind,
// without a class id, and answers an empty string when there is no manager or no active template.
std::string gameTemplateCommandsActiveName()
{
    world::IObjectTemplate* active =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->getActiveTemplate() : nullptr;
    return active ? active->getName() : std::string();
}

// The condition for commands bound to a free function. It runs the full resolver, so a template of
// the right class that does not answer the face counts as inactive too.
bool windowsBundleActive()
{
    return activeWindowsBundleTemplate() != nullptr;
}

// Stands between the console and the face because the face's setNumWindows has no refusal of its
// own: its contract is to be called with 0 to kMaxWindows only.
void windowsBundleSetNumWindows(int count)
{
    // Resolved and tested here as well as in windowsBundleActive, since the function receives no
    // template and must find the one to change itself.
    IDestroyableWindowsBundleTemplateAccess* bundle = activeWindowsBundleTemplate();
    if (!bundle)
        return;
    // Both ends are allowed: 0 and 32 pass, -1 and 33 are logged and refused, leaving the
    // template's count as it was. The upper limit comes from the window mask, which has one bit
    // per window in 32 bits.
    if (count < 0 || count > IDestroyableWindowsBundleTemplateAccess::kMaxWindows) {
        QV_LOG << "Error: ObjectTemplate.setNumWindows: " << gameTemplateCommandsActiveName() << ": " << count
               << " refused, a bundle has 0 to " << IDestroyableWindowsBundleTemplateAccess::kMaxWindows
               << " windows";
        return;
    }
    bundle->setNumWindows(count);
}

bool objectSpawnerTemplateActive()
{
    return activeObjectSpawnerTemplate() != nullptr;
}

// Stores one object template name per team, so the console line carries a team number and a name.
// The name is handed on as given; only the team is checked here.
void objectSpawnerSetObjectTemplate(int team, std::string name)
{
    IObjectSpawnerTemplateAccess* spawner = activeObjectSpawnerTemplate();
    if (!spawner)
        return;
    // With kTeams at 3, teams 0, 1 and 2 pass while -1 and 3 are refused before the face sees
    // them. The message below spells the teams out, so it has to be changed along with kTeams.
    if (team < 0 || team >= IObjectSpawnerTemplateAccess::kTeams) {
        QV_LOG << "Error: ObjectTemplate.setObjectTemplate: " << gameTemplateCommandsActiveName() << ": team "
               << team << " refused, the teams are 0, 1 and 2";
        return;
    }
    spawner->setObjectTemplate(team, name);
}

bool kitTemplateActive()
{
    return activeKitTemplate() != nullptr;
}

// The face keeps the kit type as an int, while the command works with the enumeration; this pair
// of functions converts between them. Without an active kit the getter answers the enumerator of
// value 0, which a caller cannot tell from a kit that really has type 0.
TemplateKitType kitGetKitType()
{
    IKitTemplateAccess* kit = activeKitTemplate();
    return static_cast<TemplateKitType>(kit ? kit->getKitType() : 0);
}

void kitSetKitType(TemplateKitType value)
{
    // The cast does no range check, so the kit receives whatever number the enumeration value
    // holds.
    if (IKitTemplateAccess* kit = activeKitTemplate())
        kit->setKitType(static_cast<int>(value));
}

float kitGetAbilityRestoreRate()
{
    IKitTemplateAccess* kit = activeKitTemplate();
    return kit ? kit->getAbilityRestoreRate() : 0.0f;
}

// Passes the rate on unchanged. The kit derives the amount per simulation step from it, so a rate
// of 0.15 becomes 0.15 / 30 = 0.005 per step; callers must not divide beforehand.
void kitSetAbilityRestoreRate(float value)
{
    IKitTemplateAccess* kit = activeKitTemplate();
    // The kit reports a rate of 0.2 or more itself and stores it.
    if (kit)
        kit->setAbilityRestoreRate(value);
}

// Reads entry 0 only, which is the name the setter below leaves there. The count is tested first
// so that an empty list gives an empty string instead of an index beyond its end.
std::string kitGetKitCustomPic()
{
    IKitTemplateAccess* kit = activeKitTemplate();
    return kit && kit->getKitCustomPicCount() > 0 ? kit->getKitCustomPic(0) : std::string();
}

// The list always holds the last name given.
void kitSetKitCustomPic(std::string name)
{
    if (IKitTemplateAccess* kit = activeKitTemplate()) {
        // Clearing first makes the command replace rather than append. Without it the new name
        // would land behind the older ones and the getter, which reads entry 0, would keep
        // answering the first name.
        kit->clearKitCustomPics();
        kit->addKitCustomPic(name);
    }
}

} // namespace

// Adds the commands kind by kind to the given list; the order of the statements is the
// registration order, so a new command's place matters. Names such as radius, team, respawnDelay
// and addVehicleType are registered for several kinds, and the resolver or condition attached to
// each one tells them apart.
void addGameTemplateCommands(io::ConsoleMethodList& list)
{
    // Done before the first command is added, because kitType and the supply object's
    // addVehicleType use enumeration types as their values.
    registerTemplateEnumerationTypes();
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 0);

    using D = IDestroyableObjectTemplateAccess;
    // The resolver is passed, not called, so no template needs to be active while the commands are
    // being registered.
    auto destroyable = b.on(&activeDestroyableObjectTemplate);
    destroyable.property("respawnDelay", &D::getRespawnDelay, &D::setRespawnDelay);
    destroyable.property("usedByAi", &D::getUsedByAi, &D::setUsedByAi);
    destroyable.property("initiallyWalkable", &D::getInitiallyWalkable, &D::setInitiallyWalkable);
    destroyable.property("minCorner", &D::getMinCorner, &D::setMinCorner);
    destroyable.property("maxCorner", &D::getMaxCorner, &D::setMaxCorner);

    using W = IDestroyableWindowsBundleTemplateAccess;
    auto bundle = b.on(&activeWindowsBundleTemplate);
    bundle.property("respawnDelay", &W::getRespawnDelay, &W::setRespawnDelay);
    bundle.property("effectTemplateBaseName", &W::getEffectTemplateBaseName, &W::setEffectTemplateBaseName);
    bundle.property("clientHitDetection", &W::getClientHitDetection, &W::setClientHitDetection);
    // Registered on the builder itself rather than on the bundle handle, so that the range check
    // runs. A free function brings no resolver along, hence the explicit activeWhen.
    b.method("setNumWindows", &windowsBundleSetNumWindows).activeWhen(&windowsBundleActive);

    using S = IObjectSpawnerTemplateAccess;
    auto spawner = b.on(&activeObjectSpawnerTemplate);
    // Goes through the free function for its team check; binding the face's method directly would
    // let a team outside 0 to 2 reach the template.
    b.method("setObjectTemplate", &objectSpawnerSetObjectTemplate).activeWhen(&objectSpawnerTemplateActive);
    spawner.property("timeToLive", &S::getTimeToLive, &S::setTimeToLive);
    spawner.property("distance", &S::getDistance, &S::setDistance);
    spawner.property("team", &S::getTeam, &S::setTeam);
    spawner.property("nrOfObjectToSpawn", &S::getNrOfObjectToSpawn, &S::setNrOfObjectToSpawn);
    spawner.property("maxNrOfObjectSpawned", &S::getMaxNrOfObjectSpawned, &S::setMaxNrOfObjectSpawned);
    spawner.property("radius", &S::getRadius, &S::setRadius);
    spawner.property("maxSpawnDelay", &S::getMaxSpawnDelay, &S::setMaxSpawnDelay);
    spawner.property("minSpawnDelay", &S::getMinSpawnDelay, &S::setMinSpawnDelay);
    spawner.property("useButtonRadius", &S::getUseButtonRadius, &S::setUseButtonRadius);
    spawner.property("holdObject", &S::getHoldObject, &S::setHoldObject);
    spawner.property("teamOnVehicle", &S::getTeamOnVehicle, &S::setTeamOnVehicle);
    spawner.property("controlPointId", &S::getControlPointId, &S::setControlPointId);
    spawner.property("forwardTeamChangeToSpawnedVehicles", &S::getForwardTeamChangeToSpawnedVehicles,
                     &S::setForwardTeamChangeToSpawnedVehicles);
    spawner.property("activateOnEvent", &S::getActivateOnEvent, &S::setActivateOnEvent);
    spawner.property("deActivateOnEvent", &S::getDeActivateOnEvent, &S::setDeActivateOnEvent);

    using K = IKitTemplateAccess;
    auto kit = b.on(&activeKitTemplate);
    kit.property("timeToLiveAfterDeath", &K::getTimeToLiveAfterDeath, &K::setTimeToLiveAfterDeath);
    // Uses the free functions for the enumeration cast, yet stays between its neighbours to keep
    // the registration order.
    b.property("kitType", &kitGetKitType, &kitSetKitType).activeWhen(&kitTemplateActive);
    kit.property("unlockIndex", &K::getUnlockIndex, &K::setUnlockIndex);
    kit.property("sprintStaminaDissipationFactor", &K::getSprintStaminaDissipationFactor,
                 &K::setSprintStaminaDissipationFactor);
    kit.property("geometry.kit", &K::getGeometryKit, &K::setGeometryKit);
    kit.property("geometry.dropGeom", &K::getGeometryDropGeom, &K::setGeometryDropGeom);
    b.property("abilityRestoreRate", &kitGetAbilityRestoreRate, &kitSetAbilityRestoreRate)
        .activeWhen(&kitTemplateActive);
    kit.property("dropHeadwear", &K::getDropHeadwear, &K::setDropHeadwear);
    kit.property("abilityInVehicleRadius", &K::getAbilityInVehicleRadius, &K::setAbilityInVehicleRadius);
    kit.property("abilityInVehicleStrength", &K::getAbilityInVehicleStrength, &K::setAbilityInVehicleStrength);
    kit.property("abilityInVehicleMaterial", &K::getAbilityInVehicleMaterial, &K::setAbilityInVehicleMaterial);
    // Shows the kit's picture list as a single value: setting it replaces the whole list, reading
    // it gives the first entry.
    b.property("kitCustomPic", &kitGetKitCustomPic, &kitSetKitCustomPic).activeWhen(&kitTemplateActive);
    kit.property("dogTagRewardTemplate", &K::getDogTagRewardTemplate, &K::setDogTagRewardTemplate);
    kit.property("dogTagExchangeTemplate", &K::getDogTagExchangeTemplate, &K::setDogTagExchangeTemplate);
    kit.property("disableBreathEffect", &K::getDisableBreathEffect, &K::setDisableBreathEffect);

    using P = ISupplyDepotTemplateAccess;
    auto depot = b.on(&activeSupplyDepotTemplate);
    depot.property("radius", &P::getRadius, &P::setRadius);
    depot.property("team", &P::getTeam, &P::setTeam);
    // Takes four values for one vehicle entry: name, stock, amount and refill. Each call appends,
    // so repeating a line adds another entry instead of changing the earlier one.
    depot.method("addVehicleType", &P::addVehicleType);
    depot.property("workOnVehicles", &P::getWorkOnVehicles, &P::setWorkOnVehicles);
    depot.property("workOnSoldiers", &P::getWorkOnSoldiers, &P::setWorkOnSoldiers);

    using O = ISupplyObjectTemplateAccess;
    auto supply = b.on(&activeSupplyObjectTemplate);
    supply.property("radius", &O::getRadius, &O::setRadius);
    supply.property("team", &O::getTeam, &O::setTeam);
    supply.property("workOnVehicles", &O::getWorkOnVehicles, &O::setWorkOnVehicles);
    supply.property("workOnSoldiers", &O::getWorkOnSoldiers, &O::setWorkOnSoldiers);
    supply.property("healSpeed", &O::getHealSpeed, &O::setHealSpeed);
    supply.property("damageSpeed", &O::getDamageSpeed, &O::setDamageSpeed);
    supply.property("refillAmmoSpeed", &O::getRefillAmmoSpeed, &O::setRefillAmmoSpeed);
    supply.property("healStorageSize", &O::getHealStorageSize, &O::setHealStorageSize);
    supply.property("ammoStorageSize", &O::getAmmoStorageSize, &O::setAmmoStorageSize);
    supply.property("sharedStorageSize", &O::getSharedStorageSize, &O::setSharedStorageSize);
    supply.property("destroyWhenEmptyStorage", &O::getDestroyWhenEmptyStorage, &O::setDestroyWhenEmptyStorage);
    supply.property("teamFromClosestCP", &O::getTeamFromClosestCP, &O::setTeamFromClosestCP);
    supply.property("visibleOn3dMap", &O::getVisibleOn3dMap, &O::setVisibleOn3dMap);
    supply.property("3dMapIcon", &O::get3dMapIcon, &O::set3dMapIcon);
    supply.property("barIcon", &O::getBarIcon, &O::setBarIcon);
    // Shares its name with the depot's command but takes a single vehicle category, which is
    // appended to the allowed ones.
    supply.method("addVehicleType", &O::addVehicleType);

    using B = IObstacleTemplateAccess;
    b.on(&activeObstacleTemplate).property("damage", &B::getDamage, &B::setDamage);

    // Lines the supply templates' and destroyables' saves write beyond the
    // lists above.
    supply.property("restoreSpeed", &O::getRestoreSpeed, &O::setRestoreSpeed);
    // A method and not a property, because the face has no getter for the three healing values;
    // their order is stock, rate, refill.
    depot.method("setHealth", &P::setHealth);
    destroyable.property("nrOfRespawns", &D::getNrOfRespawns, &D::setNrOfRespawns);
    // Takes the three break effect thresholds as one vector, which must be given in increasing
    // order; nothing here checks that.
    bundle.method("setWindowSizeVector", &W::setWindowSizeVector);
}

} // namespace game
