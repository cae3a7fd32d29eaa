/*
 * Lets a marker part announce itself to the remote-control register and, in its turnable form,
 * swing its mount toward a direction. Initialization stores the mount, the id and the first
 * firearm found, then registers; caching and destruction unregister, and a restore registers again
 * with the stored values. For a turn, startTurn fixes the plane, the sign and the total angle, and
 * updateTurn must then be called step by step. Each step measures how far the mount has really
 * come and turns it a little further through applyTurn, until the angle is reached or progress
 * ends.
 */
#include "Game/Objects/Game/RemoteControlledObject.h"
#include "Game/Objects/Game/RemoteControlRegister.h"
#include "Game/Objects/Game/RemoteControlledObjectTemplate.h"

#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace game {

namespace {

constexpr float kRemoteDegreesPerRadian = 57.2957764f;
// Bounds of this size or smaller count as unset in remoteOutsideLimit. With a minimum of -30 and a
// maximum of 0, an angle of -31 is outside but 50 is not, because the 0 sets no upper bound.
constexpr float kRemoteNoLimit = 1.1920929e-7f;
constexpr float kRemoteStepRate = 0.033333335f;

float remoteAxis(const math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The template is tested first, so an object without one is never passed to asFireArm.
bool remoteIsFireArm(world::IObject* object)
{
    return object->getTemplate() && asFireArm(object);
}

// Outside [min, max], where a bound of (nearly) no size is no bound.
bool remoteOutsideLimit(float angle, float minimum, float maximum)
{
    if (std::fabs(minimum) > kRemoteNoLimit && angle < minimum)
        return true;
    return std::fabs(maximum) > kRemoteNoLimit && angle > maximum;
}

} // namespace

float remotePlaneAngle(float ax, float ay, float bx, float by)
{
    const float la = std::sqrt(ax * ax + ay * ay);
    const float lb = std::sqrt(bx * bx + by * by);
    // Written as negated comparisons so that a NaN length also ends here and does not reach the
    // division.
    if (!(la > 0.0f) || !(lb > 0.0f))
        return 0.0f;
    const float dot = (ax * bx + ay * by) / (la * lb);
    if (dot > 1.0f)
        return 0.0f;
    // The result is unsigned, from 0 to pi: (1, 0) against (0, 1) gives a dot product of 0 and
    // pi/2. Direction has to come from elsewhere, which is why startTurn keeps m_sign.
    return std::acos(std::clamp(dot, -1.0f, 1.0f));
}

void collectFireArms(world::IObject* root, std::vector<world::IObject*>& out)
{
    if (!root)
        return;
    if (remoteIsFireArm(root)) {
        out.push_back(root);
        return;
    }
    // The root is queued without the player-control test used for its descendants, so a mount that
    // is itself controllable is still searched. Firearms are not queued, so nothing below a
    // firearm is collected.
    std::deque<world::IObject*> queue{root};
    while (!queue.empty()) {
        world::IObject* parent = queue.front();
        queue.pop_front();
        for (world::IObject* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
            if (remoteIsFireArm(child))
                out.push_back(child);
            else if (!child->queryInterface(world::kIdPlayerControlObject))
                queue.push_back(child);
        }
    }
}

RemoteControlledObject::RemoteControlledObject(RemoteControlledObjectTemplate* t) : Bundle(t), m_remoteTemplate(t) {}

RemoteControlledObject::~RemoteControlledObject() = default;

int RemoteControlledObject::getRemoteControlType() const
{
    return m_remoteTemplate->getRemoteControlType();
}

void RemoteControlledObject::initialize()
{
    Bundle::initialize();
    m_mount = getParent();
    m_id = static_cast<int>(getObjectId());
    std::vector<world::IObject*> fireArms;
    collectFireArms(m_mount, fireArms);
    // With no mount or no firearm the list is empty and m_fireArm is null, so users of getFireArm
    // must expect that. Registration follows last, when mount, id and firearm are all set.
    m_fireArm = fireArms.empty() ? nullptr : asFireArm(fireArms.front());
    if (m_id != -1)
        reRegister(false);
}

void RemoteControlledObject::disableCachedObject()
{
    if (IRemoteControlRegister* registry = getRemoteControlRegister())
        registry->unregisterRemoteControlledObject(this);
    Bundle::disableCachedObject();
}

void RemoteControlledObject::restoreFromObjectCache()
{
    // Mount, id and firearm are still those found by initialize; they are not looked up again.
    if (m_id != -1)
        reRegister(false);
    Bundle::restoreFromObjectCache();
}

void RemoteControlledObject::destroy(bool calledDirectly)
{
    if (IRemoteControlRegister* registry = getRemoteControlRegister())
        registry->unregisterRemoteControlledObject(this);
    Bundle::destroy(calledDirectly);
}

void RemoteControlledObject::reRegister(bool flag)
{
    // An id of -1 is the value before initialize and means there is no key to register under.
    if (m_id == -1)
        return;
    if (IRemoteControlRegister* registry = getRemoteControlRegister())
        registry->registerRemoteControlledObject(this, m_id, flag);
}

int RemoteControlledObject::getRootTeam(world::IObject* object)
{
    // Just the root is asked; a controllable object between the given object and its root has no
    // say.
    world::IObject* root = world::getRoot(object);
    auto* control =
        root ? static_cast<world::IPlayerControlObject*>(root->queryInterface(world::kIdPlayerControlObject)) : nullptr;
    return control ? control->getTeam() : 0;
}

TurnableRemoteControlledObject::TurnableRemoteControlledObject(TurnableRemoteControlledObjectTemplate* t)
    : RemoteControlledObject(t), m_turnTemplate(t)
{
}

TurnableRemoteControlledObject::~TurnableRemoteControlledObject() = default;

void TurnableRemoteControlledObject::startTurn(const math::Vec3& target)
{
    if (!m_mount)
        return;
    const int type = getRemoteControlType();
    if (type != kRemoteControlTypeHorizontalTurn && type != kRemoteControlTypeVerticalTurn) {
        // No plane to turn in.
        m_state = TSStopped;
        return;
    }
    math::Vec3 direction = target;
    // The mount's local transformation is relative to its parent, so the world direction is turned
    // into the parent's space before the two are compared. The inverse used here requires a parent
    // matrix without scale.
    if (world::IObject* parent = m_mount->getParent()) {
        math::Mat4 inverse;
        inverse.setInverseOrthonormal(parent->getAbsoluteTransformation());
        inverse.rotateVectorInPlace(direction);
    }
    if (!math::isFiniteVector(direction)) {
        m_state = TSStopped;
        return;
    }
    const bool vertical = type == kRemoteControlTypeVerticalTurn;
    m_target = direction;
    // Row 2 of the local matrix is the forward axis. It stays fixed as the zero point from which
    // updateTurn measures progress.
    m_start = m_mount->getTransformation().getRow(2);
    // A vertical turn compares y and z, a horizontal one x and z; the remaining component is
    // ignored.
    m_axisA = vertical ? 1 : 0;
    m_axisB = 2;
    const float ta = remoteAxis(m_target, m_axisA), tb = remoteAxis(m_target, m_axisB);
    const float sa = remoteAxis(m_start, m_axisA), sb = remoteAxis(m_start, m_axisB);
    // The sign of the cross product gives the shorter way round. Horizontally, start (0, 1) and
    // target (1, 0) in x and z give 1 * 1 - 0 * 0 = 1, so the turn is positive over pi/2.
    m_sign = ta * sb - tb * sa > 0.0f ? 1.0f : -1.0f;
    m_totalAngle = remotePlaneAngle(sa, sb, ta, tb);
    // A positive rotation about x carries z toward negative y, so the sign flips for the vertical
    // plane. The negative total does no harm, as updateTurn takes its absolute value.
    if (vertical) {
        m_sign = -m_sign;
        m_totalAngle = -m_totalAngle;
    }
    // Lies below any measured angle, so the first updateTurn cannot mistake its starting angle of
    // 0 for lack of progress.
    m_lastAngle = -1.0f;
    m_lastRotation = math::Vec3(0.0f, 0.0f, 0.0f);
    m_hasLastRotation = false;
    m_state = TSTurning;
}

int TurnableRemoteControlledObject::updateTurn(float dt)
{
    if (!m_mount) {
        m_state = TSStopped;
        return m_state;
    }
    if (m_state != TSTurning)
        return m_state;
    // The speed is in radians per second. At 0.5 and a dt of 1/30 the step is about 0.0167
    // radians, or 0.95 degrees after the conversion below.
    const float step = dt * m_turnTemplate->getTurnVelocity();
    const math::Mat4& local = m_mount->getTransformation();
    const math::Vec3 forward = local.getRow(2);
    const float c = remotePlaneAngle(remoteAxis(m_start, m_axisA), remoteAxis(m_start, m_axisB),
                                     remoteAxis(forward, m_axisA), remoteAxis(forward, m_axisB));
    // The angle from the start must grow with each call. If applyTurn refused the last step at a
    // limit, or the speed is 0, the angle repeats and the turn ends as stopped. Reaching the total
    // is tested afterwards, without snapping to the target, so the mount may end slightly past it.
    if (m_lastAngle >= c) {
        m_state = TSStopped;
    } else if (c >= std::fabs(m_totalAngle)) {
        m_state = TSReached;
    } else {
        m_lastAngle = c;
        // A turn toward the target: about y in the horizontal plane, about x
        // in the vertical one.
        const float degrees = m_sign * step * kRemoteDegreesPerRadian;
        math::Mat4 rotation;
        if (getRemoteControlType() == kRemoteControlTypeVerticalTurn)
            rotation.setRotationX(degrees);
        else
            rotation.setRotationY(degrees);
        math::Mat4 turned;
        turned.multiplyAffine(rotation, local);
        if (std::isfinite(degrees))
            applyTurn(turned);
    }
    return m_state;
}

void TurnableRemoteControlledObject::applyTurn(const math::Mat4& transform)
{
    world::IObjectTemplate* t = m_mount->getTemplate();
    auto* limits = t ? static_cast<world::RotationalBundleTemplate*>(
                           t->castToClass(world::kClassIdRotationalBundleTemplate))
                     : nullptr;
    auto* bundle = dynamic_cast<world::RotationalBundle*>(m_mount);
    // Limits apply when the template casts to a rotational bundle's and the object is one too;
    // other mounts take the new matrix unchecked.
    if (!limits || !bundle) {
        // A mount without a parent has no local transform but its own.
        if (m_mount->getParent())
            m_mount->setTransformation(transform);
        else
            m_mount->setAbsoluteTransformation(transform);
        return;
    }
    const math::Vec3 angles = world::rotationTriple(transform);
    // One axis out of bounds refuses the whole step and leaves the mount where it is; the next
    // updateTurn sees no progress and stops.
    for (int axis = 0; axis < 3; ++axis)
        if (remoteOutsideLimit(remoteAxis(angles, axis), remoteAxis(limits->m_minRotation, axis),
                               remoteAxis(limits->m_maxRotation, axis)))
            return;
    bundle->setRotation(angles);
    // The first step of a turn has no earlier angles to compare with, so the speed is left alone
    // until the second.
    if (m_hasLastRotation)
        bundle->setRotationSpeed((angles - m_lastRotation) * kRemoteStepRate);
    m_lastRotation = angles;
    m_hasLastRotation = true;
    bundle->applyRotation(angles);
}

} // namespace game
