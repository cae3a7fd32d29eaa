/*
 * Moves an object as a point mass without rotation. Accelerations and impulses gather in the node
 * between steps; update adds drag, lets integrateLinear and moveByStep turn the sum into a new
 * velocity and position, and then stores gravity as the start of the next step's acceleration.
 * Values that are not finite are kept out of the velocity and the object's position: stopNode
 * reports the fault and resets the motion. Reference velocity and object expire after a number of
 * steps unless set again. The sleep counter is kept apart from the motion and does not stop update
 * by itself.
 */
#include "Physics/PointPhysicsNode.h"

#include "Core/DebugMessage.h"
#include "Physics/PhysicsSystem.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float kPi = 3.1415927f;

void limitLength(math::Vec3& v, float maximum)
{
    // A NaN makes this comparison false and passes through unchanged, so callers still have to
    // test with isFinite afterwards.
    if (v.lengthSquared() > maximum * maximum)
        v.setLength(maximum);
}

// Flush, then shorten to the maximum speed.
math::Vec3 speedLimited(math::Vec3 v)
{
    flushSmall(v);
    limitLength(v, PointPhysicsNode::kMaxSpeed);
    return v;
}

} // namespace

bool isFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Cuts each component of s that goes beyond velocity in velocity's own direction; components of
// the opposite sign pass. With velocity.x = 2, s.x = 5 becomes 2 but s.x = -5 stays; with
// velocity.x = -2, s.x = -5 becomes -2.
void limitByVelocity(math::Vec3& s, const math::Vec3& velocity)
{
    s.x = velocity.x >= 0.0f ? std::min(s.x, velocity.x) : std::max(s.x, velocity.x);
    s.y = velocity.y >= 0.0f ? std::min(s.y, velocity.y) : std::max(s.y, velocity.y);
    s.z = velocity.z >= 0.0f ? std::min(s.z, velocity.z) : std::max(s.z, velocity.z);
}

// Keeps drag from reversing the motion. The acceleration is turned into the speed lost over
// kDragStep, cut to the speed present, and turned back. If v.x is 2 and the loss would be 5, the
// loss is cut to 2 and the result is -2 / kDragStep, which just stops the node in that time.
math::Vec3 PointPhysicsNode::limitedDrag(const math::Vec3& a, const math::Vec3& v)
{
    math::Vec3 s = a * -kDragStep;
    limitByVelocity(s, v);
    return s * (-1.0f / kDragStep);
}

PointPhysicsNode::PointPhysicsNode() = default;
PointPhysicsNode::~PointPhysicsNode() = default;

void PointPhysicsNode::reportOnce(const char* expression, const char* text)
{
    // One flag serves all faults, so a fault that repeats each step is logged once, and a
    // different one after it is not logged until reset(true) clears the flag.
    if (m_faultReported)
        return;
    m_faultReported = true;
    world::IObjectTemplate* t = m_object ? m_object->getTemplate() : nullptr;
    core::DebugMessage(core::DLLog, __FILE__, __LINE__, expression).stream()
        << text << " (object template: " << (t ? t->getName() : std::string("none")) << ")";
}

void PointPhysicsNode::stopNode(const char* reason)
{
    reportOnce("isFinite(state)", reason);
    // The partial reset keeps the report flag and leaves gravity as the acceleration. The node
    // stays active and starts to fall again from rest.
    reset(false);
}

void PointPhysicsNode::setVelocity(const math::Vec3& velocity)
{
    if (!m_active)
        return;
    const math::Vec3 v = speedLimited(velocity);
    // Tested after the limit, so a NaN or infinity produced by flushing or shortening is caught as
    // well.
    if (!isFinite(v))
        return stopNode("A velocity that is not a finite number was given; the physics node was stopped.");
    m_velocity = v;
}

void PointPhysicsNode::addVelocity(const math::Vec3& velocity)
{
    // Goes through setVelocity, so the sum is limited and checked, and an inactive node ignores
    // it.
    setVelocity(m_velocity + velocity);
}

const math::Vec3& PointPhysicsNode::getVelocity()
{
    return m_velocity;
}

const math::Vec3& PointPhysicsNode::getAbsoluteVelocity()
{
    return m_absoluteVelocity;
}

const math::Vec3& PointPhysicsNode::getAcceleration()
{
    return m_acceleration;
}

void PointPhysicsNode::setAcceleration(const math::Vec3& acceleration)
{
    if (!m_active)
        return;
    math::Vec3 a = acceleration;
    flushSmall(a);
    if (!isFinite(a))
        return stopNode("An acceleration that is not a finite number was given; the physics node was stopped.");
    m_acceleration = a;
}

