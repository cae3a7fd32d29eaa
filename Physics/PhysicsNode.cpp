/*
 * Moves and turns a rigid body one step at a time, with inertia and box drag taken from its
 * collision box. Between steps, other code adds forces, contacts and impulses, which pile up in
 * accumulator fields; update() adds drag, integrates the turn, then the movement, and empties
 * them. The turn must come first, because the linear part clears the angular impulse and reads the
 * position that the turn may have shifted. Only a node that is its own reference node integrates;
 * a child copies the sleep counter of its root. Results are checked for finite numbers before they
 * are kept, and a bad one stops the node.
 */
#include "Physics/PhysicsNode.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Bounds.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/ResponseServices.h"
#include "Physics/TransformHistory.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectCollisionUtils.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

// Template classes the node asks about (owned by the game's object kinds).
constexpr int kClassIdSimpleObjectTemplate = 38014;

// Objects with a particle template get the stronger angular damping in water only when their
// floater modifier is above this.
constexpr float kFloaterThreshold = 0.01f;
// Below these no division is made.
constexpr float kMinDivisor = 1e-6f;

math::Vec3 flushed(math::Vec3 v)
{
    flushSmall(v);
    return v;
}

// Compares squares to save a root on vectors within the limit. A NaN fails the comparison and
// passes through unchanged, so callers still need a finiteness check afterwards.
void limitLength(math::Vec3& v, float maximum)
{
    if (v.lengthSquared() > maximum * maximum)
        v.setLength(maximum);
}

math::Vec3 speedLimited(math::Vec3 v)
{
    flushSmall(v);
    limitLength(v, PointPhysicsNode::kMaxSpeed);
    return v;
}

// The projection of u onto the unit axis e.
math::Vec3 project(const math::Vec3& u, const math::Vec3& e)
{
    return e * math::Vec3::dot(u, e);
}

bool isFiniteMatrix(const math::Mat4& m)
{
    for (float f : m.m)
        if (!std::isfinite(f))
            return false;
    return true;
}

// A missing object or a missing template counts as "not of this class", so callers need no null
// checks of their own.
bool templateIs(world::IObject* object, int classId)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t && t->castToClass(classId);
}

// A modifier component divides only when it is a usable positive number;
// otherwise it counts as 1 (nodes made without a template hold zeros).
float divisorOrOne(float v)
{
    return v > kMinDivisor ? v : 1.0f;
}

// 3 / (a^2 + b^2); a box flat in both sizes counts as a unit box there.
float boxInverseInertia(float a, float b)
{
    // A box of size 2 x 1 x 4 gives 3 / (1 + 16) = 0.176 about x, 3 / (4 + 16) = 0.15 about y and
    // 3 / (4 + 1) = 0.6 about z: it turns most easily about its long axis.
    const float d = a * a + b * b;
    return d > kMinDivisor ? PhysicsNode::kBoxInertiaNumerator / d : PhysicsNode::kBoxInertiaNumerator / 2.0f;
}

} // namespace

PhysicsNode::PhysicsNode()
{
    m_otherCollisionLod = 1;
    wakeUp();
}

PhysicsNode::~PhysicsNode()
{
    // The node owns both arrays; they are null unless createHistory was called, and deleting null
    // does nothing.
    delete[] m_historyPositions;
    delete[] m_historyRotations;
}

// The gate for values from outside: the field is assigned only after the finiteness test, so a NaN
// never reaches it. Callers that update two fields test the result to avoid going on with a
// stopped node.
bool PhysicsNode::store(math::Vec3& field, const math::Vec3& value)
{
    const math::Vec3 v = flushed(value);
    if (!isFinite(v)) {
        stopNode("A value that is not a finite number was given; the physics node was stopped.");
        return false;
    }
    field = v;
    return true;
}

bool PhysicsNode::hasParentObject() const
{
    return m_object && m_object->getParent();
}

// Null means that the caller handles the impulse or force itself, which is also the case for a
// child whose parent has no node.
IPhysicsNode* PhysicsNode::forwardTarget()
{
    if (!m_active || !m_forwardToParent)
        return nullptr;
    return getParentNode();
}

