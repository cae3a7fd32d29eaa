/*
 * Turns a wheel's displacement from its rest place into a suspension force on the vehicle and
 * spins the wheel from the engine. Each update first settles the grip, then takes its sleep
 * counter from the vehicle's node and stops there if asleep. Awake, it measures the compression,
 * puts the part back at rest, hands the force to the vehicle's node, and last updates spin and
 * angle. The compression kept from one step is the base for the next step's damping rate.
 */
#include "Physics/SpringPhysicsNode.h"

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IResponsePhysics.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/VehiclePartForces.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float kIdleSpinDecay = 0.9f;
constexpr float kSpinDecay = 0.99f;
constexpr float kStepsPerSecond = 30.0f;
constexpr float kEngagedSpinFactor = 0.9f;
constexpr float kMinEngagedSpin = 0.1f;
constexpr float kMinTargetSpin = 0.001f;
constexpr float kSpinFollowRate = 0.1f;

} // namespace

SpringPhysicsNode::SpringPhysicsNode(IWheelPart* part) : m_part(part)
{
    // Forces given to the wheel stay here; the vehicle gets only the spring force that update adds
    // explicitly.
    setForwardToParent(false);
}

SpringPhysicsNode::~SpringPhysicsNode() = default;

void SpringPhysicsNode::resetSpring()
{
    reset(true);
    m_compression = math::Vec3();
    m_wheelSpin = 0.0f;
    m_wheelAngle = 0.0f;
    // With the compression zeroed, the next measured one would look like a sudden jump; this flag
    // lets update discard that rate.
    m_firstStep = true;
}

void SpringPhysicsNode::setWheelSpin(float spin)
{
    // A non-finite spin becomes 0, since each later spin is computed from the one before and would
    // never recover.
    m_wheelSpin = std::isfinite(spin) ? spin : 0.0f;
}

void SpringPhysicsNode::sleep()
{
    m_sleepCounter = 0;
    if (m_object)
        m_object->updateFlags(0, world::OFHasUpdate);
    m_wheelAngle = 0.0f;
}

void SpringPhysicsNode::setSleepCounter(int counter)
{
    if (!m_object) {
        m_sleepCounter = counter;
        return;
    }
    // The object's update flag, not the old counter, decides whether this call is a change, so
    // repeated zeros do not place the part again.
    const bool hasUpdate = (m_object->getFlags() & world::OFHasUpdate) != 0;
    if (counter >= 1) {
        if (!hasUpdate)
            m_object->updateFlags(world::OFHasUpdate, 0);
    } else if (hasUpdate) {
        m_object->updateFlags(0, world::OFHasUpdate);
        // The resting wheel shows its compression in its place.
        math::Vec3 offset = m_compression;
        // The compression is in world space while the position is relative to the parent, so it is
        // rotated back first.
        if (world::IObject* parent = m_object->getParent())
            parent->getInvAbsoluteTransformation().rotateVectorInPlace(offset);
        m_object->setPosition(m_restPosition - offset);
        m_wheelAngle = 0.0f;
    }
    m_sleepCounter = counter;
}

void SpringPhysicsNode::decrementSleepCounter()
{
    if (m_sleepCounter > 1) {
        --m_sleepCounter;
    } else if (m_sleepCounter == 1) {
        m_sleepCounter = 0;
        if (m_object)
            m_object->updateFlags(0, world::OFHasUpdate);
        m_wheelAngle = 0.0f;
    }
}

void SpringPhysicsNode::wakeUp()
{
    if (m_sleepCounter < 1 && m_object)
        m_object->updateFlags(world::OFHasUpdate, 0);
    m_sleepCounter = m_sleepCounterMax;
}

// Takes the bounding radius and the height of the mesh's box 0; a missing mesh leaves the height
// at 0, a missing object both.
float SpringPhysicsNode::getWheelRadius()
{
    float boxHeight = 0.0f;
    float radius = 0.0f;
    if (m_object) {
        radius = m_object->getBoundingRadius();
        if (ICollisionMesh* mesh = getCollisionMeshWithLod(m_object, 0))
            boxHeight = mesh->getBoundingBox(0).getSize().y;
    }
    return wheelRollingRadius(radius, boxHeight);
}

