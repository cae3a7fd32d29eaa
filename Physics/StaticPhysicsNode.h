/*
 * Gives objects that stay put a complete physics node, so that callers can handle both sides of a
 * contact through one interface. The fields at the end are all the state the class has. A motion
 * setter therefore has nowhere to keep its argument, and the matching getter goes on giving its
 * fixed answer. A subclass that moves brings its own state and has to override each setter
 * together with its getter, or the fixed answer shows through.
 */
#pragma once
// The node of objects that collide but never move by physics, and the base
// of every node class: the list position, reference count, active flag,
// owning object, handle-collision speed and tree-collision radius. Its
// motion operations do nothing and its getters give fixed answers (mass
// 3.4028235e38, asleep, sleep counter -1, major actor, other-collision LOD 1).

#include "Physics/IPhysicsNode.h"

namespace physics {

// Serves both as a node in its own right and as a base. The state is protected, so subclasses may
// read and write it directly, and a change in the meaning of a field reaches all of them.
class StaticPhysicsNode : public IPhysicsNode {
public:
    StaticPhysicsNode();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    // The result is an untyped pointer, so the caller must cast it to exactly the interface that
    // the id names. A cast from void* makes no pointer adjustment, and a wrong type would go
    // unnoticed by the compiler.
    void* queryInterface(int interfaceId) override;