// Added to an offset from the object's position, this gives the lever from the centre of mass.
// With a centre-of-mass offset of (0, -1, 0) and no rotation, a force at the object's position
// gets the lever (0, 1, 0).
math::Vec3 PhysicsNode::centreOfMassLever()
{
    if (!m_centerOfMassOffset || !m_object)
        return math::Vec3();
    math::Vec3 r;
    m_object->getAbsoluteTransformation().rotateVector(-*m_centerOfMassOffset, r);
    return r;
}

bool PhysicsNode::collisionBox(math::Vec3& min, math::Vec3& max)
{
    ICollisionMesh* mesh = getCollisionMeshWithLod(m_object, 1);
    if (!mesh) {
        // The flag limits the log to one message per node, since drag asks for the box in each
        // step. Without a mesh, min and max stay untouched, so a caller must test the result or
        // have its own default.
        if (!m_geometryReported && m_object) {
            m_geometryReported = true;
            world::IObjectTemplate* t = m_object->getTemplate();
            core::DebugMessage(core::DLLog, __FILE__, __LINE__, "hasCollisionLod(1)").stream()
                << "A mobile mesh object has no collision geometry at level of detail 1; it gets no box drag "
                   "and the inertia of a unit box (object template: "
                << (t ? t->getName() : std::string("none")) << ")";
        }
        return false;
    }
    const math::AABB& box = mesh->getBoundingBox(1);
    min = box.getMin();
    max = box.getMax();
    return true;
}

// --- plain state -----------------------------------------------------------------

void PhysicsNode::setIsWreck(bool wreck)
{
    m_isWreck = wreck;
}

bool PhysicsNode::isWreck()
{
    return m_isWreck;
}

IPhysicsNode* PhysicsNode::getParentNode()
{
    return StaticPhysicsNode::getParentNode();
}

IPhysicsNode* PhysicsNode::getReferenceNode()
{
    return StaticPhysicsNode::getReferenceNode();
}

bool PhysicsNode::isPointNode()
{
    return false;
}

// A matrix given to setCollisionMatrix stays in force until reset(true) switches back to the
// object's own matrix.
const math::Mat4& PhysicsNode::getCollisionMatrix()
{
    return m_useObjectMatrix ? getMatrix() : m_collisionMatrix;
}

void PhysicsNode::setCollisionMatrix(const math::Mat4& matrix)
{
    m_collisionMatrix = matrix;
    m_useObjectMatrix = false;
}

void PhysicsNode::setSleepReferencePosition(const math::Vec3& position)
{
    m_sleepReferencePosition = position;
}

// A child reports zero because it moves with its parent; its speed in the world comes from the
// reference node, as getVelocityAtPoint does it.
const math::Vec3& PhysicsNode::getVelocity()
{
    return hasParentObject() ? math::Vec3::zero() : m_velocity;
}

const math::Vec3& PhysicsNode::getAngularVelocity()
{
    return hasParentObject() ? math::Vec3::zero() : m_angularVelocity;
}

void PhysicsNode::setAngularVelocity(const math::Vec3& velocity)
{
    if (!m_active || hasParentObject())
        return;
    // The cap applies to values set here; addAngularVelocity and the step store their sums without
    // it.
    math::Vec3 v = flushed(velocity);
    limitLength(v, kMaxAngularSpeed);
    store(m_angularVelocity, v);
}

void PhysicsNode::addAngularVelocity(const math::Vec3& velocity)
{
    if (!m_active || hasParentObject())
        return;
    store(m_angularVelocity, m_angularVelocity + velocity);
}

void PhysicsNode::setAcceleration(const math::Vec3& acceleration)
{
    if (!hasParentObject())
        PointPhysicsNode::setAcceleration(acceleration);
}

void PhysicsNode::addAcceleration(const math::Vec3& acceleration)
{
    if (!hasParentObject())
        PointPhysicsNode::addAcceleration(acceleration);
}

const math::Vec3& PhysicsNode::getAngularAcceleration()
{
    return m_angularAcceleration;
}

void PhysicsNode::setAngularAcceleration(const math::Vec3& acceleration)
{
    if (m_active && !hasParentObject())
        store(m_angularAcceleration, acceleration);
}

void PhysicsNode::addAngularAcceleration(const math::Vec3& acceleration)
{
    if (m_active && !hasParentObject())
        store(m_angularAcceleration, m_angularAcceleration + acceleration);
}

const math::Vec3& PhysicsNode::getContactAcceleration()
{
    return m_contactAcceleration;
}

