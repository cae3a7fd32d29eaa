// The property commands of the player-controlled object template, in their
// registration order; each is active only while the active template casts
// to the player-controlled object template.

#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Game/WorldTemplateModule.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Input/InputConsoleTypes.h"

namespace game {

namespace {

using PT = PlayerControlObjectTemplate;

// Console categories of the commands.
constexpr int kPcoCategoryHud = 9;
// Each b.object call below passes one of the two categories, which then holds for the commands
// added after it.
constexpr int kPcoCategoryPlayerControlObject = 15;

// Gate handed to activeWhen for the commands built from free functions. Those functions test the
// pointer again themselves, so a call that gets past the gate reads a fallback value or writes
// nothing.
bool pcoTemplateIsActive()
{
    return activePlayerControlObjectTemplate() != nullptr;
}

// Regulation of one axis (0 yaw, 1 pitch, 2 roll, 3 vertical position).
template <int Axis>
math::Vec2 pcoGetRegulate()
{
    // The active template is looked up on each call and not kept, so the value belongs to
    // whichever template is active at that moment.
    PT* t = activePlayerControlObjectTemplate();
    return t ? t->m_regulate[Axis] : math::Vec2();
}

// Axis is fixed at compile time, so each instantiation is a plain function the builder can take by
// address. Nothing checks it against the array; the commands below use 0 to 3.
template <int Axis>
void pcoSetRegulate(math::Vec2 value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->m_regulate[Axis] = value;
}

template <int Axis>
io::PlayerInputMap pcoGetRegulateInput()
{
    PT* t = activePlayerControlObjectTemplate();
    // The slot holds a plain input number, and the cast turns it back into the enumeration the
    // console prints. Without a template the answer is kPcoNoInput, not input 0.
    return static_cast<io::PlayerInputMap>(t ? t->m_regulateInput[Axis] : kPcoNoInput);
}

template <int Axis>
void pcoSetRegulateInput(io::PlayerInputMap value)
{
    // Input numbers pass through PT::clampInput before they are stored, so the slot holds what
    // that function returns and not necessarily the number typed.
    if (PT* t = activePlayerControlObjectTemplate())
        t->m_regulateInput[Axis] = PT::clampInput(value);
}

// Same scheme as the axis inputs, for a single field: cast on reading, clampInput on writing,
// kPcoNoInput when no template is active.
io::PlayerInputMap pcoGetSpecialToggleWeaponInput()
{
    PT* t = activePlayerControlObjectTemplate();
    return static_cast<io::PlayerInputMap>(t ? t->m_specialToggleWeaponInput : kPcoNoInput);
}

void pcoSetSpecialToggleWeaponInput(io::PlayerInputMap value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->m_specialToggleWeaponInput = PT::clampInput(value);
}

// Sprint times and factor: a value not above 0 is stored as 0.
template <float PT::*M>
float pcoGetFloat()
{
    // The member pointer is a template argument, so one body serves the sprint and the sound
    // values; pcoGetFloat<&PT::m_sprintLimit>, for example, reads that field.
    PT* t = activePlayerControlObjectTemplate();
    return t ? t->*M : 0.0f;
}

// Hands the chosen member and the new value to setSprintTime, which keeps the lower bound in one
// place. The sprint factor takes this path too, although it is not a time.
template <float PT::*M>
void pcoSetNonNegative(float value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setSprintTime(t->*M, value);
}

// Values kept in 0..1.
template <float PT::*M>
void pcoSetUnit(float value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setUnitValue(t->*M, value);
}

// The console sees this flag as a number: 1 when set, 0 when clear or when no template is active.
int pcoGetAutoUseAbility()
{
    PT* t = activePlayerControlObjectTemplate();
    return t && t->m_autoUseAbility ? 1 : 0;
}

// Any value but 0 sets the flag, so 5 or -1 is stored as true and reads back as 1.
void pcoSetAutoUseAbility(int value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->m_autoUseAbility = value != 0;
}

ZumVehicleCategory pcoGetVehicleCategory()
{
    PT* t = activePlayerControlObjectTemplate();
    // Falls back to category 0 without an active template, while pcoGetControlsCategory falls back
    // to 4; keep the two apart when sharing code between them.
    return static_cast<ZumVehicleCategory>(t ? t->getVehicleCategory() : 0);
}

void pcoSetVehicleCategory(ZumVehicleCategory value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setVehicleCategory(static_cast<int>(value));
}

ZumVehicleCategory pcoGetControlsCategory()
{
    PT* t = activePlayerControlObjectTemplate();
    return static_cast<ZumVehicleCategory>(t ? t->getControlsCategory() : 4);
}

void pcoSetControlsCategory(ZumVehicleCategory value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setControlsCategory(static_cast<int>(value));
}

// There is no getter beside this one, so the type is registered as a method and not as a property.
void pcoSetVehicleType(VehicleType value)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setVehicleType(static_cast<int>(value));
}

// Sets position and rotation in one command; soldierExitPosition and soldierExitRotation are also
// registered as separate fields.
void pcoSetSoldierExitLocation(math::Vec3 position, math::Vec3 rotation)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setSoldierExitLocation(position, rotation);
}

