#pragma once
// What projectiles ask of the game rules and the game server: whether this
// is the server, destroying an object through the game server (so pooled
// objects go back to the object cache), damage without an attacker, the
// game logic's projectile list, whether an object is a titan, and the
// missile announcement to every client. The server's game logic registers
// one; while none is registered a projectile acts as on a server without
// rules: objects are deleted through the object manager and the rest is
// skipped.

namespace math {
struct Vec3;
}

namespace world {
class IObject;
}

namespace game {

class IProjectileRules {
public:
    virtual bool isServer() { return true; }
    virtual void destroyObject(world::IObject* object);
    // Damage with no attacker (a hit on the wrong material).
    virtual void damageObject(world::IObject* /*object*/, float /*amount*/, const math::Vec3& /*position*/) {}
    virtual void addProjectile(world::IObject* /*projectile*/) {}
    virtual void removeProjectile(world::IObject* /*projectile*/) {}
    // The root object is a titan.
    virtual bool isTitan(world::IObject* /*root*/) { return false; }
    // Sends the missile announcement (the projectile's network id, the
    // player index, the firearm's item index and the default-vehicle flag)
    // to every client.
    virtual void announceMissile(world::IObject* /*projectile*/, int /*playerIndex*/, int /*itemIndex*/,
                                 bool /*fromDefaultVehicle*/)
    {
    }

protected:
    ~IProjectileRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setProjectileRules(IProjectileRules* rules);
IProjectileRules* getProjectileRules();

// The registered rules, or the neutral answers above while none is.
IProjectileRules& projectileRules();

} // namespace game