void PhysicsNode::setContactAcceleration(const math::Vec3& acceleration)
{
    if (m_active && !hasParentObject())
        store(m_contactAcceleration, acceleration);
}

const math::Vec3& PhysicsNode::getContactAngularAcceleration()
{
    return m_contactAngularAcceleration;
}

void PhysicsNode::setContactAngularAcceleration(const math::Vec3& acceleration)
{
    if (m_active && !hasParentObject())
        store(m_contactAngularAcceleration, acceleration);
}

const math::Vec3& PhysicsNode::getStepAngularVelocity()
{
    return m_stepAngularVelocity;
}

void PhysicsNode::setStepAngularVelocity(const math::Vec3& velocity)
{
    if (m_active)
        store(m_stepAngularVelocity, velocity);
}

const math::Vec3& PhysicsNode::getAngularImpulse()
{
    return m_angularImpulse;
}

void PhysicsNode::setAngularImpulse(const math::Vec3& impulse)
{
    if (m_active)
        store(m_angularImpulse, impulse);
}

// --- impulses and forces at points -------------------------------------------------

void PhysicsNode::applyImpulseAtPosition(const math::Vec3& worldPoint, const math::Vec3& deltaVelocity)
{
    // When forwarding is on, the parent takes the whole call and this node stays unchanged. The
    // parent may forward in turn, so the call can climb several levels.
    if (IPhysicsNode* parent = forwardTarget())
        return parent->applyImpulseAtPosition(worldPoint, deltaVelocity);
    addVelocity(deltaVelocity);
    // The angular velocity changes at once, with the lever taken from the object's position and
    // without the centre-of-mass offset. addImpulse, in contrast, collects until the next step and
    // includes that offset.
    addAngularVelocity(math::Vec3::cross(worldPoint - getPosition(), deltaVelocity));
}

void PhysicsNode::applyImpulseAtOffset(const math::Vec3& offset, const math::Vec3& deltaVelocity)
{
    if (IPhysicsNode* parent = forwardTarget())
        return parent->applyImpulseAtOffset(offset, deltaVelocity);
    addVelocity(deltaVelocity);
    addAngularVelocity(math::Vec3::cross(offset, deltaVelocity));
}

void PhysicsNode::addForceAtPosition(const math::Vec3& worldPoint, const math::Vec3& acceleration)
{
    if (IPhysicsNode* parent = forwardTarget())
        return parent->addForceAtPosition(worldPoint, acceleration);
    addAcceleration(acceleration);
    // The lever runs from the centre of mass to the point, so a force through the centre of mass
    // gives no torque. What is passed on is still the plain cross product; inertia is applied
    // later, in integrateAngular.
    const math::Vec3 r = (worldPoint - getPosition()) + centreOfMassLever();
    addAngularAcceleration(math::Vec3::cross(r, acceleration));
}

void PhysicsNode::addForceAtOffset(const math::Vec3& offset, const math::Vec3& acceleration)
{
    if (IPhysicsNode* parent = forwardTarget())
        return parent->addForceAtOffset(offset, acceleration);
    addAcceleration(acceleration);
    addAngularAcceleration(math::Vec3::cross(offset + centreOfMassLever(), acceleration));
}

void PhysicsNode::addImpulse(const math::Vec3& offset, const math::Vec3& deltaVelocity)
{
    if (IPhysicsNode* parent = forwardTarget())
        return parent->addImpulse(offset, deltaVelocity);
    if (!m_active)
        return;
    const math::Vec3 r = offset + centreOfMassLever();
    // If the linear sum is not finite the node has been stopped, so the angular part is not added
    // either.
    if (!store(m_impulse, m_impulse + deltaVelocity))
        return;
    store(m_angularImpulse, m_angularImpulse + math::Vec3::cross(r, deltaVelocity));
}

// Keeps a running average, so that a body touching at many points is not pushed harder than one
// touching at a single point. After one contact of 10, a second of 20 gives (10 * 1 + 20) / 2 =
// 15. A child that could forward drops the contact instead of passing it on.
void PhysicsNode::addContactForce(const math::Vec3& worldPoint, const math::Vec3& acceleration)
{
    if (!m_active || forwardTarget())
        return;
    const float n = static_cast<float>(m_contactCount);
    const float share = 1.0f / (n + 1.0f);
    const math::Vec3 torque = math::Vec3::cross(worldPoint - getPosition(), acceleration);
    if (!store(m_contactAcceleration, (m_contactAcceleration * n + acceleration) * share))
        return;
    if (!store(m_contactAngularAcceleration, (m_contactAngularAcceleration * n + torque) * share))
        return;
    // Counted only once both averages are stored, since the count is the weight of the old
    // average. integrateAngular and reset set it back to zero.
    ++m_contactCount;
}

