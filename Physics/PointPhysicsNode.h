#pragma once
// The node of mobile objects of physics type Point: a mass point with linear
// velocity only, moved by gravity, drag, accelerations and impulses. Every
// other mobile node class derives from it, so its sleep counter, reference
// velocity and object, and absolute-velocity measurement are shared.
//
// A step that would put a value that is not a finite number into the node's
// velocity or the object's position stops the node instead (its motion state
// is cleared, the object stays where it was) and is reported once.

#include "Physics/StaticPhysicsNode.h"
#include "Scene/Object/ObjectHandle.h"

namespace physics {

class PointPhysicsNode : public StaticPhysicsNode {
public:
    static constexpr float kMaxSpeed = 1500.0f;
    static constexpr int kReferenceLifetime = 40;
    static constexpr float kDragScale = 0.1f;
    static constexpr float kWaterDragFactor = 25.0f;
    static constexpr float kFlushLimit = 0.000001f;
    // Below this mass no division by the mass is made.
    static constexpr float kMinMass = 0.00001f;
    static constexpr int kDefaultSleepCounterMax = 30;

    PointPhysicsNode();

    void setVelocity(const math::Vec3& velocity) override;
    void addVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getVelocity() override;
    const math::Vec3& getAbsoluteVelocity() override;
    const math::Vec3& getAcceleration() override;
    void setAcceleration(const math::Vec3& acceleration) override;
    void addAcceleration(const math::Vec3& acceleration) override;
    void applyImpulseAtPosition(const math::Vec3& worldPoint, const math::Vec3& deltaVelocity) override;
    void applyImpulseAtOffset(const math::Vec3& offset, const math::Vec3& deltaVelocity) override;
    void addForceAtPosition(const math::Vec3& worldPoint, const math::Vec3& acceleration) override;
    void addForceAtOffset(const math::Vec3& offset, const math::Vec3& acceleration) override;
    math::Vec3 getVelocityAtPoint(const math::Vec3& worldPoint) override;
    math::Vec3 getAccelerationAtPoint(const math::Vec3& worldPoint) override;
    const math::Vec3& getStepVelocity() override;
    void setStepVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getImpulse() override;
    void setImpulse(const math::Vec3& impulse) override;
    void addImpulse(const math::Vec3& offset, const math::Vec3& deltaVelocity) override;
    const math::Vec3& getReferenceVelocity() override;
    void setReferenceVelocity(const math::Vec3& velocity) override;
    bool isOnTitan() override;
    world::IObject* getReferenceObject() override;
    void setReferenceObject(world::IObject* object) override;
    void update(float dt) override;
    void setDrag(float drag) override;
    float getDrag() override;
    void setMass(float mass) override;
    float getMass() override;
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
    int getSleepCounter() override;
    void decrementSleepCounter() override;
    void wakeUp() override;
    bool isMobile() override;
    bool isPointNode() override;
    IPhysicsNode* getParentNode() override;
    IPhysicsNode* getReferenceNode() override;
    void setFloaterMod(float modifier) override;
    float getFloaterMod() override;
    void updateAbsoluteVelocity() override;
    void setOtherCollisionLod(int lod) override;
    int getOtherCollisionLod() override;
    void setSleepCounterMax(int counter) override;
    bool isMajorActor() override;
    const math::Vec3& getLastAcceleration() override;

    // A stop or mass problem was reported for this node (cleared by a full
    // reset).
    bool hasReportedFault() const { return m_faultReported; }

protected:
    ~PointPhysicsNode() override;

    // Drag of step 2: an acceleration against the velocity relative to the
    // air. False (and reported once) when the mass is too small to divide by.
    bool applyDrag();
    // The drag acceleration a of the velocity v, limited so that it takes
    // away at most v in one 1/30 s step.
    static math::Vec3 limitedDrag(const math::Vec3& a, const math::Vec3& v);
    // The linear integration; false when the node had to be stopped.
    bool integrateLinear(float dt);
    // Ends a linear step: the object moves by dt x step, the step velocity
    // is kept and the reference lifetimes run down. False (and the node
    // stopped) when the velocity, the step or the new position is not a
    // finite number.
    bool moveByStep(float dt, const math::Vec3& velocity, const math::Vec3& step);
    // Adds the gravity of the next step.
    void addGravity();
    // Clears the motion state and reports once, naming the reason.
    void stopNode(const char* reason);
    void reportOnce(const char* expression, const char* text);

    math::Vec3 m_velocity;
    math::Vec3 m_acceleration;
    math::Vec3 m_impulse;
    math::Vec3 m_stepVelocity;
    float m_drag = 0.0f;
    float m_mass = 1.0f;
    float m_gravityModifier = 1.0f;
    float m_waterDepth = 0.0f;
    bool m_disabled = false;
    int m_sleepCounterMax = kDefaultSleepCounterMax;
    int m_sleepCounter = 0;
    math::Vec3 m_lastPosition;
    math::Vec3 m_absoluteVelocity;
    float m_floaterMod = 0.0f;
    int m_otherCollisionLod = 0;
    math::Vec3 m_referenceVelocity;
    int m_referenceVelocityLifetime = 0;
    world::ObjectHandlePtr m_referenceObject;
    int m_referenceObjectLifetime = 0;
    math::Vec3 m_lastAcceleration;
    bool m_faultReported = false;
};

// Wakes every mobile root object with collision within radius of centre
// whose node is not a major actor, except skipObject; with onlyAbove only
// objects above centre.
void wakeObjectsAround(const math::Vec3& centre, world::IObject* skipObject, float radius, bool onlyAbove);

// All three components are finite numbers.
bool isFinite(const math::Vec3& v);

// Components too small to matter become zero, so decaying values come to rest.
inline void flushSmall(math::Vec3& v)
{
    v.zeroSmallComponents(PointPhysicsNode::kFlushLimit);
}

// The drags work on s, the velocity a drag takes away in one 1/30 s step:
// each component is limited by the velocity component it acts against, so
// a drag slows a body down to rest at most and never turns it round.
void limitByVelocity(math::Vec3& s, const math::Vec3& velocity);
inline constexpr float kDragStep = 0.033333335f;

} // namespace physics
