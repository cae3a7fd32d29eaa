/*
 * Gives an object a physics node that physics cannot push: forces, impulses, velocities and most
 * settings are dropped, and the motion queries answer zero. Placement is different, as matrix and
 * position calls read and write the attached object directly, so it can still be moved from
 * outside. With no object attached, those reads fall back to identity or zero and the writes do
 * nothing. The node itself stores only its reference count, the object pointer, the active flag,
 * two collision settings and a mark that a bad position was reported. Its lifetime ends when the
 * reference count reaches zero.
 */
#include "Physics/StaticPhysicsNode.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace physics {

namespace {

// Lives at file scope because getInertiaModifier hands out a reference to it.
const math::Vec3 kOne(1.0f, 1.0f, 1.0f);

} // namespace

StaticPhysicsNode::StaticPhysicsNode() = default;
StaticPhysicsNode::~StaticPhysicsNode() = default;

int StaticPhysicsNode::addRef()
{
    return ++m_refCount;
}

int StaticPhysicsNode::getRefCount()
{
    return m_refCount;
}

int StaticPhysicsNode::release()
{
    // The count is copied first, since m_refCount no longer exists once the node has deleted
    // itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Both ids yield the IPhysicsNode pointer, so the caller must cast the result back to exactly that
// type. No reference is added here; other ids give null.
void* StaticPhysicsNode::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdPhysicsNode)
        return static_cast<IPhysicsNode*>(this);
    return nullptr;
}

void StaticPhysicsNode::setIsActive(bool active)
{
    m_active = active;
}

bool StaticPhysicsNode::isActive()
{
    return m_active;
}

void StaticPhysicsNode::setIsWreck(bool) {}
bool StaticPhysicsNode::isWreck()
{
    return false;
}

// Only the pointer is stored, with no reference taken here, so the object must outlive its use by
// this node or be replaced by another attach, null included.
void StaticPhysicsNode::attach(world::IObject* object)
{
    m_object = object;
}

world::IObject* StaticPhysicsNode::getObject()
{
    return m_object;
}

// Looks one level up only, unlike getReferenceNode, which goes to the root.
IPhysicsNode* StaticPhysicsNode::getParentNode()
{
    return m_object ? getPhysicsNode(m_object->getParent()) : nullptr;
}

float StaticPhysicsNode::getBoundingRadius()
{
    return m_object ? m_object->getBoundingRadius() : 0.0f;
}

const math::Mat4& StaticPhysicsNode::getMatrix()
{
    return m_object ? m_object->getAbsoluteTransformation() : math::Mat4::identity();
}

void StaticPhysicsNode::setMatrix(const math::Mat4& matrix)
{
    if (m_object)
        m_object->setAbsoluteTransformation(matrix);
}

const math::Mat4& StaticPhysicsNode::getLocalMatrix()
{
    return m_object ? m_object->getTransformation() : math::Mat4::identity();
}

math::Vec3 StaticPhysicsNode::getPosition()
{
    return m_object ? m_object->getAbsolutePosition() : math::Vec3();
}

// One bad component refuses the whole position: (1, NaN, 3) changes neither x nor z.
void StaticPhysicsNode::setPosition(const math::Vec3& position)
{
    if (!m_object)
        return;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        // The object keeps its last finite place; one report per node.
        if (!m_positionRefusalReported) {
            m_positionRefusalReported = true;
            world::IObjectTemplate* t = m_object->getTemplate();
            QV_DEBUG_MESSAGE(core::DLLog, "isFinite(position)")
                << "A position that is not a finite number was refused; the object keeps its last place (object "
                   "template: "
                << (t ? t->getName() : std::string("none")) << ")";
        }
        return;
    }
    m_object->setAbsolutePosition(position);
}

// Collision uses the object's own placement. The setter below drops its matrix, so the two cannot
// drift apart.
const math::Mat4& StaticPhysicsNode::getCollisionMatrix()
{
    return getMatrix();
}

void StaticPhysicsNode::setCollisionMatrix(const math::Mat4&) {}
void StaticPhysicsNode::setSleepReferencePosition(const math::Vec3&) {}

