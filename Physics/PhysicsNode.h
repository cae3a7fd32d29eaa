#pragma once
// The rigid-body node of mobile mesh objects (vehicles, crates, wrecks and
// their parts): a point node that also turns, with a box inertia and a box
// drag taken from the object's collision geometry at level of detail 1,
// forces and impulses at points around a centre-of-mass offset, contact
// averaging, sleep detection from measured movement, a small-object rule
// against jitter and a 16-step transform history for latency compensation.
// The vehicle-part nodes derive from it.
//
// A child part does not integrate itself: it follows the sleep counter of
// its root's node and, while forwarding is on, hands impulses and forces at
// points to its parent's node.
//
// The centre-of-mass offset is followed live: the node keeps the address of
// the vector given to setCenterOfMassOffset (the template's property, which
// outlives its objects' nodes), so pass storage that outlives the node.
//
// Objects without collision geometry at level of detail 1 get no box drag
// and the inertia of a unit box, reported once per node. Masses and inertia
// modifiers are stored as given; a division by one too small to divide by
// is not made. A step that would give a value that is not a finite number
// stops the node as the point node does.

#include "Core/Math/Matrix.h"
#include "Physics/PointPhysicsNode.h"

namespace physics {

constexpr int kClassIdPhysicsNode = 50211;
constexpr const char* kClassPhysicsNode = "vosk.zum.world.PhysicsNode.Basic";

class PhysicsNode : public PointPhysicsNode {
public:
    static constexpr float kMaxAngularSpeed = 1500.0f;
    static constexpr float kAccelerationLimit = 10000.0f;
    static constexpr float kLinearDamping = 0.99f;
    static constexpr float kAngularDamping = 0.99f;
    static constexpr float kFloatingAngularDamping = 0.9f;
    static constexpr float kVerticalImpulseFactor = 0.5f;
    static constexpr float kInertiaFactor = 1.5f;
    static constexpr float kBoxInertiaNumerator = 3.0f;
    static constexpr float kDragAreaFactor = 0.785f;
    static constexpr float kMeshWaterDragFactor = 25.0f;
    static constexpr float kWaterThreshold = 0.05f;
    static constexpr float kHeightTolerance = 0.01f;
    static constexpr float kSmallObjectSize = 0.5f;
    static constexpr float kSmallObjectGravityFactor = 0.1f;
    static constexpr float kSleepSpeed = 0.5f;
    static constexpr float kSleepAngularSpeed = 0.5f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    static constexpr float kMinStepAngularSpeedSquared = 1.0000001e-6f;
    // Objects with this object flag get the point node's drag.
    static constexpr std::uint32_t kPointDragFlag = 0x2000000;

    // Ends awake.
    PhysicsNode();

    void setIsWreck(bool wreck) override;
    bool isWreck() override;
    IPhysicsNode* getParentNode() override;
    IPhysicsNode* getReferenceNode() override;
    bool isPointNode() override;
    const math::Mat4& getCollisionMatrix() override;
    void setCollisionMatrix(const math::Mat4& matrix) override;
    void setSleepReferencePosition(const math::Vec3& position) override;

    const math::Vec3& getVelocity() override;
    const math::Vec3& getAngularVelocity() override;
    void setAngularVelocity(const math::Vec3& velocity) override;
    void addAngularVelocity(const math::Vec3& velocity) override;
    void setAcceleration(const math::Vec3& acceleration) override;
    void addAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getAngularAcceleration() override;
    void setAngularAcceleration(const math::Vec3& acceleration) override;
    void addAngularAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getContactAcceleration() override;
    void setContactAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getContactAngularAcceleration() override;
    void setContactAngularAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getStepAngularVelocity() override;
    void setStepAngularVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getAngularImpulse() override;
    void setAngularImpulse(const math::Vec3& impulse) override;

    void applyImpulseAtPosition(const math::Vec3& worldPoint, const math::Vec3& deltaVelocity) override;
    void applyImpulseAtOffset(const math::Vec3& offset, const math::Vec3& deltaVelocity) override;
    void addForceAtPosition(const math::Vec3& worldPoint, const math::Vec3& acceleration) override;
    void addForceAtOffset(const math::Vec3& offset, const math::Vec3& acceleration) override;
    void addImpulse(const math::Vec3& offset, const math::Vec3& deltaVelocity) override;
    void addContactForce(const math::Vec3& worldPoint, const math::Vec3& acceleration) override;
    math::Vec3 getVelocityAtPoint(const math::Vec3& worldPoint) override;
    math::Vec3 getAccelerationAtPoint(const math::Vec3& worldPoint) override;

