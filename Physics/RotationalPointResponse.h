#pragma once
// The response of mobile objects of physics type RotationalPoint: a point
// at the object's centre of collision that keeps the earliest contact of
// the step like a point response, and in applyContacts moves the object out
// of the surface and bounces it with the materials' elasticity and
// friction. Projectiles of this kind rest on surfaces and slide along them.

#include "Physics/PointResponse.h"

namespace physics {

class RotationalPointResponse : public PointResponse {
public:
    // The sliding sweep of a projectile stops after this many hits plus one.
    static constexpr int kSweepHitLimit = 3;
    // ... and when what remains of the sweep is below this share of it.
    static constexpr float kSweepRemainder = 0.05f;

    RotationalPointResponse();

    int getClassId() override;
    void handleCollision(world::IObject* self, world::IObject* other, float dt, bool secondary) override;
    void handleTerrain(float dt) override;
    void applyContacts(IPhysicsNode* node) override;

protected:
    ~RotationalPointResponse() override;

private:
    // A projectile at rest on a surface of other: placed on it and held.
    bool restOnSurface(world::IObject* self, world::IObject* other, IPhysicsNode* node);
    // A projectile's sweep along the surfaces it meets; true when it hit.
    bool slide(world::IObject* self, world::IObject* other, IPhysicsNode* node, const math::Vec3& start,
               const math::Vec3& displacement, math::Vec3& point, math::Vec3& normal, float& endDistance,
               int& material, CollisionHit& hit, bool& hasHit);
};

} // namespace physics