// Rigid-body velocity: the linear part plus angular velocity cross lever. It uses the reference
// node, so a point on a child part moves with its root; without a reference node the result is
// zero.
math::Vec3 PhysicsNode::getVelocityAtPoint(const math::Vec3& worldPoint)
{
    IPhysicsNode* q = getReferenceNode();
    if (!q)
        return math::Vec3();
    const math::Vec3 r = worldPoint - q->getPosition();
    return flushed(math::Vec3::cross(q->getAngularVelocity(), r)) + q->getVelocity();
}

math::Vec3 PhysicsNode::getAccelerationAtPoint(const math::Vec3& worldPoint)
{
    IPhysicsNode* q = getReferenceNode();
    if (!q)
        return math::Vec3();
    // The three parts are the tangential acceleration, the centripetal one, which points back
    // towards the axis, and the linear one. A steadily turning body thus has an acceleration away
    // from its axis even when nothing accelerates it.
    const math::Vec3 r = worldPoint - q->getPosition();
    const math::Vec3& w = q->getAngularVelocity();
    return flushed(math::Vec3::cross(q->getAngularAcceleration(), r)) +
           flushed(math::Vec3::cross(w, math::Vec3::cross(w, r))) + q->getAcceleration();
}

// --- template settings --------------------------------------------------------------

void PhysicsNode::setDragOffset(const math::Vec3& offset)
{
    m_dragOffset = offset;
}

const math::Vec3& PhysicsNode::getDragOffset()
{
    return m_dragOffset;
}

void PhysicsNode::setDragModifier(const math::Vec3& modifier)
{
    m_dragModifier = modifier;
}

const math::Vec3& PhysicsNode::getDragModifier()
{
    return m_dragModifier;
}

void PhysicsNode::setCenterOfMassOffset(const math::Vec3& offset)
{
    m_centerOfMassOffset = &offset;
}

// Never null: without an offset it returns the address of the shared zero vector.
const math::Vec3* PhysicsNode::getCenterOfMassOffset()
{
    return m_centerOfMassOffset ? m_centerOfMassOffset : &math::Vec3::zero();
}

void PhysicsNode::setCenterOfCollisionOffset(const math::Vec3& offset)
{
    m_centerOfCollisionOffset = offset;
}

const math::Vec3& PhysicsNode::getCenterOfCollisionOffset()
{
    return m_centerOfCollisionOffset;
}

// Needs no invalidateInertia, because the modifier is not part of the cached value;
// integrateAngular divides by it in each step.
void PhysicsNode::setInertiaModifier(const math::Vec3& modifier)
{
    m_inertiaModifier = modifier;
}

const math::Vec3& PhysicsNode::getInertiaModifier()
{
    return m_inertiaModifier;
}

// Computed on first use and kept until invalidateInertia, so that must be called when the
// collision box changes. The unit-box fallback is kept in the same way, with 3 / (1 + 1) = 1.5 on
// each axis.
const math::Vec3& PhysicsNode::getInverseInertia()
{
    if (m_inverseInertiaValid)
        return m_inverseInertia;
    math::Vec3 min;
    math::Vec3 max;
    math::Vec3 size(1.0f, 1.0f, 1.0f);
    if (collisionBox(min, max))
        size = max - min;
    m_inverseInertia = math::Vec3(boxInverseInertia(size.y, size.z), boxInverseInertia(size.x, size.z),
                                  boxInverseInertia(size.x, size.y));
    m_inverseInertiaValid = true;
    return m_inverseInertia;
}

void PhysicsNode::invalidateInertia()
{
    m_inverseInertiaValid = false;
}

