/*
 * Pushes a wing's lift into the vehicle that carries it. Each update waits out the start delay,
 * copies the vehicle's sleep counter and, if awake, finds the wing's world position, takes the
 * flow there and adds the resulting force. A regulated wing also reports a control value to its
 * part. The sleep methods keep the object's update flag in step with the counter, so a sleeping
 * wing drops out of updating until it is woken.
 */
#include "Physics/WingPhysicsNode.h"

#include "Core/SimulationClock.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/VehiclePartForces.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace physics {

namespace {

constexpr float kTicksPerSecond = 30.0f;

float altitudeCeiling()
{
    return g_physicsSystem ? g_physicsSystem->getAltitudeCeiling() : kDefaultAltitudeCeiling;
}

} // namespace

WingPhysicsNode::WingPhysicsNode(IWingPart* part) : m_part(part), m_wingMatrix(math::Mat4::identity()) {}

WingPhysicsNode::~WingPhysicsNode() = default;

void WingPhysicsNode::setUpdateFlag(bool on)
{
    if (!m_object)
        return;
    const bool has = (m_object->getFlags() & world::OFHasUpdate) != 0;
    if (on && !has)
        m_object->updateFlags(world::OFHasUpdate, 0);
    else if (!on && has)
        m_object->updateFlags(0, world::OFHasUpdate);
}

// Setting the tick to -1 makes the next update start the delay afresh.
void WingPhysicsNode::reset(bool full)
{
    PhysicsNode::reset(full);
    m_startTick = -1;
}

void WingPhysicsNode::sleep()
{
    m_sleepCounter = 0;
    setUpdateFlag(false);
}

void WingPhysicsNode::setSleepCounter(int counter)
{
    setUpdateFlag(counter > 0);
    m_sleepCounter = counter;
}

void WingPhysicsNode::decrementSleepCounter()
{
    if (m_sleepCounter > 1) {
        --m_sleepCounter;
    } else if (m_sleepCounter == 1) {
        m_sleepCounter = 0;
        setUpdateFlag(false);
    }
}

// The flag needs setting only when the counter was below 1; an awake wing just gets its counter
// refilled.
void WingPhysicsNode::wakeUp()
{
    if (m_sleepCounter < 1)
        setUpdateFlag(true);
    m_sleepCounter = m_sleepCounterMax;
}

void WingPhysicsNode::update(float)
{
    if (!m_object || !m_part)
        return;
    const float startDelay = m_part->getStartDelay();
    if (startDelay > 0.0f) {
        const int tick = static_cast<int>(core::getTick());
        // The first update only fixes the tick at which the wing starts working: a delay of 2
        // seconds means 60 ticks from now.
        if (m_startTick == -1) {
            m_startTick = tick + static_cast<int>(kTicksPerSecond * startDelay);
            return;
        }
        if (tick < m_startTick)
            return;
    }
    IPhysicsNode* vehicle = getReferenceNode();
    // The wing sleeps and wakes with its vehicle; a counter of 0 also removes the update flag and
    // ends this update just below.
    if (vehicle && vehicle != this)
        setSleepCounter(vehicle->getSleepCounter());
    if (isSleeping())
        return;

    const float gravity = currentGravity();
    // Gravity is negative, so the minus sign keeps the scale positive for a positive lift sum.
    const float scale = m_part->getLiftSum() * gravity * -kGravityToForce;
    const math::Mat4& rootMatrix = world::getRoot(m_object)->getAbsoluteTransformation();
    math::Vec3 offset = m_part->getPositionOffset();
    math::Vec3 point;
    if (world::IObject* parent = m_object->getParent()) {
        offset += m_object->getTransformation().getTranslation();
        // The offset is turned by the root's rotation, not the parent's, and then added to the
        // parent's position.
        rootMatrix.rotateVector(offset, point);
        point += parent->getAbsolutePosition();
    } else {
        rootMatrix.rotateVector(offset, point);
        point += m_object->getAbsolutePosition();
    }
    IPhysicsNode* target = vehicle ? vehicle : this;

    bool inWater = false;
    // Wind counts only in air; under the water surface the point's own velocity is used.
    math::Vec3 v = getVelocityAtPoint(point);
    if (g_heightmapCluster && g_heightmapCluster->getWaterHeight(point.x, point.z) > point.y)
        inWater = true;
    else
        v -= currentAirVelocity();

    const math::Vec3 axis = m_wingMatrix.getRow(1);
    const float lift = wingLiftAtHeight(wingLift(v, axis, scale), point.y, altitudeCeiling(), inWater);
    // The minus sign makes the force oppose flow along the axis: air moving towards +axis pushes
    // the wing towards -axis.
    const math::Vec3 force = axis * -lift;
    if (isFinite(force) && isFinite(point))
        target->addForceAtPosition(point, force);

    if (m_part->isLiftRegulated()) {
        // Regulation assumes the same speed but straight along the root's forward row, so the
        // vehicle's actual slip or climb does not enter the value.
        const math::Vec3 flow = rootMatrix.getRow(2) * v.length();
        const float l = wingLift(flow, axis, scale) +
                        m_part->getWingToRegulatorRatio() * m_part->getRegulatorLift(flow, -m_part->getPitchOffset());
        const float value = wingRegulation(l, m_part->getRegulateToLift(), gravity);
        if (std::isfinite(value))
            m_part->setRegulation(value);
    }
}

} // namespace physics
