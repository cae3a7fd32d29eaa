/*
 * Creates the template that players' vehicles and positions are made from, brings incoming
 * settings into range and writes them back as console lines. The factory makes an empty template,
 * postCreate() gives it its sound children, and the setters then fill it until createObject()
 * builds runtime objects that point back to it. The seat is kept as one matrix, so its angles are
 * turned into a rotation on the way in and derived again on the way out. A save leaves out
 * settings that still have their initial value, which ties the constants in saveConsoleLines() to
 * the member initialisers in the header: change both together.
 */
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/TemplateAnimationSystems.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <ostream>

namespace game {

namespace {

// Floats whose magnitude is not above this count as zero in the save.
constexpr float kPcoTemplateEpsilon = 1.1920929e-7f;

// Appends one complete line, such as "ObjectTemplate.setPcoId 7" and a line end. The value goes in
// as it stands, so text that needs quotes must pass through pcoTemplateTextArgument() first.
void pcoTemplateLine(std::string& text, const char* name, const std::string& value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    text += value;
    text += '\n';
}

// A text argument as the console reads it back: quoted when it holds white
// space (a stored text never holds a quote: the console's reader removes
// them).
std::string pcoTemplateTextArgument(const std::string& value)
{
    // Control characters count as white space here. Without the cast, bytes above 127 would be
    // negative where char is signed, and accented names would be quoted for no reason.
    for (char c : value)
        if (static_cast<unsigned char>(c) <= ' ')
            return '"' + value + '"';
    return value;
}

std::string pcoTemplateFloatText(float value)
{
    std::string text;
    io::appendConsoleFloat(text, value);
    return text;
}

std::string pcoTemplateVecText(const float* values, int count)
{
    std::string text;
    io::appendConsoleFloats(text, values, count);
    return text;
}

std::string pcoTemplateVec3Text(const math::Vec3& v)
{
    // The copy gives the float writer three adjacent values without relying on how Vec3 lays out
    // its members.
    const float values[3] = {v.x, v.y, v.z};
    return pcoTemplateVecText(values, 3);
}

std::string pcoTemplateIntText(int value)
{
    std::string text;
    io::appendConsoleInt(text, value);
    return text;
}

// A value whose text is the default's reads back as the default, so it is
// not written either: the saved lines load back to the same save.
void pcoTemplateFloatLine(std::string& text, const char* name, float value, float defaultValue)
{
    // The exact test only saves the formatting work. A value that differs from the default in
    // digits the text does not carry is caught by the text comparison below.
    if (value == defaultValue)
        return;
    std::string number = pcoTemplateFloatText(value);
    if (number != pcoTemplateFloatText(defaultValue))
        pcoTemplateLine(text, name, number);
}

// Fits only flags that start out false, because a cleared flag leaves no trace in the save. Flags
// that start out true are written as "0" by saveConsoleLines() itself.
void pcoTemplateFlagLine(std::string& text, const char* name, bool set)
{
    if (set)
        pcoTemplateLine(text, name, "1");
}

bool pcoTemplateHasLength(const math::Vec3& v)
{
    // The squared length is enough for a test against zero and needs no root. A vector with a NaN
    // component fails the comparison and so counts as having no length.
    return v.x * v.x + v.y * v.y + v.z * v.z > 0.0f;
}

// Holds a value within 0..1: 1.7 becomes 1, -0.2 becomes 0 and 0.4 stays.
float pcoTemplateUnit(float value)
{
    // A NaN reads as the lower bound.
    return value >= 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
}

} // namespace

PlayerControlObjectTemplate::PlayerControlObjectTemplate() = default;

void* PlayerControlObjectTemplate::createInstance(int interfaceId, core::IRefCounted* outer)
{
    // The template cannot be made as part of an outer object, so such a request gets null before
    // anything is allocated.
    if (outer)
        return nullptr;
    // With two counted bases the cast has to name one of them. Which one does not matter for the
    // count, since addRef() and release() are both routed to BundleTemplate.
    return core::queryNewObject(static_cast<world::BundleTemplate*>(new PlayerControlObjectTemplate()), interfaceId);
}

PlayerControlObjectTemplate::~PlayerControlObjectTemplate()
{
    // The member is a raw pointer, so no member destructor would give the animation system back.
    releaseTemplateAnimationSystem(m_seatAnimationSystem);
}

void* PlayerControlObjectTemplate::queryInterface(int interfaceId)
{
    // The cast moves the pointer to the second base. A plain "this" returned as void* would make
    // the caller use the wrong function table. This branch adds no reference.
    if (interfaceId == world::kIdPlayerControlObjectTemplate)
        return static_cast<world::IPlayerControlObjectTemplate*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int PlayerControlObjectTemplate::getClassId()
{
    return kClassIdPlayerControlObjectTemplate;
}

void PlayerControlObjectTemplate::postCreate()
{
    BundleTemplate::postCreate();
    // The ambient sound children; while no sound template kind is registered
    // none is made and the vehicle plays nothing.
    for (const char* name : kSoundNames)
        createSubTemplate(name);
}

world::IObjectTemplate* PlayerControlObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdPlayerControlObjectTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* PlayerControlObjectTemplate::createObject()
{
    // A refused tree ends here with null, before any material is prepared, so callers must expect
    // null.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new PlayerControlObject(this);
}

void PlayerControlObjectTemplate::setVehicleCategory(int category)
{
    // Examples: -1 is stored as 0 and 9 as 3.
    m_vehicleCategory = category < 0 ? 0 : (category > 3 ? 3 : category);
}

void PlayerControlObjectTemplate::setControlsCategory(int category)
{
    // Reaches one higher than the vehicle category, because 4 is this member's initial value and
    // the one a save leaves out.
    m_controlsCategory = category < 0 ? 0 : (category > 4 ? 4 : category);
}

void PlayerControlObjectTemplate::setSoldierExitLocation(const math::Vec3& position, const math::Vec3& rotation)
{
    m_soldierExitPosition = position;
    m_soldierExitRotation = rotation;
}

void PlayerControlObjectTemplate::setLimit(int index, float value)
{
    if (index >= 0 && index < 3)
        m_limits[index] = value;
}

float PlayerControlObjectTemplate::getLimit(int index)
{
    // The 100 repeats the initial value of m_limits, so the two must change together.
    return index >= 0 && index < 3 ? m_limits[index] : 100.0f;
}

void PlayerControlObjectTemplate::setOffset(int index, float value)
{
    if (index >= 0 && index < 3)
        m_offsets[index] = value;
}

float PlayerControlObjectTemplate::getOffset(int index)
{
    return index >= 0 && index < 3 ? m_offsets[index] : 0.0f;
}

void PlayerControlObjectTemplate::setSeatInformation(const std::string& name, const math::Vec3& position,
                                                     const math::Vec3& rotation)
{
    m_seatName = name;
    m_seatTransform.setIdentity();
    // The angles go in negated and in reverse order: a rotation of (10, 20, 30) is passed as -30,
    // -20, -10. setSeatRotation() must keep the same mapping, or equal angles would turn the seat
    // differently depending on the setter used.
    m_seatTransform.setRotationDegrees(-rotation.z, -rotation.y, -rotation.x);
    m_seatTransform.setTranslation(position);
}

void PlayerControlObjectTemplate::setSeatRotation(const math::Vec3& rotation)
{
    // Read before setIdentity(), which clears the translation along with the rotation.
    const math::Vec3 position = m_seatTransform.getTranslation();
    m_seatTransform.setIdentity();
    m_seatTransform.setRotationDegrees(-rotation.z, -rotation.y, -rotation.x);
    m_seatTransform.setTranslation(position);
}

math::Vec3 PlayerControlObjectTemplate::getSeatRotation()
{
    math::Vec3 angles;
    // Derived from the matrix, so the angles can differ from those set by rounding.
    // saveConsoleLines() writes them as the rotation of seatInformation, so they have to come back
    // in the order and sign setSeatInformation() takes.
    m_seatTransform.getRotation(angles);
    return angles;
}

void PlayerControlObjectTemplate::setSeatAnimationSystem(const std::string& name)
{
    setTemplateSeatAnimationSystem(m_seatAnimationSystem, name);
}

std::string PlayerControlObjectTemplate::getSeatAnimationSystem()
{
    return templateAnimationSystemName(m_seatAnimationSystem);
}

void PlayerControlObjectTemplate::setListenerObstruction(float value)
{
    m_listenerObstruction = pcoTemplateUnit(value);
}

// The caller passes the member to set, so one rule can serve several times. Negative values and
// NaN become 0, and there is no upper bound.
void PlayerControlObjectTemplate::setSprintTime(float& field, float value)
{
    field = value > 0.0f ? value : 0.0f;
}

void PlayerControlObjectTemplate::setSprintLimit(float value)
{
    m_sprintLimit = pcoTemplateUnit(value);
}

void PlayerControlObjectTemplate::setUnitValue(float& field, float value)
{
    field = pcoTemplateUnit(value);
}

int PlayerControlObjectTemplate::clampInput(int action)
{
    // The upper bound is also the "unused" marker, so 70 turns into no input, while -5 turns into
    // action 0, which counts as a set input.
    return action < 0 ? 0 : (action > kPcoNoInput ? kPcoNoInput : action);
}

bool PlayerControlObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    // The base's lines go to the stream first. If that fails, none of this class's lines follow.
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // The marker for "no id" is -1, so an id of 0 is written.
    if (m_pcoId != -1)
        pcoTemplateLine(text, "setPcoId", pcoTemplateIntText(m_pcoId));
    if (!m_autoControllerTemplateName.empty())
        pcoTemplateLine(text, "setAutoControllerTemplateName", pcoTemplateTextArgument(m_autoControllerTemplateName));
    // One line for each id, in stored order and with duplicates. Reading them back appends in the
    // same order.
    for (int id : m_pcoPosIds)
        pcoTemplateLine(text, "addPcoPosId", pcoTemplateIntText(id));
    pcoTemplateFlagLine(text, "artPos", m_artPos);
    // One command carries both vectors, so either one having length writes all six numbers, zeros
    // included.
    if (pcoTemplateHasLength(m_soldierExitPosition) || pcoTemplateHasLength(m_soldierExitRotation))
        pcoTemplateLine(text, "setSoldierExitLocation",
                        pcoTemplateVec3Text(m_soldierExitPosition) + " " + pcoTemplateVec3Text(m_soldierExitRotation));
    if (pcoTemplateHasLength(m_altSoldierExitPosition))
        pcoTemplateLine(text, "altSoldierExitPosition", pcoTemplateVec3Text(m_altSoldierExitPosition));
    if (pcoTemplateHasLength(m_soldierExitSpeed))
        pcoTemplateLine(text, "soldierExitSpeed", pcoTemplateVec3Text(m_soldierExitSpeed));
    pcoTemplateFloatLine(text, "exitSpeedMod", m_exitSpeedMod, 1.0f);
    pcoTemplateFlagLine(text, "disableSpawnPointsOnEnter", m_disableSpawnPointsOnEnter);
    pcoTemplateFlagLine(text, "dontClearTeamOnExit", m_dontClearTeamOnExit);
    pcoTemplateFlagLine(text, "destroyOnExit", m_destroyOnExit);
    pcoTemplateFlagLine(text, "dontAllowExit", m_dontAllowExit);
    // Rows follow the axis order of m_regulateInput and m_regulate. Each holds the command for the
    // input, then the one for the pair of values.
    static const char* const kAxes[4][2] = {{"regulateYawInput", "regulateYaw"},
                                            {"regulatePitchInput", "regulatePitch"},
                                            {"regulateRollInput", "regulateRoll"},
                                            {"regulateVerticalPosInput", "regulateVerticalPos"}};
    for (int axis = 0; axis < 4; ++axis) {
        // An axis without an input writes neither line, so its pair of values is saved only
        // together with an input.
        if (m_regulateInput[axis] == kPcoNoInput)
            continue;
        std::string name;
        io::appendPlayerInputAction(name, m_regulateInput[axis]);
        pcoTemplateLine(text, kAxes[axis][0], name);
        const float values[2] = {m_regulate[axis].x, m_regulate[axis].y};
        pcoTemplateLine(text, kAxes[axis][1], pcoTemplateVecText(values, 2));
    }
    pcoTemplateFloatLine(text, "maxVertRegAngle", m_maxVertRegAngle, 10.0f);
    pcoTemplateFloatLine(text, "noVertRegAngle", m_noVertRegAngle, 20.0f);
    // The name is the first argument of seatInformation, and an empty one would let the position's
    // first number take its place. Position and rotation are therefore written only for a named
    // seat.
    if (!m_seatName.empty())
        pcoTemplateLine(text, "seatInformation",
                        pcoTemplateTextArgument(m_seatName) + " " + pcoTemplateVec3Text(m_seatTransform.getTranslation()) + " " +
                            pcoTemplateVec3Text(getSeatRotation()));
    // Tests the held system and not a name, so a name that did not load leaves no line.
    if (m_seatAnimationSystem)
        pcoTemplateLine(text, "seatAnimationSystem", pcoTemplateTextArgument(getSeatAnimationSystem()));
    pcoTemplateFloatLine(text, "seatLeftRotationLimit", m_seatLeftRotationLimit, 0.0f);
    pcoTemplateFloatLine(text, "seatRightRotationLimit", m_seatRightRotationLimit, 0.0f);
    pcoTemplateFlagLine(text, "toggleWeapon", m_toggleWeapon);
    if (!m_soundFilter.empty())
        pcoTemplateLine(text, "soundFilter", pcoTemplateTextArgument(m_soundFilter));
    // The set yields ascending types without duplicates, so the lines do not depend on the order
    // in which types were added.
    for (int type : m_watchedTargetObjectTypes)
        pcoTemplateLine(text, "addTargetObjectTypeToWatch", pcoTemplateIntText(type));
    // Both cockpit values are unsigned and use the unsigned writer. Passed through
    // pcoTemplateIntText(), a value above 2147483647 would come out negative.
    if (m_cockpitLod != 0) {
        std::string value;
        io::appendConsoleU32(value, m_cockpitLod);
        pcoTemplateLine(text, "cockpitLod", value);
    }
    if (m_cockpitSubGeom != 0) {
        std::string value;
        io::appendConsoleU32(value, m_cockpitSubGeom);
        pcoTemplateLine(text, "cockpitSubGeom", value);
    }
    pcoTemplateFloatLine(text, "shakeFactor", m_shakeFactor, 1.0f);
    pcoTemplateFloatLine(text, "sprintRecoverTime", m_sprintRecoverTime, 0.0f);
    pcoTemplateFloatLine(text, "sprintDissipationTime", m_sprintDissipationTime, 0.0f);
    pcoTemplateFloatLine(text, "sprintLimit", m_sprintLimit, 0.0f);
    pcoTemplateFloatLine(text, "sprintFactor", m_sprintFactor, 2.5f);
    if (m_specialToggleWeaponInput != kPcoNoInput) {
        std::string name;
        io::appendPlayerInputAction(name, m_specialToggleWeaponInput);
        pcoTemplateLine(text, "specialToggleWeaponInput", name);
    }
    if (m_vehicleCategory != 0)
        pcoTemplateLine(text, "vehicleCategory",
                        templateEnumerationText(TemplateEnumeration::VehicleCategory, m_vehicleCategory));
    // Uses the same name table as the vehicle category. After the setter's clamp only 0 to 3 get
    // this far, since 4 is skipped as the default.
    if (m_controlsCategory != 4)
        pcoTemplateLine(text, "controlsCategory",
                        templateEnumerationText(TemplateEnumeration::VehicleCategory, m_controlsCategory));
    if (m_vehicleType != 27) {
        std::string name = templateEnumerationText(TemplateEnumeration::VehicleType, m_vehicleType);
        // A type without a name (set from code) is written as its number.
        pcoTemplateLine(text, "setVehicleType", name.empty() ? pcoTemplateIntText(m_vehicleType) : name);
    }
    pcoTemplateFlagLine(text, "allowDucking", m_allowDucking);
    // This flag starts out true, so the cleared state is the one to write. disableCloseSpawnPoints
    // and allowTogglePosition below work the same way.
    if (!m_disableInputWhileDucking)
        pcoTemplateLine(text, "disableInputWhileDucking", "0");
    pcoTemplateFloatLine(text, "listenerObstruction", m_listenerObstruction, 0.0f);
    pcoTemplateFloatLine(text, "groundContactVolume", m_groundContactVolume, 0.0f);
    pcoTemplateFloatLine(text, "damagedAmbientSoundLimit", m_damagedAmbientSoundLimit, 0.5f);
    if (m_crewKitIndex != -1)
        pcoTemplateLine(text, "crewKitIndex", pcoTemplateIntText(m_crewKitIndex));
    pcoTemplateFlagLine(text, "autoUseAbility", m_autoUseAbility);
    pcoTemplateFlagLine(text, "hasRestrictedExit", m_hasRestrictedExit);
    pcoTemplateFlagLine(text, "neverDrawAs1p", m_neverDrawAs1p);
    pcoTemplateFlagLine(text, "maintainCameraOnExit", m_maintainCameraOnExit);
    pcoTemplateFlagLine(text, "maintainCameraOnEnter", m_maintainCameraOnEnter);
    pcoTemplateFlagLine(text, "copySoldierRotationOnEnter", m_copySoldierRotationOnEnter);
    // Written as a number and not as a flag: getBoardingDistance() returns this same member.
    pcoTemplateFloatLine(text, "lookAtClosestTitanOnEnter", m_lookAtClosestTitanOnEnter, 0.0f);
    pcoTemplateFlagLine(text, "maintainCameraOnExitToOtherVehicle", m_maintainCameraOnExitToOtherVehicle);
    // Judged by magnitude, so negative modifiers are kept, while one as small as 0.00000001 is
    // dropped even if its text would not read as zero.
    if (std::fabs(m_boundingRadiusModifierWhenOccupied) > kPcoTemplateEpsilon)
        pcoTemplateLine(text, "boundingRadiusModifierWhenOccupied",
                        pcoTemplateFloatText(m_boundingRadiusModifierWhenOccupied));
    pcoTemplateFlagLine(text, "enterOnSpawn", m_enterOnSpawn);
    pcoTemplateFlagLine(text, "teamOnSpawn", m_teamOnSpawn);
    if (!m_disableCloseSpawnPoints)
        pcoTemplateLine(text, "disableCloseSpawnPoints", "0");
    pcoTemplateFlagLine(text, "exitThroughPodLauncher", m_exitThroughPodLauncher);
    if (!m_allowTogglePosition)
        pcoTemplateLine(text, "allowTogglePosition", "0");
    pcoTemplateFloatLine(text, "abilityInVehicleStrengthModifier", m_abilityInVehicleStrengthModifier, 1.0f);
    pcoTemplateFloatLine(text, "criticalDamageScaleModifier", m_criticalDamageScaleModifier, 0.0f);
    pcoTemplateFlagLine(text, "scaleInputOnCriticalDamage", m_scaleInputOnCriticalDamage);
    if (std::fabs(m_noSoldierCollisionTimer) > kPcoTemplateEpsilon)
        pcoTemplateLine(text, "noSoldierCollisionTimer", pcoTemplateFloatText(m_noSoldierCollisionTimer));
    pcoTemplateFlagLine(text, "noInitialCollisionWithLauncher", m_noInitialCollisionWithLauncher);
    // This class's lines reach the stream in this single write, and its result becomes the result
    // of the save.
    return world::writeConsoleText(stream, text);
}

PlayerControlObjectTemplate* activePlayerControlObjectTemplate()
{
    // The cast is unchecked and relies on the class id passed in to select only templates of this
    // class. Null passes through it as null, so callers must test for it.
    return static_cast<PlayerControlObjectTemplate*>(world::getActiveTemplate(kClassIdPlayerControlObjectTemplate));
}

} // namespace game