bool PhysicsNode::isSmallObject()
{
    if (m_smallObject >= 0)
        return m_smallObject == 1;
    // The first call decides for good: -1 means not asked yet, and 0 is set before the tests so
    // that each early return is remembered as "no". Neither reset nor invalidateInertia asks
    // again.
    m_smallObject = 0;
    if (!m_object || m_object->getParent() || m_object->queryInterface(world::kIdPlayerControlObject))
        return false;
    ICollisionMesh* mesh = getCollisionMeshWithLod(m_object, 1);
    if (!mesh)
        return false;
    const math::AABB& box = mesh->getBoundingBox(1);
    const math::Vec3 size = box.getMax() - box.getMin();
    if (size.x < kSmallObjectSize && size.y < kSmallObjectSize && size.z < kSmallObjectSize)
        m_smallObject = 1;
    return m_smallObject == 1;
}

void PhysicsNode::setIsSupported(bool supported)
{
    m_isSupported = supported;
}

bool PhysicsNode::isSupported()
{
    return m_isSupported;
}

void PhysicsNode::setStepDone(bool done)
{
    m_stepDone = done;
}

bool PhysicsNode::isStepDone()
{
    return m_stepDone;
}

void PhysicsNode::setIsMajorActor(bool majorActor)
{
    m_isMajorActor = majorActor;
}

bool PhysicsNode::isMajorActor()
{
    return m_isMajorActor;
}

// Holds what the last step integrated, before inertia was applied and without contacts.
const math::Vec3& PhysicsNode::getLastAngularAcceleration()
{
    return isSleeping() ? math::Vec3::zero() : m_lastAngularAcceleration;
}

// --- sleep and reset ---------------------------------------------------------------------

void PhysicsNode::sleep()
{
    PointPhysicsNode::sleep();
    // Makes the next detection take the current position as its start; otherwise a body moved
    // while asleep would show one huge speed. The sums and rings are emptied together because each
    // sum must equal the contents of its ring.
    m_sleepDetectionStarted = false;
    m_angularSum = math::Vec3();
    m_movementSum = math::Vec3();
    for (math::Vec3& v : m_angularRing)
        v = math::Vec3();
    for (math::Vec3& v : m_movementRing)
        v = math::Vec3();
    m_angularRingIndex = 0;
    m_movementRingIndex = 0;
}

void PhysicsNode::reset(bool full)
{
    PointPhysicsNode::reset(full);
    m_angularVelocity = math::Vec3();
    m_stepAngularVelocity = math::Vec3();
    m_angularAcceleration = math::Vec3();
    m_angularImpulse = math::Vec3();
    m_contactAcceleration = math::Vec3();
    m_contactAngularAcceleration = math::Vec3();
    m_contactCount = 0;
    m_isSupported = false;
    // The partial reset stops the motion but keeps the history and the collision matrix; update
    // uses it for sleeping bodies.
    if (!full)
        return;
    m_stepDone = true;
    m_useObjectMatrix = true;
    m_historyIndex = 0;
    if (m_historyPositions) {
        for (int i = 0; i < kHistoryLength; ++i) {
            m_historyPositions[i] = math::Vec3();
            m_historyRotations[i] = math::Quat();
        }
    }
}

// --- history ------------------------------------------------------------------------------

void PhysicsNode::createHistory()
{
    if (m_historyPositions)
        return;
    m_historyPositions = new math::Vec3[kHistoryLength];
    m_historyRotations = new math::Quat[kHistoryLength];
}

bool PhysicsNode::hasHistory()
{
    return m_historyPositions != nullptr;
}

void PhysicsNode::recordHistory()
{
    if (!m_historyPositions)
        return;
    const math::Mat4& m = getMatrix();
    m_historyPositions[m_historyIndex] = m.getTranslation();
    m_historyRotations[m_historyIndex].fromMatrix(m);
    // The index names the next slot to write, which is also the oldest one once the ring is full.
    // historyBlend counts back from it.
    m_historyIndex = (m_historyIndex + 1) % kHistoryLength;
}

const math::Mat4& PhysicsNode::getHistoricMatrix(float age, int*)
{
    // Written as a negated comparison so that a NaN age also returns the current matrix.
    if (!m_historyPositions || !(age > 0.0f))
        return getMatrix();
    static math::Mat4 s_result;
    const HistoryBlend blend = historyBlend(age, m_historyIndex);
    interpolateHistory(m_historyPositions[blend.older], m_historyRotations[blend.older],
                       m_historyPositions[blend.newer], m_historyRotations[blend.newer], blend.t, s_result);
    return s_result;
}

// --- the step -----------------------------------------------------------------------------

