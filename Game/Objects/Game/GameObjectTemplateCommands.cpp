// The property commands of the ladder, parachute, target, remote-controlled,
// ambient effect area, trigger and control point templates, in their
// registration order (category PlayerControlObject, after the
// player-controlled object's own). Each kind's commands reach its template
// through the face the template answers and are active only while the
// active template casts to that kind; names shared between kinds (radius,
// triggerId, seatAnimationSystem) therefore reach the active kind's field.

#include "Game/Objects/Game/IControlPointObject.h"
#include "Game/Objects/Game/IParachuteTemplate.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"
#include "Game/Objects/Game/WorldTemplateModule.h"

#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace game {

namespace {

constexpr int kGameObjectCommandCategory = 15;
// Serves only as the cast test for control points; the face itself is asked for under
// kIdControlPointTemplateAccess.
constexpr int kClassIdControlPointTemplateKind = 38053;
// The ranges the commands clamp enumeration values into; the converters
// only ever yield named values, which lie inside.
constexpr int kTargetTypeCommandMax = 6;
constexpr int kRemoteControlTypeCommandMax = 11;

// The face InterfaceId of the active template when it casts to ClassId.
template <class Face, int ClassId, int InterfaceId>
Face* gameObjectTemplateFace()
{
    // Two steps: the cast to ClassId settles the kind, then queryInterface gives the face. The
    // result passes through void*, so the compiler cannot check that InterfaceId belongs to Face;
    // a mismatched pair would compile and yield a wrong pointer.
    world::IObjectTemplate* t = world::getActiveTemplate(ClassId);
    return t ? static_cast<Face*>(t->queryInterface(InterfaceId)) : nullptr;
}

// This and the face functions below look the active template up anew at each call. Keep passing
// the functions themselves to the builder, since a stored face would go on pointing at an earlier
// template.
ILadderTemplateAccess* activeLadderFace()
{
    return gameObjectTemplateFace<ILadderTemplateAccess, kClassIdLadderTemplate, kIdLadderTemplateAccess>();
}
// The parachute, target and remote-controlled faces are asked for under a class id, so the same
// constant can fill both places; the ladder, area, trigger and control point faces have interface
// ids of their own.
IParachuteTemplate* activeParachuteFace()
{
    return gameObjectTemplateFace<IParachuteTemplate, kClassIdParachuteTemplate, kClassIdParachuteTemplate>();
}
ITargetObjectTemplate* activeTargetFace()
{
    return gameObjectTemplateFace<ITargetObjectTemplate, kClassIdTargetObjectTemplate, kClassIdTargetObjectTemplate>();
}
IRemoteControlledTemplate* activeRemoteControlledFace()
{
    return gameObjectTemplateFace<IRemoteControlledTemplate, kClassIdRemoteControlledTemplate,
                                  kClassIdRemoteControlledTemplate>();
}
// The cast asks for the turnable kind, but the face is the common remote-controlled one under its
// usual id. A template that does not cast to the turnable kind gives null here, even if it answers
// that interface.
IRemoteControlledTemplate* activeTurnableRemoteControlledFace()
{
    return gameObjectTemplateFace<IRemoteControlledTemplate, kClassIdTurnableRemoteControlledTemplate,
                                  kClassIdRemoteControlledTemplate>();
}
IAmbientEffectAreaTemplateAccess* activeAmbientEffectAreaFace()
{
    return gameObjectTemplateFace<IAmbientEffectAreaTemplateAccess, kClassIdAmbientEffectAreaTemplate,
                                  kIdAmbientEffectAreaTemplateAccess>();
}
ITriggerTemplateAccess* activeTriggerFace()
{
    return gameObjectTemplateFace<ITriggerTemplateAccess, kClassIdTriggerTemplate, kIdTriggerTemplateAccess>();
}
IControlPointTemplateAccess* activeControlPointFace()
{
    return gameObjectTemplateFace<IControlPointTemplateAccess, kClassIdControlPointTemplateKind,
                                  kIdControlPointTemplateAccess>();
}

// For commands bound to free functions, which have no face function to decide when they are
// active.
bool controlPointFaceIsActive()
{
    return activeControlPointFace() != nullptr;
}

// The face deals in plain integers; this pair converts to and from TargetType so that the command
// is typed by the enumeration. Without an active target template it reads as the value 0.
TargetType gameObjectGetTargetType()
{
    ITargetObjectTemplate* t = activeTargetFace();
    return static_cast<TargetType>(t ? t->getTargetType() : 0);
}

void gameObjectSetTargetType(TargetType value)
{
    // Clamped into 0 to 6 before it is stored, so 9 would become 6 and -1 would become 0. With no
    // active target template the value is dropped.
    if (ITargetObjectTemplate* t = activeTargetFace())
        t->setTargetType(std::clamp(static_cast<int>(value), 0, kTargetTypeCommandMax));
}

RemoteControlledObjectType gameObjectGetRcType()
{
    IRemoteControlledTemplate* t = activeRemoteControlledFace();
    // As with the target type, a missing face reads as the value 0 and not as an error.
    return static_cast<RemoteControlledObjectType>(t ? t->getRemoteControlType() : 0);
}

void gameObjectSetRcType(RemoteControlledObjectType value)
{
    // The upper end here is 11, so 14 would be stored as 11. Raise the limit together with the
    // enumeration, or a new highest value would be stored as the one below it.
    if (IRemoteControlledTemplate* t = activeRemoteControlledFace())
        t->setRemoteControlType(std::clamp(static_cast<int>(value), 0, kRemoteControlTypeCommandMax));
}

void controlPointCommandTeam(int team)
{
    // The team number is handed on without a range check, so any limit is up to the template's
    // setTeam.
    if (IControlPointTemplateAccess* t = activeControlPointFace())
        t->setTeam(team);
}

void controlPointCommandSupplyGroupNeeded(int side, int groupId, bool flag)
{
    if (IControlPointTemplateAccess* t = activeControlPointFace())
        t->addSupplyGroupNeeded(side, groupId, flag);
}

template <int Side>
int controlPointCommandGetSupplyValueNeeded()
{
    // A property getter takes no arguments, so the side is fixed as a template parameter and each
    // side gets its own function. Sides are numbered from 1 here, and a missing face reads as 0.
    IControlPointTemplateAccess* t = activeControlPointFace();
    return t ? t->getSupplyValueNeededOf(Side) : 0;
}

template <int Side>
void controlPointCommandSetSupplyValueNeeded(int value)
{
    // With no active control point template the value is dropped silently; the same holds for the
    // supply value setter below.
    if (IControlPointTemplateAccess* t = activeControlPointFace())
        t->setSupplyValueNeededOf(Side, value);
}

template <int Side>
int controlPointCommandGetSupplyValue()
{
    IControlPointTemplateAccess* t = activeControlPointFace();
    return t ? t->getSupplyValueOf(Side) : 0;
}

template <int Side>
void controlPointCommandSetSupplyValue(int value)
{
    if (IControlPointTemplateAccess* t = activeControlPointFace())
        t->setSupplyValueOf(Side, value);
}

} // namespace

