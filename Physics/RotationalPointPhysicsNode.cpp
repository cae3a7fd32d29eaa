/*
 * Turns a point-like node by its angular velocity on top of the linear motion it inherits. Setters
 * store limited, finite values, and update then runs drag, the linear step, the angular step and
 * gravity in that order, ending early when either step fails. The angular step uses up the angular
 * accelerations gathered since the last one, so they have to be set again for each step. A value
 * that is not finite stops the node instead of reaching its fields or the object's matrix.
 */
#include "Physics/RotationalPointPhysicsNode.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"

#include <cmath>

namespace physics {

namespace {

// A component that is not a number makes the comparison false and passes through, so callers still
// have to test the result with isFinite.
math::Vec3 angularLimited(math::Vec3 v)
{
    flushSmall(v);
    const float m = RotationalPointPhysicsNode::kMaxAngularSpeed;
    if (v.lengthSquared() > m * m)
        v.setLength(m);
    return v;
}

bool isFiniteMatrix(const math::Mat4& m)
{
    for (float f : m.m)
        if (!std::isfinite(f))
            return false;
    return true;
}

} // namespace

RotationalPointPhysicsNode::RotationalPointPhysicsNode()
{
    wakeUp();
}

RotationalPointPhysicsNode::~RotationalPointPhysicsNode() = default;

// Works on a copy, so a rejected value leaves the field as it was.
bool RotationalPointPhysicsNode::storeFlushed(math::Vec3& field, const math::Vec3& value)
{
    math::Vec3 v = value;
    flushSmall(v);
    if (!isFinite(v)) {
        stopNode("An angular value that is not a finite number was given; the physics node was stopped.");
        return false;
    }
    field = v;
    return true;
}

const math::Vec3& RotationalPointPhysicsNode::getAngularVelocity()
{
    return m_angularVelocity;
}

void RotationalPointPhysicsNode::setAngularVelocity(const math::Vec3& velocity)
{
    if (!m_active)
        return;
    storeFlushed(m_angularVelocity, angularLimited(velocity));
}

void RotationalPointPhysicsNode::addAngularVelocity(const math::Vec3& velocity)
{
    // The limit applies to the sum: 1400 plus 300 about the same axis gives 1500, not 1700.
    setAngularVelocity(m_angularVelocity + velocity);
}

const math::Vec3& RotationalPointPhysicsNode::getAngularAcceleration()
{
    return m_angularAcceleration;
}

void RotationalPointPhysicsNode::setAngularAcceleration(const math::Vec3& acceleration)
{
    if (m_active)
        storeFlushed(m_angularAcceleration, acceleration);
}

const math::Vec3& RotationalPointPhysicsNode::getContactAcceleration()
{
    return m_contactAcceleration;
}

void RotationalPointPhysicsNode::setContactAcceleration(const math::Vec3& acceleration)
{
    if (m_active)
        storeFlushed(m_contactAcceleration, acceleration);
}

const math::Vec3& RotationalPointPhysicsNode::getContactAngularAcceleration()
{
    return m_contactAngularAcceleration;
}

void RotationalPointPhysicsNode::setContactAngularAcceleration(const math::Vec3& acceleration)
{
    if (m_active)
        storeFlushed(m_contactAngularAcceleration, acceleration);
}

void RotationalPointPhysicsNode::setCenterOfCollisionOffset(const math::Vec3& offset)
{
    m_centerOfCollisionOffset = offset;
}

const math::Vec3& RotationalPointPhysicsNode::getCenterOfCollisionOffset()
{
    return m_centerOfCollisionOffset;
}

const math::Vec3& RotationalPointPhysicsNode::getLastAngularAcceleration()
{
    return isSleeping() ? math::Vec3::zero() : m_lastAngularAcceleration;
}

void RotationalPointPhysicsNode::reset(bool full)
{
    // The centre of collision offset is not cleared here and survives a full reset too.
    PointPhysicsNode::reset(full);
    m_angularVelocity = math::Vec3();
    m_stepAngularVelocity = math::Vec3();
    m_angularAcceleration = math::Vec3();
    m_contactAcceleration = math::Vec3();
    m_contactAngularAcceleration = math::Vec3();
    m_lastAngularAcceleration = math::Vec3();
}

bool RotationalPointPhysicsNode::integrateAngular(float dt)
{
    const float limit = kAngularAccelerationLimit;
    if (m_angularAcceleration.lengthSquared() > limit * limit)
        m_angularAcceleration.setLength(limit);
    const math::Vec3 acceleration = m_angularAcceleration;
    // The mass split: below the smallest mass no change is made from the
    // accelerations (a division by it would not give a number).
    math::Vec3 change;
    if (m_mass >= kMinMass) {
        // With a mass of 10 and a dt of 1/30 this is about 0.5, so an angular acceleration of 100
        // changes the velocity by 50.
        const float s = dt / (m_mass * kAngularScale);
        change = (m_contactAngularAcceleration + acceleration) * s;
        // A change above the limit is dropped whole, not shortened: the turn then goes on at the
        // old velocity.
        if (change.lengthSquared() > kAngularChangeLimit * kAngularChangeLimit)
            change = math::Vec3();
    } else if (m_contactAngularAcceleration.lengthSquared() > 0.0f || acceleration.lengthSquared() > 0.0f) {
        reportOnce("m_mass >= 0.00001f", "Mass 0 when turning a physics node; its angular accelerations are ignored.");
    }
    const math::Vec3 old = m_angularVelocity;
    const math::Vec3 velocity = angularLimited(old + change);
    // The turn uses the mean of the old and new velocity: from 0 to 10 it turns at 5.
    math::Vec3 step = (old + velocity) * 0.5f;
    flushSmall(step);
    if (!isFinite(velocity) || !isFinite(step)) {
        stopNode("A physics step gave a value that is not a finite number; the physics node was stopped.");
        return false;
    }
    const float speedSquared = step.lengthSquared();
    // Below a speed of about 0.001 the orientation is left alone, which also keeps the division by
    // length away from zero. The new velocity is still stored.
    if (m_object && speedSquared > kMinStepAngularSpeedSquared) {
        const float length = std::sqrt(speedSquared);
        math::Mat4 matrix = m_object->getAbsoluteTransformation();
        // The axis is made unit length and the angle is in degrees: a speed of 2 over a dt of 0.5
        // is 1 radian, or about 57.3 degrees.
        matrix.makeRotation(step * (1.0f / length), kRadiansToDegrees * length * dt);
        if (!isFiniteMatrix(matrix)) {
            stopNode("A physics step gave a rotation that is not a finite number; the physics node was stopped.");
            return false;
        }
        m_object->setAbsoluteTransformation(matrix);
    }
    // Fields change only after the checks above have passed. The last acceleration must be copied
    // before the clearing below, and it holds the limited value.
    m_angularVelocity = velocity;
    m_stepAngularVelocity = step;
    m_lastAngularAcceleration = m_angularAcceleration;
    m_angularAcceleration = math::Vec3();
    m_contactAngularAcceleration = math::Vec3();
    return true;
}

void RotationalPointPhysicsNode::update(float dt)
{
    if (!m_active)
        return;
    if (m_drag > 0.0f)
        applyDrag();
    // Cleared first, so a step that fails does not leave the values of an earlier step to be read.
    m_lastAcceleration = math::Vec3();
    m_lastAngularAcceleration = math::Vec3();
    if (!integrateLinear(dt))
        return;
    if (!integrateAngular(dt))
        return;
    addGravity();
}

} // namespace physics
