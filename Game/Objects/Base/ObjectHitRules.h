#pragma once
// What a simple object tells the game rules when something strikes it: a
// contact on an armored object (its own armor or an ancestor's), and a
// contact on a projectile that carries no armor. The server's game logic
// registers the rules while it exists; while none is registered a contact
// reaches nobody.

#include "Core/Math/Vector.h"

namespace world {

class IObject;
struct CollisionHit;

// One contact as the struck object saw it.
struct ObjectHitReport {
    // The object struck, and the one that struck it (null for the terrain
    // and water).
    IObject* object = nullptr;
    IObject* attacker = nullptr;
    // The object's velocity relative to the attacker (as the collision
    // gave it to the object), the contact normal, and the contact point's
    // offset from the object.
    math::Vec3 velocity;
    math::Vec3 normal;
    math::Vec3 offset;
    // The material of the object's surface and of the attacker's.
    int material = 0;
    int attackerMaterial = 0;
    // The faces touched on either side, or null.
    const CollisionHit* hit = nullptr;
    const CollisionHit* attackerHit = nullptr;
};

class IObjectHitRules {
public:
    virtual void onObjectHit(const ObjectHitReport& report) = 0;
    virtual void onProjectileHit(const ObjectHitReport& report) = 0;

protected:
    ~IObjectHitRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setObjectHitRules(IObjectHitRules* rules);
IObjectHitRules* getObjectHitRules();

} // namespace world