void addGameObjectTemplateCommands(io::ConsoleMethodList& list)
{
    // Comes before the commands are bound, because targetType and rcType use enumeration types.
    registerTemplateEnumerationTypes();
    io::ConsoleCommandBuilder b(list);
    // Sets the object name and category for the commands that follow, so it has to precede the
    // first of them.
    b.object("ObjectTemplate", 2, kGameObjectCommandCategory);

    using L = ILadderTemplateAccess;
    b.on(&activeLadderFace).property("seatAnimationSystem", &L::getSeatAnimationSystem, &L::setSeatAnimationSystem);

    using P = IParachuteTemplate;
    b.on(&activeParachuteFace).property("isPod", &P::getIsPod, &P::setIsPod);

    using T = ITargetObjectTemplate;
    // Two ways of binding are used from here on: a builder made with on() takes member functions
    // of the face, while b itself takes free functions.
    auto target = b.on(&activeTargetFace);
    // Bound through b because its accessors convert and clamp, so the active test has to be given
    // by hand. Without it the command would stay active for other kinds, reading 0 and ignoring
    // writes.
    b.property("targetType", &gameObjectGetTargetType, &gameObjectSetTargetType).activeWhen([] {
        return activeTargetFace() != nullptr;
    });
    target.property("timeToLive", &T::getTimeToLive, &T::setTimeToLive);
    target.property("disableWhenEmptyVehicle", &T::getDisableWhenEmptyVehicle, &T::setDisableWhenEmptyVehicle);
    target.property("disableWhenEmptyVehicleDelay", &T::getDisableWhenEmptyVehicleDelay,
                    &T::setDisableWhenEmptyVehicleDelay);
    target.property("disableWhenWreck", &T::getDisableWhenWreck, &T::setDisableWhenWreck);

    using R = IRemoteControlledTemplate;
    auto remote = b.on(&activeRemoteControlledFace);
    // Needs its own active test for the same reason as targetType; the remaining remote-controlled
    // properties get theirs from the face function.
    b.property("rcType", &gameObjectGetRcType, &gameObjectSetRcType).activeWhen([] {
        return activeRemoteControlledFace() != nullptr;
    });
    remote.property("minTimeBetweenActivation", &R::getMinTimeBetweenActivation, &R::setMinTimeBetweenActivation);
    remote.property("uavVehicleTemplate", &R::getUavVehicleTemplate, &R::setUavVehicleTemplate);
    remote.property("uavVehicleSpeed", &R::getUavVehicleSpeed, &R::setUavVehicleSpeed);
    remote.property("uavVehicleRadius", &R::getUavVehicleRadius, &R::setUavVehicleRadius);
    remote.property("uavVehicleFlightHeight", &R::getUavVehicleFlightHeight, &R::setUavVehicleFlightHeight);
    remote.property("uavVehicleSampleResolution", &R::getUavVehicleSampleResolution,
                    &R::setUavVehicleSampleResolution);
    // Uses the same interface as the properties above but the narrower face function, which limits
    // turnVelocity to the turnable kind.
    b.on(&activeTurnableRemoteControlledFace).property("turnVelocity", &R::getTurnVelocity, &R::setTurnVelocity);

    using A = IAmbientEffectAreaTemplateAccess;
    auto area = b.on(&activeAmbientEffectAreaFace);
    // The name radius is registered three times in this function, for areas, triggers and control
    // points, and triggerId twice. Only the face function tells them apart, so binding one to the
    // wrong builder would compile as long as the interface fits.
    area.property("radius", &A::getRadius, &A::setRadius);
    area.property("triggerId", &A::getTriggerId, &A::setTriggerId);
    area.property("playAtEventPosition", &A::getPlayAtEventPosition, &A::setPlayAtEventPosition);
    area.property("projectOnHeightmap", &A::getProjectOnHeightmap, &A::setProjectOnHeightmap);
    area.property("numNetworkedEffects", &A::getNumNetworkedEffects, &A::setNumNetworkedEffects);
    area.property("linkedEffectContainer", &A::getLinkedEffectContainer, &A::setLinkedEffectContainer);

    using G = ITriggerTemplateAccess;
    auto trigger = b.on(&activeTriggerFace);
    trigger.property("radius", &G::getRadius, &G::setRadius);
    trigger.property("triggerId", &G::getTriggerId, &G::setTriggerId);
    trigger.property("events", &G::getEvents, &G::setEvents);
    trigger.property("chance", &G::getChance, &G::setChance);
    trigger.property("averageTimeBetweenTests", &G::getAverageTimeBetweenTests, &G::setAverageTimeBetweenTests);
    trigger.property("minimumTimeBetweenTriggering", &G::getMinimumTimeBetweenTriggering,
                     &G::setMinimumTimeBetweenTriggering);
    trigger.property("triggerForEachActivatingPlayer", &G::getTriggerForEachActivatingPlayer,
                     &G::setTriggerForEachActivatingPlayer);

    using C = IControlPointTemplateAccess;
    auto point = b.on(&activeControlPointFace);
    point.property("radius", &C::getRadius, &C::setRadius);
    // A method and not a property: the team can be set from the console, but no getter is bound
    // for it.
    b.method("team", &controlPointCommandTeam).activeWhen(&controlPointFaceIsActive);
    point.property("timeToGetControl", &C::getTimeToGetControlValue, &C::setTimeToGetControl);
    point.property("timeToLoseControl", &C::getTimeToLoseControlValue, &C::setTimeToLoseControl);
    point.property("loseControlWhenEnemyClose", &C::getLoseControlWhenEnemyClose, &C::setLoseControlWhenEnemyClose);
    point.property("areaValueTeam1", &C::getAreaValueTeam1, &C::setAreaValueTeam1);
    point.property("areaValueTeam2", &C::getAreaValueTeam2, &C::setAreaValueTeam2);
    point.property("unableToChangeTeam", &C::getUnableToChangeTeamValue, &C::setUnableToChangeTeam);
    point.property("onlyTakeableByTeam", &C::getOnlyTakeableByTeamValue, &C::setOnlyTakeableByTeam);
    point.property("controlPointName", &C::getControlPointName, &C::setControlPointName);
    point.property("controlPointId", &C::getControlPointId, &C::setControlPointId);
    point.property("isVisible", &C::getIsVisible, &C::setIsVisible);
    point.property("showOnMinimap", &C::getShowOnMinimap, &C::setShowOnMinimap);
    point.property("playCaptureMessage", &C::getPlayCaptureMessage, &C::setPlayCaptureMessage);
    point.property("isHemisphere", &C::getIsHemisphereValue, &C::setIsHemisphere);
    point.property("supplyGroupId", &C::getSupplyGroupIdValue, &C::setSupplyGroupId);
    // The number in the command name and the template argument must agree: supplyValueNeededTeam2
    // with 50 ends in setSupplyValueNeededOf(2, 50). A mismatch would compile and quietly change
    // the other side.
    b.property("supplyValueNeededTeam1", &controlPointCommandGetSupplyValueNeeded<1>,
               &controlPointCommandSetSupplyValueNeeded<1>)
        .activeWhen(&controlPointFaceIsActive);
    b.property("supplyValueNeededTeam2", &controlPointCommandGetSupplyValueNeeded<2>,
               &controlPointCommandSetSupplyValueNeeded<2>)
        .activeWhen(&controlPointFaceIsActive);
    b.property("supplyValueTeam1", &controlPointCommandGetSupplyValue<1>, &controlPointCommandSetSupplyValue<1>)
        .activeWhen(&controlPointFaceIsActive);
    b.property("supplyValueTeam2", &controlPointCommandGetSupplyValue<2>, &controlPointCommandSetSupplyValue<2>)
        .activeWhen(&controlPointFaceIsActive);
    // The default text fills the last parameter, so the arguments 1 and 4 alone call
    // addSupplyGroupNeeded(1, 4, false); side and group have no default.
    b.method("supplyGroupNeeded", &controlPointCommandSupplyGroupNeeded)
        .optional({"0"})
        .activeWhen(&controlPointFaceIsActive);
}

} // namespace game