void PhysicsNode::detectSleep(float dt)
{
    // Speed is measured from the change of position, not read from m_velocity, so a body held in
    // place can fall asleep though its velocity is not zero, and one moved by other code stays
    // awake.
    const math::Vec3 position = getPosition();
    if (!m_sleepDetectionStarted) {
        m_sleepDetectionStarted = true;
        m_sleepReferencePosition = position;
    }
    const math::Vec3 v = dt > 0.0f ? (position - m_sleepReferencePosition) / dt : math::Vec3();
    m_sleepReferencePosition = position;
    m_movementSum -= m_movementRing[m_movementRingIndex];
    m_movementRing[m_movementRingIndex] = v;
    m_movementSum += v;
    m_movementRingIndex = (m_movementRingIndex + 1) % 3;
    // Compares the average of three samples with kSleepSpeed without dividing: 0.5 * 0.5 * 9 =
    // 2.25. Three samples of 0.6 in one direction sum to 1.8, squared 3.24, and wake the body;
    // jitter of 1, -1 and 0.2 sums to 0.2 and counts as rest.
    if (m_movementSum.lengthSquared() >= kSleepSpeed * kSleepSpeed * 9.0f) {
        wakeUp();
        return;
    }
    m_angularSum -= m_angularRing[m_angularRingIndex];
    m_angularRing[m_angularRingIndex] = m_angularVelocity;
    m_angularSum += m_angularVelocity;
    m_angularRingIndex = (m_angularRingIndex + 1) % 5;
    // The same test over five samples, with the limit 0.5 * 0.5 * 25 = 6.25. The counter goes down
    // only when both movement and turning are slow.
    if (m_angularSum.lengthSquared() >= kSleepAngularSpeed * kSleepAngularSpeed * 25.0f)
        wakeUp();
    else
        decrementSleepCounter();
}

void PhysicsNode::wakeForHeavierContact()
{
    IResponsePhysics* response = getResponse(m_object);
    // The class id is tested first because the static_cast below checks nothing itself.
    if (!response || response->getClassId() != kClassIdResponsePhysics)
        return;
    auto* mesh = static_cast<ResponsePhysics*>(response);
    if (!mesh->hasHeavierContact())
        return;
    world::IObject* heavier = mesh->getHeavierContact();
    IPhysicsNode* node = heavier ? getPhysicsNode(heavier) : nullptr;
    // Wakes when the partner no longer exists or its node is awake. A partner that sleeps, or has
    // no node, leaves the contact noted for a later step.
    if (heavier && !(node && !node->isSleeping()))
        return;
    wakeUp();
    mesh->clearHeavierContact();
}

void PhysicsNode::applyPointDrag()
{
    // The negated form also catches a NaN mass. No drag is added then, and the division below is
    // not reached.
    if (!(m_mass >= kMinMass)) {
        reportOnce("m_mass >= 0.00001f", "Mass 0 when calculating drag.");
        return;
    }
    const float k = -3.1415927f * kDragScale * kDragScale * (m_drag / m_mass);
    addAcceleration(limitedDrag(k * (m_velocity - currentAirVelocity()), m_velocity));
}

void PhysicsNode::applyBoxDrag()
{
    math::Vec3 min;
    math::Vec3 max;
    if (!collisionBox(min, max))
        return;
    if (!(m_mass >= kMinMass)) {
        reportOnce("m_mass >= 0.00001f", "Mass 0 when calculating drag.");
        return;
    }
    const math::Vec3 size = max - min;
    // The submerged share of the height, at most 1; a nearly flat box counts as dry, which avoids
    // the division. The factor w grows from 1 when dry through 13 at half depth to 25 when fully
    // under water.
    float m = std::fabs(size.y) <= kHeightTolerance ? 0.0f : m_waterDepth / size.y;
    m = std::min(m, 1.0f);
    const float w = 1.0f - m + kMeshWaterDragFactor * m;
    const math::Vec3& mod = m_dragModifier;
    const float ax = size.y * size.z * kDragAreaFactor * mod.x;
    const float ay = size.x * size.z * kDragAreaFactor * mod.y;
    const float az = size.x * size.y * kDragAreaFactor * mod.z;
    const math::Mat4& rotation = getMatrix();
    const math::Vec3 e0 = rotation.getRow(0);
    const math::Vec3 e1 = rotation.getRow(1);
    const math::Vec3 e2 = rotation.getRow(2);
    const float perMass = m_drag / m_mass;

    // Linear drag, acting at the box centre in x and z.
    const math::Vec3 u = w * m_velocity - currentAirVelocity();
    const float k = perMass * u.length();
    math::Vec3 s = (project(u, e0) * (k * ax) + project(u, e1) * (k * ay) + project(u, e2) * (k * az)) *
                   kDragStep;
    // Limits the drag against the velocity before it becomes an acceleration, so strong drag on a
    // light body does not throw it backwards.
    limitByVelocity(s, m_velocity);
    math::Vec3 offset;
    rotation.rotateVector(math::Vec3((min.x + max.x) * 0.5f, 0.0f, (min.z + max.z) * 0.5f), offset);
    addForceAtOffset(offset, -30.0f * s);

    // Angular drag: about each body axis the areas of the other two act.
    const math::Vec3& omega = m_angularVelocity;
    const float ka = perMass * omega.length() * w;
    math::Vec3 sa = (project(omega, e0) * ((ay + az) * ka) + project(omega, e1) * ((ax + az) * ka) +
                     project(omega, e2) * ((ax + ay) * ka)) *
                    kDragStep;
    limitByVelocity(sa, omega);
    addAngularAcceleration(-30.0f * sa);
}