void PointPhysicsNode::addAcceleration(const math::Vec3& acceleration)
{
    setAcceleration(m_acceleration + acceleration);
}

void PointPhysicsNode::applyImpulseAtPosition(const math::Vec3&, const math::Vec3& deltaVelocity)
{
    setVelocity(deltaVelocity);
}

void PointPhysicsNode::applyImpulseAtOffset(const math::Vec3&, const math::Vec3& deltaVelocity)
{
    setVelocity(deltaVelocity);
}

void PointPhysicsNode::addForceAtPosition(const math::Vec3&, const math::Vec3& acceleration)
{
    // The position has no effect, since a force cannot turn a point.
    addAcceleration(acceleration);
}

void PointPhysicsNode::addForceAtOffset(const math::Vec3&, const math::Vec3& acceleration)
{
    addAcceleration(acceleration);
}

math::Vec3 PointPhysicsNode::getVelocityAtPoint(const math::Vec3&)
{
    return m_velocity;
}

math::Vec3 PointPhysicsNode::getAccelerationAtPoint(const math::Vec3&)
{
    return m_acceleration;
}

const math::Vec3& PointPhysicsNode::getStepVelocity()
{
    return m_stepVelocity;
}

void PointPhysicsNode::setStepVelocity(const math::Vec3& velocity)
{
    if (!m_active)
        return;
    const math::Vec3 v = speedLimited(velocity);
    if (!isFinite(v))
        return stopNode("A step velocity that is not a finite number was given; the physics node was stopped.");
    m_stepVelocity = v;
}

const math::Vec3& PointPhysicsNode::getImpulse()
{
    return m_impulse;
}

void PointPhysicsNode::setImpulse(const math::Vec3& impulse)
{
    if (!m_active)
        return;
    const math::Vec3 v = speedLimited(impulse);
    if (!isFinite(v))
        return stopNode("An impulse that is not a finite number was given; the physics node was stopped.");
    m_impulse = v;
}

void PointPhysicsNode::addImpulse(const math::Vec3&, const math::Vec3& deltaVelocity)
{
    if (!m_active)
        return;
    // Impulses add up here without the speed limit; integrateLinear limits their sum with the
    // velocity.
    math::Vec3 v = m_impulse + deltaVelocity;
    flushSmall(v);
    if (!isFinite(v))
        return stopNode("An impulse that is not a finite number was given; the physics node was stopped.");
    m_impulse = v;
}

const math::Vec3& PointPhysicsNode::getReferenceVelocity()
{
    // The stored vector is not cleared when its lifetime runs out, so the lifetime decides whether
    // it counts.
    return m_referenceVelocityLifetime >= 1 ? m_referenceVelocity : math::Vec3::zero();
}

void PointPhysicsNode::setReferenceVelocity(const math::Vec3& velocity)
{
    math::Vec3 v = velocity;
    limitLength(v, kMaxSpeed);
    // A bad reference velocity is dropped without stopping the node; the earlier one and its
    // remaining lifetime stay.
    if (!isFinite(v))
        return;
    m_referenceVelocity = v;
    m_referenceVelocityLifetime = kReferenceLifetime;
}

bool PointPhysicsNode::isOnTitan()
{
    if (m_referenceObjectLifetime < 1)
        return false;
    world::IObject* root = world::getRoot(m_referenceObject.get());
    world::IWorldTitans* titans = world::getWorldTitans();
    return root && titans && titans->isTitan(root);
}

world::IObject* PointPhysicsNode::getReferenceObject()
{
    if (m_referenceObjectLifetime < 1)
        return nullptr;
    return world::getRoot(m_referenceObject.get());
}

void PointPhysicsNode::setReferenceObject(world::IObject* object)
{
    // Null does not clear the reference object; it ends when its lifetime runs out or on a reset.
    if (!m_active || !object)
        return;
    m_referenceObject = world::ObjectHandlePtr(object->getHandle());
    m_referenceObjectLifetime = kReferenceLifetime;
}

