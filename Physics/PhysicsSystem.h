#pragma once
// The world-wide physics constants: gravity, the velocity of the air and the
// altitude ceiling of flying parts. One object, the named singleton
// "BasicPhysicsSystem", published through g_physicsSystem.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

namespace physics {

constexpr int kIdPhysicsSystem = 50130;
constexpr int kClassIdPhysicsSystem = 50131;

constexpr float kDefaultGravity = -14.73f;
constexpr float kDefaultAltitudeCeiling = 1000.0f;

class PhysicsSystem : public core::IRefCounted {
public:
    PhysicsSystem();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Called at the start of every node update; does nothing.
    virtual void update(float dt);
    virtual void setGravity(float gravity);
    virtual float getGravity();
    virtual void setAirVelocity(const math::Vec3& velocity);
    virtual math::Vec3 getAirVelocity();
    virtual void setAltitudeCeiling(float ceiling);
    virtual float getAltitudeCeiling();

protected:
    ~PhysicsSystem() override;

private:
    int m_refCount = 1;
    float m_gravity = kDefaultGravity;
    math::Vec3 m_airVelocity;
    float m_altitudeCeiling = kDefaultAltitudeCeiling;
};

// Null until the class manager has created the singleton.
extern PhysicsSystem* g_physicsSystem;

// Gravity and air velocity as the nodes read them: the system's values, or
// the defaults while there is no system.
float currentGravity();
math::Vec3 currentAirVelocity();

} // namespace physics
