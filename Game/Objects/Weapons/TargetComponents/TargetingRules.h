#pragma once
// What the target components ask of the game rules and the game server:
// whether this is the server, the best lock-on candidate along an aim, the
// delivery of a lock warning to the occupants of a vehicle, making and
// removing the painted target objects the clients see, and the terrain and
// object rays of the guidance. The server's
// game logic registers one; while none is registered a target component acts
// as on a server with no targets and no one to warn.

#include "Core/Math/Vector.h"

#include <array>
#include <cstdint>

namespace world {
class IObject;
class IObjectTemplate;
class ObjectFilter;
} // namespace world

namespace game {

// The 16-byte lock warning: four little-endian 32-bit words (flags: has an
// active missile, 1, locked, 0; target id, -1 when withdrawn; the firearm's
// object id; the target type of the firearm's projectile).
using LockWarningRecord = std::array<std::uint8_t, 16>;

// A lock-on search from a weapon.
struct TargetSearch {
    math::Vec3 origin;
    math::Vec3 direction;
    int targetType = 0;
    float maxDistance = 0.0f;
    // Radians.
    float maxAngle = 0.0f;
    // Left out of the search: the weapon and its root.
    world::IObject* weapon = nullptr;
    world::IObject* weaponRoot = nullptr;
};

class ITargetingRules {
public:
    virtual bool isServer() { return true; }
    // The best target object for the search, or null.
    virtual world::IObject* findBestTarget(const TargetSearch& /*search*/) { return nullptr; }
    // Warns the occupants of the vehicle the object belongs to.
    virtual void sendLockWarning(world::IObject* /*object*/, const LockWarningRecord& /*record*/) {}
    // An object of the template that the clients are told of (here: a
    // plain, initialised object); null when none could be made.
    virtual world::IObject* createNetworkedObject(world::IObjectTemplate* objectTemplate);
    // Removes an object made so (here: through the object manager).
    virtual void destroyObject(world::IObject* object);
    // The aim and sight rays of guided weapons: the first terrain hit on the
    // segment, and the first object the filter passes with its hit point
    // (here: the heightmap and the object manager).
    virtual bool castTerrainRay(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit);
    virtual bool castObjectRay(const math::Vec3& from, const math::Vec3& to, world::ObjectFilter& filter,
                               world::IObject*& object, math::Vec3& hit);
    // The higher of the ground and the water surface at (x, z); the lowest
    // float where there is no terrain (here: the heightmap).
    virtual float surfaceHeight(float x, float z);

protected:
    ~ITargetingRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setTargetingRules(ITargetingRules* rules);
ITargetingRules* getTargetingRules();

// The registered rules, or the neutral answers above while none is.
ITargetingRules& targetingRules();

// The record's words, written field by field.
LockWarningRecord makeLockWarningRecord(bool hasActiveMissile, bool locked, int targetId, int fireArmId,
                                        int targetType);

} // namespace game
