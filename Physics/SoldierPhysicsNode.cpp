/*
 * Moves a soldier as a point that is always awake, and keeps a ring of past transformations for
 * hit tests that look back in time. Each update takes up the motion of a titan underfoot, adds
 * drag, integrates velocity and position, and adds gravity. It ends by clearing the contact count
 * and the ground object, so contact code has to supply both again before the next update. The
 * history stays empty until createHistory is called; recordHistory then fills one entry per call.
 */
#include "Physics/SoldierPhysicsNode.h"

#include "Physics/PhysicsSystem.h"
#include "Physics/SoldierServices.h"
#include "Physics/TransformHistory.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <cstdint>

namespace physics {

// The object's transformation as it was: recorded every step, turned into
// a position and a rotation only when a hit test looks back.
struct SoldierPhysicsNode::HistoryEntry {
    math::Mat4 transform = math::Mat4::identity();
    std::uint8_t pose = 0;
};

namespace {

void limitLength(math::Vec3& v, float maximum)
{
    if (v.lengthSquared() > maximum * maximum)
        v.setLength(maximum);
}

math::Vec3 projected(math::Vec3 v, const math::Vec3& axis)
{
    v.projectOnto(axis);
    return v;
}

// One buffer for every soldier node; the next call overwrites it.
math::Mat4 g_historicMatrix;

} // namespace

SoldierPhysicsNode::SoldierPhysicsNode()
{
    m_otherCollisionLod = kSoldierCollisionLod;
}

SoldierPhysicsNode::~SoldierPhysicsNode() = default;

// A soldier is always awake: the counter below reads 1 and the calls that would change it do
// nothing.
bool SoldierPhysicsNode::isSleeping()
{
    return false;
}

int SoldierPhysicsNode::getSleepCounter()
{
    return 1;
}

void SoldierPhysicsNode::sleep() {}

void SoldierPhysicsNode::setSleepCounter(int) {}

void SoldierPhysicsNode::decrementSleepCounter() {}

const math::Vec3& SoldierPhysicsNode::getVelocity()
{
    // An object with a parent reports no velocity of its own, though m_velocity keeps its value
    // and getVelocityAtPoint still returns it.
    if (m_object && m_object->getParent())
        return math::Vec3::zero();
    return m_velocity;
}

const math::Vec3& SoldierPhysicsNode::getAngularVelocity()
{
    if (m_object && m_object->getParent())
        return math::Vec3::zero();
    return m_angularVelocity;
}

void SoldierPhysicsNode::setAngularVelocity(const math::Vec3& velocity)
{
    // Only the y part is taken from the argument: (3, 2, 5) sets y to 2 and leaves x and z as they
    // were.
    math::Vec3 v = m_angularVelocity;
    v.y = velocity.y;
    flushSmall(v);
    limitLength(v, kMaxAngularSpeed);
    if (!isFinite(v))
        return stopNode("An angular velocity that is not a finite number was given; the physics node was stopped.");
    m_angularVelocity = v;
}

void SoldierPhysicsNode::addAngularVelocity(const math::Vec3& velocity)
{
    setAngularVelocity(math::Vec3(0.0f, m_angularVelocity.y + velocity.y, 0.0f));
}

const math::Vec3& SoldierPhysicsNode::getContactAcceleration()
{
    return m_contactAcceleration;
}

void SoldierPhysicsNode::setContactAcceleration(const math::Vec3& acceleration)
{
    math::Vec3 a = acceleration;
    flushSmall(a);
    if (!isFinite(a))
        return stopNode("A contact acceleration that is not a finite number was given; the physics node was stopped.");
    m_contactAcceleration = a;
}

void SoldierPhysicsNode::addContactForce(const math::Vec3&, const math::Vec3& acceleration)
{
    if (!m_active)
        return;
    const float n = static_cast<float>(m_contactCount);
    // Keeps a running mean, so several contacts do not add up: 4 and then 8 give 6, and a third of
    // 0 gives 4. The count must go back to 0 with each update for this to hold.
    setContactAcceleration((m_contactAcceleration * n + acceleration) / (n + 1.0f));
    ++m_contactCount;
}

math::Vec3 SoldierPhysicsNode::getVelocityAtPoint(const math::Vec3&)
{
    return m_velocity;
}

const math::Mat4& SoldierPhysicsNode::getCollisionMatrix()
{
    // The object's own matrix serves until setCollisionMatrix gives another; a full reset returns
    // to it.
    if (m_useObjectMatrix)
        return m_object ? m_object->getAbsoluteTransformation() : math::Mat4::identity();
    return m_collisionMatrix;
}

void SoldierPhysicsNode::setCollisionMatrix(const math::Mat4& matrix)
{
    m_collisionMatrix = matrix;
    m_useObjectMatrix = false;
}

world::IObject* SoldierPhysicsNode::getGroundObject()
{
    return m_groundObject.get();
}

void SoldierPhysicsNode::setGroundObject(world::IObject* object)
{
    m_groundObject = object ? world::ObjectHandlePtr(object->getHandle()) : world::ObjectHandlePtr();
}

void SoldierPhysicsNode::createHistory()
{
    // Calling this again replaces the ring, and the recorded entries are lost.
    m_history = std::make_unique<HistoryEntry[]>(kHistoryLength);
}

bool SoldierPhysicsNode::hasHistory()
{
    return m_history != nullptr;
}

void SoldierPhysicsNode::recordHistory()
{
    if (!m_history || !m_object)
        return;
    HistoryEntry& entry = m_history[static_cast<std::size_t>(m_historyIndex)];
    entry.transform = m_object->getAbsoluteTransformation();
    ISoldierServices* soldiers = getSoldierServices();
    entry.pose = static_cast<std::uint8_t>(soldiers ? soldiers->getPose(m_object) : 0);
    // The index names the slot to be written next, which is also the oldest entry once the ring is
    // full.
    m_historyIndex = (m_historyIndex + 1) % kHistoryLength;
}

const math::Mat4& SoldierPhysicsNode::getHistoricMatrix(float age, int* pose)
{
    // With no history or no positive age the present transformation is returned, and a pose of -1
    // tells the caller that it was not looked up.
    if (!m_active || !m_history || !(age > 0.0f)) {
        if (pose)
            *pose = -1;
        return m_object ? m_object->getAbsoluteTransformation() : math::Mat4::identity();
    }
    const HistoryBlend blend = historyBlend(age, m_historyIndex);
    const HistoryEntry& older = m_history[static_cast<std::size_t>(blend.older)];
    const HistoryEntry& newer = m_history[static_cast<std::size_t>(blend.newer)];
    math::Quat olderRotation, newerRotation;
    // Rotations are blended as quaternions and positions apart from them, instead of mixing the
    // matrices directly.
    olderRotation.fromMatrix(older.transform);
    newerRotation.fromMatrix(newer.transform);
    interpolateHistory(older.transform.getTranslation(), olderRotation, newer.transform.getTranslation(),
                       newerRotation, blend.t, g_historicMatrix);
    if (pose)
        *pose = older.pose;
    return g_historicMatrix;
}

void SoldierPhysicsNode::clearHistory()
{
    m_historyIndex = 0;
    if (!m_history)
        return;
    for (int i = 0; i < kHistoryLength; ++i)
        m_history[static_cast<std::size_t>(i)] = HistoryEntry();
}

void SoldierPhysicsNode::reset(bool full)
{
    PointPhysicsNode::reset(full);
    m_contactAcceleration = math::Vec3();
    m_contactCount = 0;
    m_angularVelocity = math::Vec3();
    // A partial reset keeps the history and any collision matrix that was set.
    if (full) {
        m_useObjectMatrix = true;
        clearHistory();
    }
}

const math::Vec3& SoldierPhysicsNode::getLastAcceleration()
{
    return math::Vec3::zero();
}

void SoldierPhysicsNode::ride()
{
    // Uses the ground object set since the last update, so it has to run before update clears it.
    world::IObject* root = world::getRoot(m_groundObject.get());
    world::IWorldTitans* titans = world::getWorldTitans();
    if (root && titans && titans->isTitan(root)) {
        if (IPhysicsNode* node = getPhysicsNode(root)) {
            setReferenceVelocity(node->getVelocity());
            setReferenceObject(root);
        }
        return;
    }
    if (m_object)
        world::ObjectUtils::findObjectBelow(m_object);
}

void SoldierPhysicsNode::applySoldierDrag(float waterFactor)
{
    // Written as a negated test so that a mass that is not a number is caught too, ahead of the
    // division below.
    if (!(m_mass >= kMinMass)) {
        reportOnce("m_mass >= 0.00001f", "Mass 0 when calculating drag.");
        return;
    }
    const math::Mat4& world = m_object ? m_object->getAbsoluteTransformation() : math::Mat4::identity();
    const math::Vec3 u = waterFactor * m_velocity - currentAirVelocity();
    // The factor grows with the speed and multiplies the velocity again, so drag rises with the
    // square of the speed: twice as fast gives four times as much, before the limit.
    const float k = -(m_drag / m_mass) * u.length();
    math::Vec3 s = (projected(u, world.getRow(0)) * (kSideDrag * k) + projected(u, world.getRow(1)) * (kUpDrag * k) +
                    projected(u, world.getRow(2)) * (kForwardDrag * k)) *
                   0.033333335f;
    // The limit works on the velocity change of a 1/30 step; multiplying by 30 afterwards turns it
    // back into an acceleration.
    limitByVelocity(s, m_velocity);
    addAcceleration(30.0f * s);
}

bool SoldierPhysicsNode::integrateSoldier(float dt)
{
    if (m_acceleration.lengthSquared() > kAccelerationLimit * kAccelerationLimit)
        m_acceleration.setLength(kAccelerationLimit);
    // Too large a contact acceleration is dropped whole, while the ordinary one above is only
    // shortened.
    if (m_contactAcceleration.lengthSquared() > kContactAccelerationLimitSquared)
        m_contactAcceleration = math::Vec3();
    // Added before old is read, so an impulse counts fully in this step and the accelerations by
    // half. From rest, an impulse of 4 and an acceleration change of 2 give old 4, new 6 and a
    // step of 5, leaving damping aside.
    addVelocity(m_impulse);
    const math::Vec3 old = m_velocity;
    addVelocity((m_contactAcceleration + m_acceleration) * dt);
    // A negative depth (nothing sets one) counts as dry land.
    const float d = std::max(m_waterDepth, 0.0f);
    // Share of water damping: the depth itself, but 1 from a depth of 1 and a fixed 0.5 between
    // the shallow and wading depths.
    float f = d;
    if (d >= 1.0f)
        f = 1.0f;
    else if (d > kShallowWater && d < kWadingWater)
        f = 0.5f;
    setVelocity((f * kWaterDamping + (1.0f - f) * kAirDamping) * m_velocity);
    math::Vec3 step = (old + m_velocity) * 0.5f;
    // The titan's velocity goes into the step only, so the soldier is carried along while
    // m_velocity stays his own.
    if (isOnTitan())
        step += getReferenceVelocity();
    flushSmall(step);
    if (!moveByStep(dt, m_velocity, step))
        return false;
    m_acceleration = math::Vec3();
    m_contactAcceleration = math::Vec3();
    m_impulse = math::Vec3();
    return true;
}

void SoldierPhysicsNode::update(float dt)
{
    if (!m_active)
        return;
    ride();
    if (m_drag > 0.0f) {
        // Depth counts up to 1: the factor is 1 on dry land, kWaterDragFactor at full depth and
        // halfway between them at 0.5.
        const float m = std::min(m_waterDepth, 1.0f);
        applySoldierDrag(1.0f - m + kWaterDragFactor * m);
    }
    if (!integrateSoldier(dt))
        return;
    // Follows the clearing of the accelerations in integrateSoldier, so what gravity adds is kept
    // for the next update.
    addGravity();
    m_contactCount = 0;
    setGroundObject(nullptr);
}

} // namespace physics