    void setDragOffset(const math::Vec3& offset) override;
    const math::Vec3& getDragOffset() override;
    void setDragModifier(const math::Vec3& modifier) override;
    const math::Vec3& getDragModifier() override;
    // Keeps the address of offset (see above).
    void setCenterOfMassOffset(const math::Vec3& offset) override;
    const math::Vec3* getCenterOfMassOffset() override;
    void setCenterOfCollisionOffset(const math::Vec3& offset) override;
    const math::Vec3& getCenterOfCollisionOffset() override;
    void setInertiaModifier(const math::Vec3& modifier) override;
    const math::Vec3& getInertiaModifier() override;
    const math::Vec3& getInverseInertia() override;
    void invalidateInertia() override;
    bool isSmallObject() override;
    void setIsSupported(bool supported) override;
    bool isSupported() override;
    void setStepDone(bool done) override;
    bool isStepDone() override;
    void setIsMajorActor(bool majorActor) override;
    bool isMajorActor() override;
    const math::Vec3& getLastAngularAcceleration() override;

    void sleep() override;
    void reset(bool full) override;
    void update(float dt) override;

    void createHistory() override;
    bool hasHistory() override;
    void recordHistory() override;
    // One matrix shared by all mesh nodes, overwritten by the next call.
    const math::Mat4& getHistoricMatrix(float age, int* pose) override;

    // Off for nodes whose parts move on their own (springs).
    void setForwardToParent(bool forward) { m_forwardToParent = forward; }
    bool getForwardToParent() const { return m_forwardToParent; }
    int getContactCount() const { return m_contactCount; }
    // The missing collision geometry at level of detail 1 was reported.
    bool hasReportedMissingGeometry() const { return m_geometryReported; }

protected:
    ~PhysicsNode() override;

    // The object has a parent object.
    bool hasParentObject() const;
    // Active, forwarding and with a parent node: that node, else null.
    IPhysicsNode* forwardTarget();
    // The object's rotation applied to the negated centre-of-mass offset.
    math::Vec3 centreOfMassLever();
    // The object's collision box at level of detail 1; false without one.
    bool collisionBox(math::Vec3& min, math::Vec3& max);
    // Sleep detection of a root node; see update.
    void detectSleep(float dt);
    void applyBoxDrag();
    // A sleeping body whose last heavier partner is gone or moving wakes.
    void wakeForHeavierContact();
    void applyPointDrag();
    // The integrations; false when the node had to be stopped.
    bool integrateAngular(float dt);
    bool integrateMeshLinear(float dt);
    // Flushed and stored; false (node stopped) when not finite.
    bool store(math::Vec3& field, const math::Vec3& value);

    bool m_isWreck = false;
    math::Vec3 m_angularVelocity;
    math::Vec3 m_angularAcceleration;
    math::Vec3 m_angularImpulse;
    math::Vec3 m_stepAngularVelocity;
    math::Vec3 m_contactAcceleration;
    math::Vec3 m_contactAngularAcceleration;
    math::Vec3 m_dragOffset;
    math::Vec3 m_dragModifier;
    int m_contactCount = 0;
    const math::Vec3* m_centerOfMassOffset = nullptr;
    math::Vec3 m_centerOfCollisionOffset;
    math::Vec3 m_inertiaModifier;
    bool m_forwardToParent = true;
    math::Vec3* m_historyPositions = nullptr;
    math::Quat* m_historyRotations = nullptr;
    int m_historyIndex = 0;
    bool m_sleepDetectionStarted = false;
    math::Vec3 m_sleepReferencePosition;
    math::Vec3 m_angularSum;
    math::Vec3 m_angularRing[5];
    int m_angularRingIndex = 0;
    math::Vec3 m_movementSum;
    math::Vec3 m_movementRing[3];
    int m_movementRingIndex = 0;
    math::Mat4 m_collisionMatrix;
    bool m_useObjectMatrix = true;
    bool m_inverseInertiaValid = false;
    math::Vec3 m_inverseInertia;
    int m_smallObject = -1;
    bool m_isSupported = false;
    bool m_stepDone = true;
    bool m_isMajorActor = false;
    math::Vec3 m_lastAngularAcceleration;
    bool m_geometryReported = false;
};

} // namespace physics