void pcoSeatInformation(const std::string& name, math::Vec3 position, math::Vec3 rotation)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setSeatInformation(name, position, rotation);
}

void pcoAddTargetObjectTypeToWatch(int type)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->addTargetObjectTypeToWatch(type);
}

// Registered with pcoAddPcoPosId by addPlayerControlObjectTemplateReaders, not in the main command
// list.
void pcoSetPcoId(int id)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->setPcoId(id);
}

void pcoAddPcoPosId(int id)
{
    if (PT* t = activePlayerControlObjectTemplate())
        t->addPcoPositionId(id);
}

} // namespace

// Appends the commands to the list from top to bottom, so moving a line changes the registration
// order. Two forms are mixed: t binds members of the template directly, while b takes free
// functions where a value needs an axis, a clamp, a cast or several arguments, and these carry
// their own activeWhen.
void addPlayerControlObjectTemplateCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kPcoCategoryPlayerControlObject);
    // The lookup function is passed, not its result, so no template has to be active while the
    // commands are registered.
    auto t = b.on(&activePlayerControlObjectTemplate);
    t.property("seatAnimationSystem", &PT::getSeatAnimationSystem, &PT::setSeatAnimationSystem);
    b.method("seatInformation", &pcoSeatInformation).activeWhen(&pcoTemplateIsActive);
    t.field("seatLeftRotationLimit", &PT::m_seatLeftRotationLimit);
    t.field("seatRightRotationLimit", &PT::m_seatRightRotationLimit);
    t.field("hasRestrictedExit", &PT::m_hasRestrictedExit);
    t.field("autoControllerTemplateName", &PT::m_autoControllerTemplateName);
    t.field("altSoldierExitPosition", &PT::m_altSoldierExitPosition);
    t.field("exitSpeedMod", &PT::m_exitSpeedMod);
    t.field("disableSpawnPointsOnEnter", &PT::m_disableSpawnPointsOnEnter);
    t.field("dontClearTeamOnExit", &PT::m_dontClearTeamOnExit);
    // The console name differs from the member: this command writes m_teamOnSpawn, which the
    // readers below register a second time as teamOnSpawn.
    t.field("setTeamOnSpawn", &PT::m_teamOnSpawn);
    t.field("enterOnSpawn", &PT::m_enterOnSpawn);
    t.field("disableCloseSpawnPoints", &PT::m_disableCloseSpawnPoints);
    t.field("destroyOnExit", &PT::m_destroyOnExit);
    t.field("dontAllowExit", &PT::m_dontAllowExit);
    b.method("setSoldierExitLocation", &pcoSetSoldierExitLocation).activeWhen(&pcoTemplateIsActive);
    t.field("soldierExitPosition", &PT::m_soldierExitPosition);
    t.field("soldierExitRotation", &PT::m_soldierExitRotation);
    t.field("soldierExitSpeed", &PT::m_soldierExitSpeed);
    t.field("toggleWeapon", &PT::m_toggleWeapon);
    t.field("cockpitLod", &PT::m_cockpitLod);
    t.field("cockpitSubGeom", &PT::m_cockpitSubGeom);
    t.field("soundFilter", &PT::m_soundFilter);
    // The template argument picks the slot: 0 yaw, 1 pitch, 2 roll. The value and its input must
    // use the same number, or a command would pair one axis with the input of another.
    b.property("regulateYaw", &pcoGetRegulate<0>, &pcoSetRegulate<0>).activeWhen(&pcoTemplateIsActive);
    b.property("regulatePitch", &pcoGetRegulate<1>, &pcoSetRegulate<1>).activeWhen(&pcoTemplateIsActive);
    b.property("regulateRoll", &pcoGetRegulate<2>, &pcoSetRegulate<2>).activeWhen(&pcoTemplateIsActive);
    b.property("regulateYawInput", &pcoGetRegulateInput<0>, &pcoSetRegulateInput<0>)
        .activeWhen(&pcoTemplateIsActive);
    b.property("regulatePitchInput", &pcoGetRegulateInput<1>, &pcoSetRegulateInput<1>)
        .activeWhen(&pcoTemplateIsActive);
    b.property("regulateRollInput", &pcoGetRegulateInput<2>, &pcoSetRegulateInput<2>)
        .activeWhen(&pcoTemplateIsActive);
    // The vertical position is slot 3 of the same arrays, placed after the three axis inputs to
    // keep the registration order.
    b.property("regulateVerticalPos", &pcoGetRegulate<3>, &pcoSetRegulate<3>).activeWhen(&pcoTemplateIsActive);
    b.property("regulateVerticalPosInput", &pcoGetRegulateInput<3>, &pcoSetRegulateInput<3>)
        .activeWhen(&pcoTemplateIsActive);
    t.field("maxVertRegAngle", &PT::m_maxVertRegAngle);
    t.field("noVertRegAngle", &PT::m_noVertRegAngle);
    b.method("addTargetObjectTypeToWatch", &pcoAddTargetObjectTypeToWatch).activeWhen(&pcoTemplateIsActive);
    t.field("shakeFactor", &PT::m_shakeFactor);
    b.property("sprintRecoverTime", &pcoGetFloat<&PT::m_sprintRecoverTime>,
               &pcoSetNonNegative<&PT::m_sprintRecoverTime>)
        .activeWhen(&pcoTemplateIsActive);
    b.property("sprintDissipationTime", &pcoGetFloat<&PT::m_sprintDissipationTime>,
               &pcoSetNonNegative<&PT::m_sprintDissipationTime>)
        .activeWhen(&pcoTemplateIsActive);
    // The limit goes through the 0 to 1 setter, unlike the two times above and the factor below,
    // which have just the lower bound.
    b.property("sprintLimit", &pcoGetFloat<&PT::m_sprintLimit>, &pcoSetUnit<&PT::m_sprintLimit>)
        .activeWhen(&pcoTemplateIsActive);
    b.property("sprintFactor", &pcoGetFloat<&PT::m_sprintFactor>, &pcoSetNonNegative<&PT::m_sprintFactor>)
        .activeWhen(&pcoTemplateIsActive);
    t.field("allowDucking", &PT::m_allowDucking);
    b.property("specialToggleWeaponInput", &pcoGetSpecialToggleWeaponInput, &pcoSetSpecialToggleWeaponInput)
        .activeWhen(&pcoTemplateIsActive);
    // This value and the two sound values after it share the 0 to 1 setter, so what is read back
    // can differ from what was typed.
    b.property("listenerObstruction", &pcoGetFloat<&PT::m_listenerObstruction>,
               &pcoSetUnit<&PT::m_listenerObstruction>)
        .activeWhen(&pcoTemplateIsActive);
    b.property("groundContactVolume", &pcoGetFloat<&PT::m_groundContactVolume>,
               &pcoSetUnit<&PT::m_groundContactVolume>)
        .activeWhen(&pcoTemplateIsActive);
    b.property("damagedAmbientSoundLimit", &pcoGetFloat<&PT::m_damagedAmbientSoundLimit>,
               &pcoSetUnit<&PT::m_damagedAmbientSoundLimit>)
        .activeWhen(&pcoTemplateIsActive);
    t.field("crewKitIndex", &PT::m_crewKitIndex);
    b.property("autoUseAbility", &pcoGetAutoUseAbility, &pcoSetAutoUseAbility).activeWhen(&pcoTemplateIsActive);
    t.field("maintainCameraOnExitToOtherVehicle", &PT::m_maintainCameraOnExitToOtherVehicle);
    t.field("maintainCameraOnExit", &PT::m_maintainCameraOnExit);
    t.field("maintainCameraOnEnter", &PT::m_maintainCameraOnEnter);
    t.field("copySoldierRotationOnEnter", &PT::m_copySoldierRotationOnEnter);
    t.field("neverDrawAs1p", &PT::m_neverDrawAs1p);
    t.field("exitThroughPodLauncher", &PT::m_exitThroughPodLauncher);
    t.field("allowTogglePosition", &PT::m_allowTogglePosition);
    t.field("abilityInVehicleStrengthModifier", &PT::m_abilityInVehicleStrengthModifier);
    t.field("scaleInputOnCriticalDamage", &PT::m_scaleInputOnCriticalDamage);
    t.field("criticalDamageScaleModifier", &PT::m_criticalDamageScaleModifier);
    t.field("isMissileSilo", &PT::m_isMissileSilo);
    t.field("noSoldierCollisionTimer", &PT::m_noSoldierCollisionTimer);
    t.field("noInitialCollisionWithLauncher", &PT::m_noInitialCollisionWithLauncher);
    t.field("boundingRadiusModifierWhenOccupied", &PT::m_boundingRadiusModifierWhenOccupied);
    t.field("lookAtClosestTitanOnEnter", &PT::m_lookAtClosestTitanOnEnter);
    // The game object templates' commands join the same category.
    addGameObjectTemplateCommands(list);

    // Switches the builder to the other category for the three commands that follow. Placed above
    // this call they would be listed with the player control object commands instead.
    b.object("ObjectTemplate", 2, kPcoCategoryHud);
    b.property("vehicleCategory", &pcoGetVehicleCategory, &pcoSetVehicleCategory).activeWhen(&pcoTemplateIsActive);
    b.property("controlsCategory", &pcoGetControlsCategory, &pcoSetControlsCategory)
        .activeWhen(&pcoTemplateIsActive);
    b.method("setVehicleType", &pcoSetVehicleType).activeWhen(&pcoTemplateIsActive);
}

// Complements addPlayerControlObjectTemplateCommands with names that function does not register; a
// name added there should not be repeated here.
void addPlayerControlObjectTemplateReaders(io::ConsoleMethodList& list)
{
    // The saved lines that no command above reads, each under its written
    // name, so a saved template loads back whole.
    io::ConsoleCommandBuilder b(list);
    // This is a new builder, so object name and category have to be set again before the first
    // command.
    b.object("ObjectTemplate", 2, kPcoCategoryPlayerControlObject);
    auto t = b.on(&activePlayerControlObjectTemplate);
    b.method("setPcoId", &pcoSetPcoId).activeWhen(&pcoTemplateIsActive);
    b.method("addPcoPosId", &pcoAddPcoPosId).activeWhen(&pcoTemplateIsActive);
    // Second name for the field behind setTeamOnSpawn; both commands write m_teamOnSpawn, so the
    // later one wins.
    t.field("teamOnSpawn", &PT::m_teamOnSpawn);
    t.field("artPos", &PT::m_artPos);
    t.field("disableInputWhileDucking", &PT::m_disableInputWhileDucking);
}

} // namespace game