void SpringPhysicsNode::update(float dt)
{
    if (!m_object || !m_part)
        return;
    IResponsePhysics* response = getResponse(m_object);
    // Both branches keep PGFRollGripWhenOccupied set, so this test still holds next step and the
    // grip can switch back. Unoccupied, a spin of 10 falls to 9, then 8.1.
    if (response && (response->getGrip() & PGFRollGripWhenOccupied)) {
        if (m_part->isOccupied()) {
            response->setGrip(PGFRollGrip | PGFRollGripWhenOccupied);
        } else {
            response->setGrip(PGFContactGrip | PGFRollGripWhenOccupied);
            m_wheelSpin *= kIdleSpinDecay;
        }
    }

    world::IObject* parent = m_object->getParent();
    IPhysicsNode* vehicle = getReferenceNode();
    if (!parent || !vehicle || vehicle == this)
        return;
    // The wheel stays one count behind the vehicle: 5 there gives 4 here, and 1 or less gives 0,
    // which puts the wheel to rest.
    setSleepCounter(std::max(vehicle->getSleepCounter() - 1, 0));
    if (isSleeping())
        return;

    const math::Vec3 previous = m_compression;
    const math::Mat4& parentMatrix = parent->getAbsoluteTransformation();
    math::Vec3 restPoint;
    parentMatrix.rotateVector(m_restPosition, restPoint);
    restPoint += parentMatrix.getTranslation();
    const math::Vec3 lever = restPoint - vehicle->getPosition();
    // Must be measured before the part is put back at rest below, or it would come out as zero. A
    // non-finite result leaves the last compression in place.
    const math::Vec3 compression = restPoint - m_object->getAbsolutePosition();
    if (!isFinite(compression))
        return;
    m_compression = compression;

    math::Mat4 local = math::Mat4::identity();
    local.setTranslation(m_restPosition);
    m_object->setTransformation(local);

    math::Vec3 rate = dt > 0.0f ? (m_compression - previous) / dt : math::Vec3();
    // The flag falls at the first non-zero rate; outside a server game that rate is dropped, so
    // the damper does not answer the initial jump.
    if (m_firstStep && rate != math::Vec3()) {
        m_firstStep = false;
        if (!world::isServerGame())
            rate = math::Vec3();
    }
    const math::Vec3 force =
        springForce(m_compression, rate, m_part->getStrength(), m_part->getDamping(), currentGravity());
    if (isFinite(force))
        vehicle->addForceAtOffset(lever, force);

    updateSpin(dt);
    advanceWheel(dt);
}

void SpringPhysicsNode::updateSpin(float dt)
{
    IWheelEngine* engine = m_part->getEngine();
    if (!engine)
        return;
    const int state = engine->getStateBits();
    if (state & kEngineStateFreeSpin)
        return;
    m_wheelSpin *= kSpinDecay;
    IResponsePhysics* response = getResponse(m_object);
    const int grip = response ? response->getGrip() : 0;
    if (!(grip & (PGFEngineGrip | PGFEngineDummyGrip)) || !(state & kEngineStateDriving))
        return;
    float s = m_wheelSpin;
    if (engine->isEngaged()) {
        // With dt at 1/30 the step factor is 1, so a spin of 9.9 becomes 8.91. Results under 0.1
        // snap to 0.
        s = dt * kStepsPerSecond * s * kEngagedSpinFactor;
        if (std::fabs(s) < kMinEngagedSpin)
            s = 0.0f;
    }
    const float blend = engine->getBlend();
    float target = blend * (engine->getDriveOutput(m_object->getPosition().x) * engine->getGearFactor()) +
                   (1.0f - blend) * s;
    if (std::fabs(target) < kMinTargetSpin)
        target = 0.0f;
    // Closes a tenth of the gap per thirtieth of a second: from 8.91 towards 20 gives about 10.02.
    setWheelSpin(s + (target - s) * dt * kStepsPerSecond * kSpinFollowRate);
}

void SpringPhysicsNode::advanceWheel(float dt)
{
    m_wheelAngle = advanceWheelAngle(m_wheelAngle, m_wheelSpin, getWheelRadius(), dt);
    if (!m_part->getRotateUV())
        m_part->setRotationAngle(kVehicleRadToDeg * m_wheelAngle);
}

} // namespace physics
