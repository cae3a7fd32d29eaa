/*
 * Supplies an AI object's control settings and works out whether a direction or a point lies
 * within its aiming limits. The plain getters hand back plug-in fields, and refresh fills part of
 * those fields from the world object and its rotating parts. The geometry starts from one frame,
 * built from the plug-in's look transform and the object's current transform. canAimAt turns a
 * point into a unit direction, isWithinRotationLimits adds the frame and the stored limits, and
 * withinLimits does the test. Angles are in radians.
 */
#include "AI/AIInterface/QVKnowledge/AIControlInfoInformation.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/AITemplatePlugInFills.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IInformationFactory.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Rounding can push the dot product of two unit vectors just past 1, where std::asin returns NaN.
// The clamp turns 1.0000001 into a quarter turn instead.
float clampedAsin(float value)
{
    return std::asin(std::clamp(value, -1.0f, 1.0f));
}

float signOf(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// v rotated about the unit axis by angle radians.
math::Vec3 rotateAbout(const math::Vec3& v, const math::Vec3& axis, float angle)
{
    // Rodrigues' rotation formula, which needs an axis of unit length. Turning (0,0,1) about
    // (0,1,0) by a quarter turn gives (1,0,0), so a positive angle swings z toward x.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + math::Vec3::cross(axis, v) * s + axis * (math::Vec3::dot(axis, v) * (1.0f - c));
}

// The rotating parts of the object that its own position controls.
std::vector<world::IObject*> lookParts(world::IObject* object)
{
    // An object that does not answer to the player control interface gives an empty list, and
    // refresh still goes ahead with it.
    auto* control =
        object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
               : nullptr;
    return control ? control->getPositionObjects() : std::vector<world::IObject*>();
}

} // namespace

IAIObjectComponent* ControlInfoPlugIn::createComponent(IAIObject* aiObject)
{
    // The component keeps the plug-in as a plain pointer, so the plug-in must outlive it.
    // Components made from the same plug-in share its fields.
    return new AIControlInfoInformation(aiObject, this);
}

AIControlInfoInformation::AIControlInfoInformation(IAIObject* aiObject, ControlInfoPlugIn* plugIn)
    : m_aiObject(aiObject), m_plugIn(plugIn)
{
}

void AIControlInfoInformation::createRecord(int handle, bool own)
{
    if (auto* f = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory))
        f->createComponent(handle, ControlInfo, own);
}

// The results go into the plug-in, not into this component, so whatever else reads the same
// plug-in sees them too. A missing object is passed on as null with no parts.
void AIControlInfoInformation::refresh()
{
    world::IObject* object = m_aiObject ? m_aiObject->getObject() : nullptr;
    fillControlInfoFromObject(*m_plugIn, object, lookParts(object));
}

std::uint64_t AIControlInfoInformation::getDriveControls() { return m_plugIn->driveControls; }
int AIControlInfoInformation::driveThrottleControl() { return m_plugIn->driveThrottleControl; }
int AIControlInfoInformation::driveTurnControl() { return m_plugIn->driveTurnControl; }
std::uint64_t AIControlInfoInformation::getAimControls() { return m_plugIn->aimControls; }
int AIControlInfoInformation::aimVerticalControl() { return m_plugIn->aimVerticalControl; }
int AIControlInfoInformation::aimHorizontalControl() { return m_plugIn->aimHorizontalControl; }
std::uint64_t AIControlInfoInformation::getLookControls() { return m_plugIn->lookControls; }
int AIControlInfoInformation::lookVerticalControl() { return m_plugIn->lookVerticalControl; }
int AIControlInfoInformation::lookHorizontalControl() { return m_plugIn->lookHorizontalControl; }
bool AIControlInfoInformation::isFloating() { return m_plugIn->isFloating; }
float AIControlInfoInformation::proportionalConstant() { return m_plugIn->proportionalConstant; }
float AIControlInfoInformation::derivativeConstant() { return m_plugIn->derivativeConstant; }
float AIControlInfoInformation::angleSpeedConstant() { return m_plugIn->angleSpeedConstant; }
float AIControlInfoInformation::yawScale() { return m_plugIn->yawScale; }
float AIControlInfoInformation::cameraRelativeDofRotationOffset() { return m_plugIn->cameraRelativeDofRotationOffset; }
// The reference points into the plug-in, so a caller that needs a stable value has to copy it.
const math::Vec3& AIControlInfoInformation::cameraRelativeMinRotation() { return m_plugIn->cameraRelativeMinRotation; }
const math::Vec3& AIControlInfoInformation::cameraRelativeMaxRotation() { return m_plugIn->cameraRelativeMaxRotation; }
float AIControlInfoInformation::maxClimbAngle() { return m_plugIn->maxClimbAngle; }
float AIControlInfoInformation::maxRollAngle() { return m_plugIn->maxRollAngle; }
int AIControlInfoInformation::driveRollControl() { return m_plugIn->driveRollControl; }
int AIControlInfoInformation::drivePitchControl() { return m_plugIn->drivePitchControl; }
int AIControlInfoInformation::aimThrottleControl() { return m_plugIn->aimThrottleControl; }
int AIControlInfoInformation::aimRollControl() { return m_plugIn->aimRollControl; }

