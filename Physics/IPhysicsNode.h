#pragma once
// The motion side of a world object: its velocities, the accelerations and
// impulses gathered during a simulation step, mass and drag settings, sleep
// state and (for some kinds) a history of past transforms. An object keeps
// its node as extension 50210; the node reads and writes the object's
// transform but does not own it. Mobile nodes are registered with the
// physics node manager, which integrates them once per step.
//
// Accumulators hold accelerations, not forces: callers that apply a force
// divide by the mass themselves. Vector setters flush components below
// 0.000001 to zero. Getters of quantities a node kind lacks answer a shared
// zero vector.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <list>

namespace math {
struct Mat4;
}

namespace world {
class IObject;
}

namespace physics {

constexpr int kIdPhysicsNode = 50210;

class IPhysicsNode;
class PhysicsNodeManager;

// The node manager's list: newest first. A removed node's entry may stay
// behind as null while the manager walks the list.
using PhysicsNodeList = std::list<IPhysicsNode*>;

class IPhysicsNode : public core::IRefCounted {
public:
    virtual void setIsActive(bool active) = 0;
    virtual bool isActive() = 0;
    virtual void setIsWreck(bool wreck) = 0;
    virtual bool isWreck() = 0;
    virtual void attach(world::IObject* object) = 0;
    virtual world::IObject* getObject() = 0;
    virtual IPhysicsNode* getParentNode() = 0;
    virtual float getBoundingRadius() = 0;
    virtual const math::Mat4& getMatrix() = 0;
    virtual void setMatrix(const math::Mat4& matrix) = 0;
    virtual const math::Mat4& getLocalMatrix() = 0;
    virtual math::Vec3 getPosition() = 0;
    virtual void setPosition(const math::Vec3& position) = 0;
    virtual const math::Mat4& getCollisionMatrix() = 0;
    virtual void setCollisionMatrix(const math::Mat4& matrix) = 0;
    virtual void setSleepReferencePosition(const math::Vec3& position) = 0;
    virtual math::Vec3 getLocalPosition() = 0;
    virtual const math::Vec3& getVelocity() = 0;
    virtual void setVelocity(const math::Vec3& velocity) = 0;
    virtual void addVelocity(const math::Vec3& velocity) = 0;
    virtual const math::Vec3& getAbsoluteVelocity() = 0;
    virtual const math::Vec3& getAngularVelocity() = 0;
    virtual void setAngularVelocity(const math::Vec3& velocity) = 0;
    virtual void addAngularVelocity(const math::Vec3& velocity) = 0;
    virtual const math::Vec3& getAcceleration() = 0;
    virtual void setAcceleration(const math::Vec3& acceleration) = 0;
    virtual void addAcceleration(const math::Vec3& acceleration) = 0;
    virtual const math::Vec3& getAngularAcceleration() = 0;
    virtual void setAngularAcceleration(const math::Vec3& acceleration) = 0;
    virtual const math::Vec3& getContactAcceleration() = 0;
    virtual void setContactAcceleration(const math::Vec3& acceleration) = 0;
    virtual const math::Vec3& getContactAngularAcceleration() = 0;
    virtual void setContactAngularAcceleration(const math::Vec3& acceleration) = 0;
    virtual void applyImpulseAtPosition(const math::Vec3& worldPoint, const math::Vec3& deltaVelocity) = 0;
    virtual void applyImpulseAtOffset(const math::Vec3& offset, const math::Vec3& deltaVelocity) = 0;
    virtual void addForceAtPosition(const math::Vec3& worldPoint, const math::Vec3& acceleration) = 0;
    virtual void addForceAtOffset(const math::Vec3& offset, const math::Vec3& acceleration) = 0;
    // Averages over the contacts of one step.
    virtual void addContactForce(const math::Vec3& worldPoint, const math::Vec3& acceleration) = 0;
    virtual math::Vec3 getVelocityAtPoint(const math::Vec3& worldPoint) = 0;
    virtual math::Vec3 getAccelerationAtPoint(const math::Vec3& worldPoint) = 0;
    virtual const math::Vec3& getStepVelocity() = 0;
    virtual void setStepVelocity(const math::Vec3& velocity) = 0;
    virtual const math::Vec3& getStepAngularVelocity() = 0;
    virtual void setStepAngularVelocity(const math::Vec3& velocity) = 0;
    virtual const math::Vec3& getImpulse() = 0;
    virtual void setImpulse(const math::Vec3& impulse) = 0;
    virtual const math::Vec3& getAngularImpulse() = 0;
    virtual void setAngularImpulse(const math::Vec3& impulse) = 0;
    virtual void addImpulse(const math::Vec3& offset, const math::Vec3& deltaVelocity) = 0;
    virtual const math::Vec3& getReferenceVelocity() = 0;
    virtual void setReferenceVelocity(const math::Vec3& velocity) = 0;
    virtual bool isOnTitan() = 0;
    virtual world::IObject* getReferenceObject() = 0;
    virtual void setReferenceObject(world::IObject* object) = 0;
    virtual world::IObject* getGroundObject() = 0;
    virtual void setGroundObject(world::IObject* object) = 0;
    // The integration step.
    virtual void update(float dt) = 0;
    virtual void setDrag(float drag) = 0;
    virtual float getDrag() = 0;
    virtual void setDragOffset(const math::Vec3& offset) = 0;
    virtual const math::Vec3& getDragOffset() = 0;
    virtual void setDragModifier(const math::Vec3& modifier) = 0;
    virtual const math::Vec3& getDragModifier() = 0;
    // Stored as given; every division by it is guarded where it happens.
    virtual void setMass(float mass) = 0;
    virtual float getMass() = 0;
    virtual void setCenterOfMassOffset(const math::Vec3& offset) = 0;
    virtual const math::Vec3* getCenterOfMassOffset() = 0;
    virtual void setCenterOfCollisionOffset(const math::Vec3& offset) = 0;
    virtual const math::Vec3& getCenterOfCollisionOffset() = 0;
    virtual void setInertiaModifier(const math::Vec3& modifier) = 0;
    virtual const math::Vec3& getInertiaModifier() = 0;
    virtual void setGravityModifier(float modifier) = 0;
    virtual float getGravityModifier() = 0;
    // The object's physics switched off; the manager's global walk skips it.
    virtual void setIsDisabled(bool disabled) = 0;
    virtual bool isDisabled() = 0;
    virtual void setWaterDepth(float depth) = 0;
    virtual float getWaterDepth() = 0;
    virtual void reset(bool full) = 0;
    virtual bool isSleeping() = 0;
    virtual void sleep() = 0;
    virtual void setSleepCounter(int counter) = 0;
    virtual int getSleepCounter() = 0;
    virtual void decrementSleepCounter() = 0;
    virtual void wakeUp() = 0;
    // True: the node belongs in the node manager's list.
    virtual bool isMobile() = 0;
    virtual bool isPointNode() = 0;
    virtual void createHistory() = 0;
    virtual bool hasHistory() = 0;
    virtual void recordHistory() = 0;
    // The object's transform age seconds ago.
    virtual const math::Mat4& getHistoricMatrix(float age, int* pose) = 0;
    // The node that moves this object.
    virtual IPhysicsNode* getReferenceNode() = 0;
    virtual void setHandleCollisionSpeed(float speed) = 0;
    virtual float getHandleCollisionSpeed() = 0;
    virtual const math::Vec3& getInverseInertia() = 0;
    virtual void setFloaterMod(float modifier) = 0;
    virtual float getFloaterMod() = 0;
    virtual void setTreeCollisionRadius(float radius) = 0;
    virtual float getTreeCollisionRadius() = 0;
    virtual void updateAbsoluteVelocity() = 0;
    virtual void setOtherCollisionLod(int lod) = 0;
    virtual int getOtherCollisionLod() = 0;
    virtual bool isSmallObject() = 0;
    virtual void setIsSupported(bool supported) = 0;
    virtual bool isSupported() = 0;
    virtual void setStepDone(bool done) = 0;
    virtual bool isStepDone() = 0;
    virtual void setSleepCounterMax(int counter) = 0;
    virtual void setIsMajorActor(bool majorActor) = 0;
    virtual bool isMajorActor() = 0;
    virtual const math::Vec3& getLastAcceleration() = 0;
    virtual const math::Vec3& getLastAngularAcceleration() = 0;
    virtual void invalidateInertia() = 0;
    // Mesh nodes only; the other kinds ignore it.
    virtual void addAngularAcceleration(const math::Vec3& acceleration) = 0;

    // Registration with the node manager (kept by the manager).
    bool isInNodeList() const { return m_nodeListOwner != nullptr; }

protected:
    IPhysicsNode() = default;
    // A node still registered reports it and is unlinked.
    ~IPhysicsNode() override;

private:
    friend class PhysicsNodeManager;

    // The node's entry in its manager's list; meaningful while the owner is
    // set.
    PhysicsNodeList::iterator m_physicsNodeInList{};
    PhysicsNodeManager* m_nodeListOwner = nullptr;
};

// The node an object keeps as extension 50210, or null.
IPhysicsNode* getPhysicsNode(world::IObject* object);

} // namespace physics