bool PointPhysicsNode::applyDrag()
{
    // Written as a negation so that a NaN mass is rejected too; the division by the mass below
    // depends on this.
    if (!(m_mass >= kMinMass)) {
        reportOnce("m_mass >= 0.00001f", "Mass 0 when calculating drag.");
        return false;
    }
    // Blends from air to water over the first 0.1 of depth: depth 0.05 gives f = 0.5 and w = 0.5 +
    // 0.5 * kWaterDragFactor, and from 0.1 on w is kWaterDragFactor.
    const float f = std::min(10.0f * m_waterDepth, 1.0f);
    const float w = 1.0f - f + kWaterDragFactor * f;
    // Negative for positive drag, so the force opposes the motion relative to the air. It grows
    // linearly with that speed, not with its square.
    const float k = -kPi * kDragScale * kDragScale * (m_drag / m_mass) * w;
    addAcceleration(limitedDrag(k * (m_velocity - currentAirVelocity()), m_velocity));
    return true;
}

bool PointPhysicsNode::integrateLinear(float dt)
{
    // The impulse changes the velocity at once and does not depend on dt, unlike the acceleration
    // below.
    math::Vec3 velocity = speedLimited(m_velocity + m_impulse);
    const math::Vec3 old = velocity;
    velocity = speedLimited(velocity + dt * m_acceleration);
    // Moving with the mean of old and new velocity is exact for constant acceleration. From rest
    // with a = -10 and dt = 0.1, the velocity becomes -1, the step velocity -0.5 and the movement
    // -0.05.
    math::Vec3 step = (old + velocity) * 0.5f;
    flushSmall(step);
    // On failure the node has already been reset, so the results must not be stored over it.
    if (!moveByStep(dt, velocity, step))
        return false;
    m_velocity = velocity;
    m_lastAcceleration = m_acceleration;
    // Both sums are used up by this step; left in place they would act again in the next one.
    m_acceleration = math::Vec3();
    m_impulse = math::Vec3();
    return true;
}

bool PointPhysicsNode::moveByStep(float dt, const math::Vec3& velocity, const math::Vec3& step)
{
    const math::Vec3 position = m_object ? m_object->getAbsolutePosition() + dt * step : math::Vec3();
    // Checked before anything is written, so the object keeps its last position when the step
    // fails.
    if (!isFinite(velocity) || !isFinite(step) || !isFinite(position)) {
        stopNode("A physics step gave a value that is not a finite number; the physics node was stopped.");
        return false;
    }
    m_stepVelocity = step;
    if (m_object)
        m_object->setAbsolutePosition(position);
    // Lifetimes count completed integration steps, not seconds.
    if (m_referenceVelocityLifetime > 0)
        --m_referenceVelocityLifetime;
    if (m_referenceObjectLifetime > 0)
        --m_referenceObjectLifetime;
    return true;
}

void PointPhysicsNode::addGravity()
{
    m_acceleration.y += currentGravity() * m_gravityModifier;
}

void PointPhysicsNode::update(float dt)
{
    if (!m_active)
        return;
    if (m_drag > 0.0f)
        applyDrag();
    // Cleared first so that a failed step leaves zero here; a successful one stores the
    // acceleration it used.
    m_lastAcceleration = math::Vec3();
    // The reset after a failed step has already put gravity into the acceleration, so adding it
    // here would count it twice.
    if (!integrateLinear(dt))
        return;
    addGravity();
}

void PointPhysicsNode::setDrag(float drag)
{
    m_drag = drag;
}

float PointPhysicsNode::getDrag()
{
    return m_drag;
}

void PointPhysicsNode::setMass(float mass)
{
    m_mass = mass;
}

float PointPhysicsNode::getMass()
{
    return m_mass;
}

void PointPhysicsNode::setGravityModifier(float modifier)
{
    m_gravityModifier = modifier;
}

float PointPhysicsNode::getGravityModifier()
{
    return m_gravityModifier;
}

void PointPhysicsNode::setIsDisabled(bool disabled)
{
    m_disabled = disabled;
}

bool PointPhysicsNode::isDisabled()
{
    return m_disabled;
}

void PointPhysicsNode::setWaterDepth(float depth)
{
    m_waterDepth = depth;
}

float PointPhysicsNode::getWaterDepth()
{
    return m_waterDepth;
}

void PointPhysicsNode::reset(bool full)
{
    m_velocity = math::Vec3();
    m_acceleration = math::Vec3();
    m_impulse = math::Vec3();
    m_stepVelocity = math::Vec3();
    m_absoluteVelocity = math::Vec3();
    m_referenceVelocity = math::Vec3();
    m_referenceVelocityLifetime = 0;
    m_referenceObject = world::ObjectHandlePtr();
    m_referenceObjectLifetime = 0;
    if (full) {
        // Starts the position history at the present place, so the next updateAbsoluteVelocity
        // does not see a jump from an old position as speed.
        m_lastPosition = m_object ? m_object->getAbsolutePosition() : math::Vec3();
        m_waterDepth = 0.0f;
        m_faultReported = false;
    } else {
        // Normally update adds gravity at the end of a step for the next one. A partial reset
        // discards that, so it is put back; after a full reset the first step runs without
        // gravity.
        m_acceleration.y = currentGravity() * m_gravityModifier;
    }
}

