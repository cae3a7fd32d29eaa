#pragma once
// The node of mobile objects of physics type RotationalPoint: a point node
// that also turns. Its angular velocity is integrated into the object's
// orientation; there is no inertia tensor, angular accelerations are scaled
// by the mass alone.

#include "Physics/PointPhysicsNode.h"

namespace physics {

class RotationalPointPhysicsNode : public PointPhysicsNode {
public:
    static constexpr float kMaxAngularSpeed = 1500.0f;
    static constexpr float kAngularAccelerationLimit = 1000.0f;
    static constexpr float kAngularChangeLimit = 1000.0f;
    static constexpr float kAngularScale = 0.0066666673f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    static constexpr float kMinStepAngularSpeedSquared = 1.0000001e-6f;

    // Ends awake (sleep counter at its maximum).
    RotationalPointPhysicsNode();

    const math::Vec3& getAngularVelocity() override;
    void setAngularVelocity(const math::Vec3& velocity) override;
    void addAngularVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getAngularAcceleration() override;
    void setAngularAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getContactAcceleration() override;
    void setContactAcceleration(const math::Vec3& acceleration) override;
    const math::Vec3& getContactAngularAcceleration() override;
    void setContactAngularAcceleration(const math::Vec3& acceleration) override;
    void setCenterOfCollisionOffset(const math::Vec3& offset) override;
    const math::Vec3& getCenterOfCollisionOffset() override;
    const math::Vec3& getLastAngularAcceleration() override;
    void reset(bool full) override;
    void update(float dt) override;

protected:
    ~RotationalPointPhysicsNode() override;

private:
    // Flushed; false when not finite (the node is then stopped).
    bool storeFlushed(math::Vec3& field, const math::Vec3& value);
    bool integrateAngular(float dt);

    math::Vec3 m_angularVelocity;
    math::Vec3 m_stepAngularVelocity;
    math::Vec3 m_angularAcceleration;
    math::Vec3 m_contactAcceleration;
    math::Vec3 m_contactAngularAcceleration;
    math::Vec3 m_centerOfCollisionOffset;
    math::Vec3 m_lastAngularAcceleration;
};

} // namespace physics
