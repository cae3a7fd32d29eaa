#pragma once
// What the armor runtime asks of the game: whether this is the server and
// the game is running, the damage entry its periodic damage goes back
// through, the explosions it sets off, the removal of an object from the
// game, the titan test, the assist share and the water surface, and what
// it does to the world when its object turns into a wreck or lies upside
// down. The game side registers one implementation; while none is
// registered the armor acts as a client would: it decides no damage and
// sends none.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

class ArmorGLComp;

// Damage the armor sends back through the game logic's damage entry: no
// attacker, no source objects, team -1, position zero.
struct ArmorDamage {
    world::IObject* object = nullptr;
    float amount = 0.0f;
    math::Vec3 direction;
    // -1 critical and water, -2 parent, -3 upside down, -4 deep water,
    // -5 wreck decay.
    int kind = -1;
    int flags[4] = {0, 1, 0, 0};
};

// The explosion the armor sets off when its object becomes a wreck or the
// wreck is destroyed.
struct ArmorExplosion {
    world::IObject* object = nullptr;
    ArmorGLComp* armor = nullptr;
    world::IPlayer* attacker = nullptr;
    math::Vec3 position;
    float radius = 0.0f;
    int material = 0;
    float damage = 0.0f;
    float force = 0.0f;
    bool attackerForgotten = true;
};

class IArmorRules {
public:
    virtual bool isServer() = 0;
    // The game status: 1 while playing.
    virtual int gameStatus() = 0;
    virtual void sendDamage(const ArmorDamage& damage) = 0;
    virtual void requestExplosion(const ArmorExplosion& explosion) = 0;
    // Removes the object from the game (the game server's destroyObject).
    virtual void removeObject(world::IObject* object) = 0;
    virtual bool isTitanPart(world::IObject* object) = 0;
    // The share of a soldier's maximum hit points, in percent, an attacker
    // must deal to earn an assist.
    virtual float assistPercentage() = 0;
    // The height of the water surface at the point's x and z.
    virtual float waterHeight(const math::Vec3& point) = 0;
    // The object's 16-bit network id; -1 when it has no networkable.
    virtual int networkIdOf(world::IObject* object) = 0;
    // A revived object's network id goes to the ready clients.
    virtual void sendRevived(int networkId) = 0;
    // The object's physics node, unless it takes no forces, is thrown
    // upwards at the speed (its wreck explosion's push).
    virtual void throwUpwards(world::IObject* /*object*/, float /*speed*/) {}
    // The squad leader's beacon the object carries (its first spawn-point
    // child) is gone.
    virtual void beaconDestroyed(world::IObject* /*object*/) {}
    // The object rests on something: the water or the terrain reaches above
    // its lowest point, or something lies within twice its radius below its
    // centre.
    virtual bool restsOnSomething(world::IObject* /*object*/) { return false; }
    // The object's physics node is at rest (none counts as at rest).
    virtual bool isAtRest(world::IObject* /*object*/) { return true; }
    // Wakes the physics node of the object's root.
    virtual void wakeRoot(world::IObject* /*object*/) {}

protected:
    ~IArmorRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setArmorRules(IArmorRules* rules);
IArmorRules* getArmorRules();

} // namespace game