    void setIsActive(bool active) override;
    bool isActive() override;
    void setIsWreck(bool wreck) override;
    bool isWreck() override;
    void attach(world::IObject* object) override;
    world::IObject* getObject() override;
    IPhysicsNode* getParentNode() override;
    float getBoundingRadius() override;
    // Handed out by reference, whereas getPosition returns a value. A caller that needs the matrix
    // as it is now, after later changes to the node or its object, should take a copy.
    const math::Mat4& getMatrix() override;
    void setMatrix(const math::Mat4& matrix) override;
    const math::Mat4& getLocalMatrix() override;
    math::Vec3 getPosition() override;
    void setPosition(const math::Vec3& position) override;
    const math::Mat4& getCollisionMatrix() override;
    void setCollisionMatrix(const math::Mat4& matrix) override;
    void setSleepReferencePosition(const math::Vec3& position) override;
    math::Vec3 getLocalPosition() override;
    // Returning a reference means the vector must outlive the call. A subclass that computes its
    // velocity has to store the result first and cannot return a temporary; the same holds for the
    // other vector getters that return references.
    const math::Vec3& getVelocity() override;
    void setVelocity(const math::Vec3& velocity) override;
    void addVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getAbsoluteVelocity() override;
    const math::Vec3& getAngularVelocity() override;
    void setAngularVelocity(const math::Vec3& velocity) override;
    void addAngularVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getAcceleration() override;
    void setAcceleration(const math::Vec3& acceleration) override;
    void addAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getAngularAcceleration() override;
    void setAngularAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getContactAcceleration() override;
    void setContactAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getContactAngularAcceleration() override;
    void setContactAngularAcceleration(const math::Vec3& acceleration) override;
    // Does nothing at this level, so a caller can apply an impulse to both partners of a collision
    // without first asking which of them can move.
    void applyImpulseAtPosition(const math::Vec3& worldPoint, const math::Vec3& deltaVelocity) override;
    void applyImpulseAtOffset(const math::Vec3& offset, const math::Vec3& deltaVelocity) override;
    void addForceAtPosition(const math::Vec3& worldPoint, const math::Vec3& acceleration) override;
    void addForceAtOffset(const math::Vec3& offset, const math::Vec3& acceleration) override;
    void addContactForce(const math::Vec3& worldPoint, const math::Vec3& acceleration) override;
    math::Vec3 getVelocityAtPoint(const math::Vec3& worldPoint) override;
    math::Vec3 getAccelerationAtPoint(const math::Vec3& worldPoint) override;
    const math::Vec3& getStepVelocity() override;
    void setStepVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getStepAngularVelocity() override;
    void setStepAngularVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getImpulse() override;
    void setImpulse(const math::Vec3& impulse) override;
    const math::Vec3& getAngularImpulse() override;
    void setAngularImpulse(const math::Vec3& impulse) override;
    void addImpulse(const math::Vec3& offset, const math::Vec3& deltaVelocity) override;
    const math::Vec3& getReferenceVelocity() override;
    void setReferenceVelocity(const math::Vec3& velocity) override;
    bool isOnTitan() override;
    world::IObject* getReferenceObject() override;
    void setReferenceObject(world::IObject* object) override;
    world::IObject* getGroundObject() override;
    void setGroundObject(world::IObject* object) override;
    void update(float dt) override;
    void setDrag(float drag) override;
    float getDrag() override;
    void setDragOffset(const math::Vec3& offset) override;
    const math::Vec3& getDragOffset() override;
    void setDragModifier(const math::Vec3& modifier) override;
    const math::Vec3& getDragModifier() override;
    void setMass(float mass) override;
    // The answer is the largest finite float. Dividing by it gives practically nothing: 1000 /
    // 3.4028235e38 is about 2.9e-36. Adding 80 to it leaves it unchanged, but doubling it
    // overflows to infinity, so formulas that sum or scale two masses need care when both nodes
    // are static.
    float getMass() override;
    void setCenterOfMassOffset(const math::Vec3& offset) override;
    // Returns a pointer where the neighbouring getters return references, so the type allows null
    // and callers should check before dereferencing.
    const math::Vec3* getCenterOfMassOffset() override;
    void setCenterOfCollisionOffset(const math::Vec3& offset) override;
    const math::Vec3& getCenterOfCollisionOffset() override;
    void setInertiaModifier(const math::Vec3& modifier) override;
    const math::Vec3& getInertiaModifier() override;
    void setGravityModifier(float modifier) override;
    float getGravityModifier() override;
    void setIsDisabled(bool disabled) override;
    bool isDisabled() override;
    void setWaterDepth(float depth) override;
    float getWaterDepth() override;
    void reset(bool full) override;
    bool isSleeping() override;
    void sleep() override;
    void setSleepCounter(int counter) override;
    // Stays at -1, because decrementSleepCounter and setSleepCounter have no field to change. Code
    // that waits for the counter to reach 0 will not see that happen on this class.
    int getSleepCounter() override;
    void decrementSleepCounter() override;
    void wakeUp() override;
    bool isMobile() override;
    bool isPointNode() override;
    void createHistory() override;
    bool hasHistory() override;
    void recordHistory() override;
    // Since the result is a reference, a subclass that interpolates a past transform must write it
    // to storage that outlives the call.
    const math::Mat4& getHistoricMatrix(float age, int* pose) override;
    IPhysicsNode* getReferenceNode() override;
    void setHandleCollisionSpeed(float speed) override;
    float getHandleCollisionSpeed() override;
    const math::Vec3& getInverseInertia() override;
    void setFloaterMod(float modifier) override;
    float getFloaterMod() override;
    void setTreeCollisionRadius(float radius) override;
    float getTreeCollisionRadius() override;
    void updateAbsoluteVelocity() override;
    void setOtherCollisionLod(int lod) override;
    int getOtherCollisionLod() override;
    bool isSmallObject() override;
    void setIsSupported(bool supported) override;
    bool isSupported() override;
    void setStepDone(bool done) override;
    bool isStepDone() override;
    void setSleepCounterMax(int counter) override;
    void setIsMajorActor(bool majorActor) override;
    // Answers true even after setIsMajorActor(false), as there is no field for the flag. A
    // subclass that wants the value to stick must override both methods.
    bool isMajorActor() override;
    const math::Vec3& getLastAcceleration() override;
    const math::Vec3& getLastAngularAcceleration() override;
    void invalidateInertia() override;
    void addAngularAcceleration(const math::Vec3& acceleration) override;

protected:
    // Protected, so code outside the hierarchy can neither delete a node nor create one on the
    // stack; nodes live on the heap and end through the reference count.
    ~StaticPhysicsNode() override;

    // Starts at 1 for the creator, who owes one release without having called addRef.
    int m_refCount = 1;
    bool m_active = true;
    // Null until an object is attached. A raw pointer holds no reference by itself, so it does not
    // keep the object alive.
    world::IObject* m_object = nullptr;
    float m_handleCollisionSpeed = 1.0f;
    float m_treeCollisionRadius = 0.0f;
    bool m_positionRefusalReported = false;
};

} // namespace physics