// Weapon 0 decides where the object aims. Without a player control interface or without that
// weapon, the object's own transform stands in. Unlike refresh, this needs a non-null AI object.
math::Mat4 AIControlInfoInformation::getAimTransform()
{
    world::IObject* object = m_aiObject->getObject();
    auto* control =
        object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
               : nullptr;
    if (world::IObject* item = control ? control->getWeapon(0) : nullptr)
        return item->getAbsoluteTransformation();
    return m_aiObject->getTransform();
}

// Built anew on each call, so it follows the object as it moves.
void AIControlInfoInformation::getCameraRelativeTransform(math::Mat4& out)
{
    out.multiplyAffine(m_plugIn->lookTransformA, m_aiObject->getTransform());
}

// Rows 0, 1 and 2 of the object's transform serve as right, up and forward. Directions go through
// rotateVector, while getPosition needs transformPoint.
void AIControlInfoInformation::rotateByLook(int row, math::Vec3& out)
{
    m_plugIn->lookTransformA.rotateVector(m_aiObject->getTransform().getRow(row), out);
}

void AIControlInfoInformation::getRight(math::Vec3& out) { rotateByLook(0, out); }
void AIControlInfoInformation::getUp(math::Vec3& out) { rotateByLook(1, out); }
void AIControlInfoInformation::getForward(math::Vec3& out) { rotateByLook(2, out); }

void AIControlInfoInformation::getPosition(math::Vec3& out)
{
    m_plugIn->lookTransformA.transformPoint(m_aiObject->getTransform().getTranslation(), out);
}

math::Vec3 AIControlInfoInformation::lookAngles(const math::Mat4& c, const math::Vec3& d)
{
    float yaw = clampedAsin(math::Vec3::dot(c.getRow(0), d));
    // The arcsine covers just the front half, from minus to plus a quarter turn. A negative
    // forward part moves the angle to the rear half: a right part of 0.5 gives 0.524, which
    // becomes 3.142 - 0.524 = 2.618 when the direction points backward.
    if (math::Vec3::dot(c.getRow(2), d) < 0.0f)
        yaw = signOf(yaw) * kPi - yaw;
    // The sign is turned round, so a direction above the frame has negative pitch: an up part of
    // 0.5 gives -0.524.
    const float pitch = -clampedAsin(math::Vec3::dot(c.getRow(1), d));
    return math::Vec3(yaw, pitch, 0.0f);
}

void AIControlInfoInformation::getLookAngles(math::Vec3& out)
{
    math::Mat4 cameraRelative;
    getCameraRelativeTransform(cameraRelative);
    out = lookAngles(cameraRelative, getAimTransform().getRow(2));
}

// In both limit vectors x holds yaw and y holds pitch. An axis whose minimum and maximum are both
// 0 is unlimited, not locked, so a pair of zeros skips that axis's test.
bool AIControlInfoInformation::withinLimits(const math::Mat4& c, const math::Vec3& d, const math::Vec3& minimum,
                                            const math::Vec3& maximum, float dofOffset)
{
    // 2.
    if (minimum.y != 0.0f || maximum.y != 0.0f) {
        const float pitch = -clampedAsin(math::Vec3::dot(c.getRow(1), d));
        if (pitch < minimum.y || pitch > maximum.y)
            return false;
    }
    // 3.
    math::Vec3 r = c.getRow(2);
    // Yaw is measured from the frame's forward row. The offset turns that reference about the
    // frame's up row, which shifts the whole yaw range with it.
    if (dofOffset != 0.0f)
        r = rotateAbout(r, c.getRow(1), dofOffset);
    // 4.
    if (minimum.x == 0.0f && maximum.x == 0.0f)
        return true;
    // 5.
    const float a = clampedAsin(r.z * d.x - r.x * d.z);
    const float yaw = r.x * d.x + r.z * d.z < 0.0f ? signOf(a) * kPi - a : a;
    return minimum.x <= yaw && yaw <= maximum.x;
}

// The direction must have unit length, because the sines are read straight from its products with
// the frame.
bool AIControlInfoInformation::isWithinRotationLimits(const math::Vec3& direction)
{
    math::Mat4 cameraRelative;
    getCameraRelativeTransform(cameraRelative);
    return withinLimits(cameraRelative, direction, m_plugIn->cameraRelativeMinRotation,
                        m_plugIn->cameraRelativeMaxRotation, m_plugIn->cameraRelativeDofRotationOffset);
}

bool AIControlInfoInformation::canAimAt(const math::Vec3& target)
{
    math::Mat4 cameraRelative;
    getCameraRelativeTransform(cameraRelative);
    math::Vec3 d = target - cameraRelative.getTranslation();
    // A target exactly at the frame's origin has no direction and cannot be normalized, so it
    // counts as out of reach.
    if (d.lengthSquared() == 0.0f)
        return false;
    d.normalize();
    // Just the angles decide here; neither distance nor obstacles are looked at.
    return isWithinRotationLimits(d);
}

} // namespace ai