bool PhysicsNode::integrateAngular(float dt)
{
    limitLength(m_angularAcceleration, kAccelerationLimit);
    limitLength(m_contactAngularAcceleration, kAccelerationLimit);
    const math::Mat4& m = getMatrix();
    const math::Vec3 axes[3] = {m.getRow(0), m.getRow(1), m.getRow(2)};
    const math::Vec3& inverse = getInverseInertia();
    // The world vectors are split along the body axes and each part is scaled by its own factor.
    // For a unit box with modifier 1 the factor is 1.5 / 1.5 = 1.
    const float f[3] = {inverse.x / (kInertiaFactor * divisorOrOne(m_inertiaModifier.x)),
                        inverse.y / (kInertiaFactor * divisorOrOne(m_inertiaModifier.y)),
                        inverse.z / (kInertiaFactor * divisorOrOne(m_inertiaModifier.z))};
    auto scaled = [&](const math::Vec3& v) {
        return project(v, axes[0]) * f[0] + project(v, axes[1]) * f[1] + project(v, axes[2]) * f[2];
    };
    // The impulse is a change of velocity and so is not multiplied by dt. It is left in place
    // here; integrateMeshLinear clears it.
    math::Vec3 omega = flushed(m_angularVelocity + scaled(m_angularImpulse));
    const math::Vec3 old = omega;
    omega = flushed(omega + scaled(m_angularAcceleration + m_contactAngularAcceleration) * dt);
    float damping = kAngularDamping;
    if (m_waterDepth > kWaterThreshold &&
        (templateIs(m_object, kClassIdSimpleObjectTemplate) ||
         (templateIs(m_object, kClassIdParticleTemplate) && m_floaterMod > kFloaterThreshold)))
        damping = kFloatingAngularDamping;
    omega = damping * omega;
    // The body turns by the mean of the speeds before and after acceleration, which follows a
    // changing speed better than either end value.
    const math::Vec3 step = flushed((old + omega) * 0.5f);
    if (!isFinite(omega) || !isFinite(step)) {
        stopNode("A physics step gave a value that is not a finite number; the physics node was stopped.");
        return false;
    }
    const float speedSquared = step.lengthSquared();
    // Speeds below about 0.001 are not turned at all, which also keeps the division by length away
    // from zero.
    if (m_object && speedSquared > kMinStepAngularSpeedSquared) {
        const float length = std::sqrt(speedSquared);
        math::Mat4 matrix = m_object->getAbsoluteTransformation();
        const math::Vec3 c = m_centerOfMassOffset ? *m_centerOfMassOffset : math::Vec3();
        math::Vec3 lever;
        matrix.rotateVector(c, lever);
        // Turns about the centre of mass: the old lever leads to it and the new lever leads back.
        // With offset (0, -1, 0) and half a turn about z, the position moves by (0, -2, 0) while
        // the centre of mass stays where it was.
        math::Vec3 translation = matrix.getTranslation() + lever;
        matrix.makeRotation(step * (1.0f / length), kRadiansToDegrees * length * dt);
        matrix.rotateVector(c, lever);
        translation -= lever;
        matrix.setTranslation(translation);
        if (!isFiniteMatrix(matrix)) {
            stopNode("A physics step gave a rotation that is not a finite number; the physics node was stopped.");
            return false;
        }
        m_object->setAbsoluteTransformation(matrix);
    }
    m_angularVelocity = omega;
    m_stepAngularVelocity = step;
    m_lastAngularAcceleration = m_angularAcceleration;
    m_angularAcceleration = math::Vec3();
    m_contactAngularAcceleration = math::Vec3();
    m_contactCount = 0;
    return true;
}