// Relative to the parent, where getPosition answers in world space.
math::Vec3 StaticPhysicsNode::getLocalPosition()
{
    return m_object ? m_object->getPosition() : math::Vec3();
}

// The getters that return a reference point to the shared zero vector, so the result stays valid
// after the call.
const math::Vec3& StaticPhysicsNode::getVelocity()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setVelocity(const math::Vec3&) {}
void StaticPhysicsNode::addVelocity(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getAbsoluteVelocity()
{
    return math::Vec3::zero();
}

const math::Vec3& StaticPhysicsNode::getAngularVelocity()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setAngularVelocity(const math::Vec3&) {}
void StaticPhysicsNode::addAngularVelocity(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getAcceleration()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setAcceleration(const math::Vec3&) {}
void StaticPhysicsNode::addAcceleration(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getAngularAcceleration()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setAngularAcceleration(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getContactAcceleration()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setContactAcceleration(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getContactAngularAcceleration()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setContactAngularAcceleration(const math::Vec3&) {}
// Impulses, forces and contact forces all end here; nothing is accumulated for a later step or
// passed to a parent node.
void StaticPhysicsNode::applyImpulseAtPosition(const math::Vec3&, const math::Vec3&) {}
void StaticPhysicsNode::applyImpulseAtOffset(const math::Vec3&, const math::Vec3&) {}
void StaticPhysicsNode::addForceAtPosition(const math::Vec3&, const math::Vec3&) {}
void StaticPhysicsNode::addForceAtOffset(const math::Vec3&, const math::Vec3&) {}
void StaticPhysicsNode::addContactForce(const math::Vec3&, const math::Vec3&) {}

// With neither linear nor angular velocity, every point of the body is at rest, so the point is
// ignored.
math::Vec3 StaticPhysicsNode::getVelocityAtPoint(const math::Vec3&)
{
    return math::Vec3();
}

math::Vec3 StaticPhysicsNode::getAccelerationAtPoint(const math::Vec3&)
{
    return math::Vec3();
}

const math::Vec3& StaticPhysicsNode::getStepVelocity()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setStepVelocity(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getStepAngularVelocity()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setStepAngularVelocity(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getImpulse()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setImpulse(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getAngularImpulse()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setAngularImpulse(const math::Vec3&) {}
void StaticPhysicsNode::addImpulse(const math::Vec3&, const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getReferenceVelocity()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setReferenceVelocity(const math::Vec3&) {}

bool StaticPhysicsNode::isOnTitan()
{
    return false;
}

// Stays null even after setReferenceObject, so callers must test the result; the ground object
// behaves the same way.
world::IObject* StaticPhysicsNode::getReferenceObject()
{
    return nullptr;
}

void StaticPhysicsNode::setReferenceObject(world::IObject*) {}

world::IObject* StaticPhysicsNode::getGroundObject()
{
    return nullptr;
}

void StaticPhysicsNode::setGroundObject(world::IObject*) {}
void StaticPhysicsNode::update(float) {}
void StaticPhysicsNode::setDrag(float) {}

float StaticPhysicsNode::getDrag()
{
    return 0.0f;
}

void StaticPhysicsNode::setDragOffset(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getDragOffset()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setDragModifier(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getDragModifier()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setMass(float) {}

// Stands for an immovable body: a force of 100 divided by it gives about 2.9e-37. Adding two such
// masses overflows to infinity, so formulas that sum masses need care.
float StaticPhysicsNode::getMass()
{
    return FLT_MAX;
}

void StaticPhysicsNode::setCenterOfMassOffset(const math::Vec3&) {}

// Returns a pointer, but never a null one; the offset is simply zero.
const math::Vec3* StaticPhysicsNode::getCenterOfMassOffset()
{
    return &math::Vec3::zero();
}

void StaticPhysicsNode::setCenterOfCollisionOffset(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getCenterOfCollisionOffset()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setInertiaModifier(const math::Vec3&) {}

const math::Vec3& StaticPhysicsNode::getInertiaModifier()
{
    return kOne;
}

void StaticPhysicsNode::setGravityModifier(float) {}

// Neutral factor, not a sign that gravity acts: accelerations given to this node are dropped.
float StaticPhysicsNode::getGravityModifier()
{
    return 1.0f;
}

void StaticPhysicsNode::setIsDisabled(bool) {}

bool StaticPhysicsNode::isDisabled()
{
    return false;
}

void StaticPhysicsNode::setWaterDepth(float) {}

float StaticPhysicsNode::getWaterDepth()
{
    return 0.0f;
}

void StaticPhysicsNode::reset(bool) {}

// Permanently asleep; wakeUp and setSleepCounter change nothing.
bool StaticPhysicsNode::isSleeping()
{
    return true;
}

void StaticPhysicsNode::sleep() {}
void StaticPhysicsNode::setSleepCounter(int) {}

int StaticPhysicsNode::getSleepCounter()
{
    // Below any running count. A spring wheel that takes its counter from this node computes
    // max(-1 - 1, 0) = 0 and rests too.
    return -1;
}

void StaticPhysicsNode::decrementSleepCounter() {}
void StaticPhysicsNode::wakeUp() {}

bool StaticPhysicsNode::isMobile()
{
    return false;
}

bool StaticPhysicsNode::isPointNode()
{
    return false;
}

void StaticPhysicsNode::createHistory() {}

bool StaticPhysicsNode::hasHistory()
{
    return false;
}

void StaticPhysicsNode::recordHistory() {}

// No history is kept, so any time asked for gets the current matrix. The int pointer is not
// written, so a caller that reads its variable afterwards must have set it before.
const math::Mat4& StaticPhysicsNode::getHistoricMatrix(float, int*)
{
    return getMatrix();
}

// The node of the topmost object, which may be a different node from this one when the object is a
// child.
IPhysicsNode* StaticPhysicsNode::getReferenceNode()
{
    return getPhysicsNode(world::getRoot(m_object));
}

// One of the few settings that is really kept, along with the tree collision radius and the active
// flag.
void StaticPhysicsNode::setHandleCollisionSpeed(float speed)
{
    m_handleCollisionSpeed = speed;
}

float StaticPhysicsNode::getHandleCollisionSpeed()
{
    return m_handleCollisionSpeed;
}

// Zero acts as infinite inertia: a torque scaled by it yields no angular acceleration, matching
// the huge mass.
const math::Vec3& StaticPhysicsNode::getInverseInertia()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::setFloaterMod(float) {}

float StaticPhysicsNode::getFloaterMod()
{
    return 0.0f;
}

void StaticPhysicsNode::setTreeCollisionRadius(float radius)
{
    m_treeCollisionRadius = radius;
}

float StaticPhysicsNode::getTreeCollisionRadius()
{
    return m_treeCollisionRadius;
}

void StaticPhysicsNode::updateAbsoluteVelocity() {}
void StaticPhysicsNode::setOtherCollisionLod(int) {}

// Fixed at 1, whatever setOtherCollisionLod was given.
int StaticPhysicsNode::getOtherCollisionLod()
{
    return 1;
}

bool StaticPhysicsNode::isSmallObject()
{
    return false;
}

void StaticPhysicsNode::setIsSupported(bool) {}

bool StaticPhysicsNode::isSupported()
{
    return false;
}

void StaticPhysicsNode::setStepDone(bool) {}

// Remains false even after setStepDone(true), so it cannot serve to tell whether this node was
// already handled in a step.
bool StaticPhysicsNode::isStepDone()
{
    return false;
}

void StaticPhysicsNode::setSleepCounterMax(int) {}
void StaticPhysicsNode::setIsMajorActor(bool) {}

// Remains true even after setIsMajorActor(false).
bool StaticPhysicsNode::isMajorActor()
{
    return true;
}

const math::Vec3& StaticPhysicsNode::getLastAcceleration()
{
    return math::Vec3::zero();
}

const math::Vec3& StaticPhysicsNode::getLastAngularAcceleration()
{
    return math::Vec3::zero();
}

void StaticPhysicsNode::invalidateInertia() {}
void StaticPhysicsNode::addAngularAcceleration(const math::Vec3&) {}

} // namespace physics