bool PointPhysicsNode::isSleeping()
{
    return !m_active || m_sleepCounter < 1;
}

void PointPhysicsNode::sleep()
{
    m_sleepCounter = 0;
}

void PointPhysicsNode::setSleepCounter(int counter)
{
    m_sleepCounter = counter;
}

int PointPhysicsNode::getSleepCounter()
{
    if (m_active)
        return m_sleepCounter;
    // An inactive node hides a positive counter but still shows a negative one: 5 reads as 0, -1
    // as -1.
    return m_sleepCounter < 0 ? m_sleepCounter : 0;
}

void PointPhysicsNode::decrementSleepCounter()
{
    // Negative counters are left alone, so they do not run out.
    if (m_sleepCounter > 0)
        --m_sleepCounter;
}

void PointPhysicsNode::wakeUp()
{
    const int old = m_sleepCounter;
    // Set before the neighbours are woken. Two player-controlled objects in reach of each other
    // would otherwise wake each other without end; with a maximum of at least 1, the second call
    // finds the counter running and returns.
    m_sleepCounter = m_sleepCounterMax;
    if (old >= 1 || !m_object || m_object->getParent())
        return;
    world::IObjectTemplate* t = m_object->getTemplate();
    if (t && t->getClassId() == world::kClassIdPlayerControlTemplate)
        wakeObjectsAround(m_object->getAbsolutePosition(), m_object, m_object->getBoundingRadius(), false);
}

bool PointPhysicsNode::isMobile()
{
    return true;
}

bool PointPhysicsNode::isPointNode()
{
    return true;
}

IPhysicsNode* PointPhysicsNode::getParentNode()
{
    return nullptr;
}

IPhysicsNode* PointPhysicsNode::getReferenceNode()
{
    return this;
}

void PointPhysicsNode::setFloaterMod(float modifier)
{
    m_floaterMod = modifier;
}

float PointPhysicsNode::getFloaterMod()
{
    return m_floaterMod;
}

void PointPhysicsNode::updateAbsoluteVelocity()
{
    const math::Vec3 p = m_object ? m_object->getAbsolutePosition() : math::Vec3();
    // Measures the movement since the last call, including corrections made after integration. The
    // factor fits 30 calls per second: a move of 0.5 gives 15.
    math::Vec3 v = (p - m_lastPosition) * 30.0f;
    flushSmall(v);
    m_absoluteVelocity = isFinite(v) ? v : math::Vec3();
    m_lastPosition = p;
}

void PointPhysicsNode::setOtherCollisionLod(int lod)
{
    m_otherCollisionLod = lod;
}

int PointPhysicsNode::getOtherCollisionLod()
{
    return m_otherCollisionLod;
}

void PointPhysicsNode::setSleepCounterMax(int counter)
{
    m_sleepCounterMax = counter;
}

bool PointPhysicsNode::isMajorActor()
{
    return false;
}

const math::Vec3& PointPhysicsNode::getLastAcceleration()
{
    // A sleeping node reports no acceleration, even though the value of its last step is still
    // stored.
    return isSleeping() ? math::Vec3::zero() : m_lastAcceleration;
}

void wakeObjectsAround(const math::Vec3& centre, world::IObject* skipObject, float radius, bool onlyAbove)
{
    if (!world::g_objectManager)
        return;
    // A list of its own per call: a woken player-controlled object wakes its
    // own surroundings from inside this loop.
    world::ObjectList found;
    world::ObjectFilter filter(world::OFIsRoot | world::OFHasCollision | world::OFIsDynamic);
    world::g_objectManager->querySphere(centre, radius, found, &filter, false);
    for (world::IObject* object : found) {
        if (!object || object == skipObject)
            continue;
        // With onlyAbove set, an object at exactly the centre's height is skipped too.
        if (onlyAbove && !(object->getAbsolutePosition().y > centre.y))
            continue;
        IPhysicsNode* node = getPhysicsNode(object);
        // Major actors are not woken from here.
        if (node && !node->isMajorActor())
            node->wakeUp();
    }
}

} // namespace physics