bool PhysicsNode::integrateMeshLinear(float dt)
{
    limitLength(m_acceleration, kAccelerationLimit);
    limitLength(m_contactAcceleration, kAccelerationLimit);
    math::Vec3 impulse = m_impulse;
    // Only half of the vertical impulse is used: an upward 4 adds 2 to the velocity.
    impulse.y *= kVerticalImpulseFactor;
    math::Vec3 velocity = speedLimited(m_velocity + impulse);
    const math::Vec3 old = velocity;
    velocity = speedLimited(velocity + (m_contactAcceleration + m_acceleration) * dt);
    velocity = flushed(kLinearDamping * velocity);
    // From rest, with acceleration 10 and dt 0.1, the velocity becomes 1 and after damping 0.99;
    // the body moves at the mean, 0.495.
    math::Vec3 step = (old + velocity) * 0.5f;
    // The reference velocity goes into this step's movement only, not into m_velocity, so it does
    // not build up from step to step.
    if (isOnTitan())
        step += getReferenceVelocity();
    flushSmall(step);
    const math::Vec3 position = getPosition() + dt * step;
    if (!isFinite(velocity) || !isFinite(step) || !isFinite(position)) {
        stopNode("A physics step gave a value that is not a finite number; the physics node was stopped.");
        return false;
    }
    m_velocity = velocity;
    m_stepVelocity = step;
    if (m_object)
        m_object->setAbsolutePosition(position);
    if (m_referenceVelocityLifetime > 0)
        --m_referenceVelocityLifetime;
    if (m_referenceObjectLifetime > 0)
        --m_referenceObjectLifetime;
    m_lastAcceleration = m_acceleration;
    m_acceleration = math::Vec3();
    m_contactAcceleration = math::Vec3();
    m_impulse = math::Vec3();
    m_angularImpulse = math::Vec3();
    return true;
}

void PhysicsNode::update(float dt)
{
    if (!m_active)
        return;
    world::IWorldTitans* titans = world::getWorldTitans();
    if (titans && m_object && titans->isTitan(m_object))
        return;
    IPhysicsNode* reference = getReferenceNode();
    const bool isRoot = reference == this;
    // A negative sleep counter turns detection off, as does a soldier template.
    if (m_sleepCounter >= 0 && isRoot && !templateIs(m_object, world::kClassIdSoldierTemplate))
        detectSleep(dt);
    if (isSleeping() || !isRoot) {
        if (reference && !isRoot)
            setSleepCounter(reference->getSleepCounter());
        // Throws away forces and impulses collected while asleep, so they do not all act at once
        // when the body wakes.
        if (isSleeping())
            reset(false);
        wakeForHeavierContact();
        return;
    }
    if (templateIs(m_object, world::kClassIdPlayerControlTemplate))
        world::ObjectUtils::findObjectBelow(m_object);
    // Drag comes before the integration because it works by adding to the accelerations used
    // there.
    if (m_drag > 0.0f) {
        if (m_object && (m_object->getFlags() & kPointDragFlag))
            applyPointDrag();
        else
            applyBoxDrag();
    }
    // Cleared first so that a step which stops the node does not leave the values of an earlier
    // step behind.
    m_lastAngularAcceleration = math::Vec3();
    m_lastAcceleration = math::Vec3();
    if (!integrateAngular(dt) || !integrateMeshLinear(dt))
        return;
    // A small body that rests on something and is sinking gets a tenth of its gravity. The support
    // flag is cleared right after this use, so it must be set again before each step.
    const float g = isSmallObject() && m_isSupported && m_velocity.y < 0.0f ? kSmallObjectGravityFactor : 1.0f;
    m_isSupported = false;
    // The integration has just emptied the acceleration, so gravity added here acts in the next
    // step, together with the forces that arrive until then.
    m_acceleration.y += currentGravity() * m_gravityModifier * g;
    m_stepDone = true;
}

} // namespace physics
