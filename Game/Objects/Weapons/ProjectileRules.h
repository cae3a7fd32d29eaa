#pragma once
// What projectiles ask of the game rules and the game server: whether this
// is the server, destroying an object through the game server (so pooled
// objects go back to the object cache), damage without an attacker, the
// game logic's projectile list, whether an object is a titan, the missile
// announcement to every client, a projectile's hit (bounce, ricochet or
// penetration; heal and resupply hits; revival hits), detonation effects,
// explosions and EMP blasts, the replenishing of a mine's victim and the AI notice of a
// triggered mine. The server's game logic registers
// one; while none is registered a projectile acts as on a server without
// rules: objects are deleted through the object manager and the rest is
// skipped.

#include "Core/Math/Vector.h"

#include <array>
#include <cstdint>

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

// A blast a projectile's detonation asks for.
struct ProjectileExplosion {
    math::Vec3 position;
    float radius = 0.0f;
    // -1: no damage and no push.
    int material = -1;
    float damage = 0.0f;
    world::IPlayer* owningPlayer = nullptr;
    int team = -1;
    world::IObject* launcher = nullptr;
    world::IObject* launchOrigin = nullptr;
    float force = 0.0f;
    world::IObject* projectile = nullptr;
    world::IObject* hitObject = nullptr;
    float yMod = 1.0f;
    // Team kills still count (unused by EMP blasts).
    bool teamKill = false;
};

// What a seeking projectile looks for (angles in radians).
struct ProjectileTargetQuery {
    math::Vec3 position;
    math::Vec3 direction;
    int targetType = 0;
    float maxDistance = 0.0f;
    float maxAngle = 0.0f;
    // Targets on this root never count.
    world::IObject* ignoredRoot = nullptr;
    // The launcher, whose own target alone counts for the unique type.
    world::IObject* launcher = nullptr;
    float angleWeight = 0.0f;
    world::IObject* ignoredObject = nullptr;
    bool checkTerrain = false;
    bool checkLineOfSight = false;
    bool skipSameTeam = false;
    int team = -1;
};

// A lock warning: four little-endian 32-bit words (flags; target id, -1
// when withdrawn; the projectile's object id; the target type).
using LockWarningRecord = std::array<std::uint8_t, 16>;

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
    // A projectile hit what it touched (null: the terrain): the velocity,
    // the normal, the contact offset, the projectile's material and the
    // material hit. True: a normal collision response follows.
    virtual bool handleProjectileHit(world::IObject* /*projectile*/, world::IObject* /*hitObject*/,
                                     const math::Vec3& /*velocity*/, const math::Vec3& /*normal*/,
                                     const math::Vec3& /*offset*/, int /*material*/, int /*hitMaterial*/)
    {
        return false;
    }
    // A heal (heal set) or resupply hit.
    virtual bool handleReplenishProjectileHit(bool /*heal*/, world::IObject* /*projectile*/,
                                              world::IObject* /*hitObject*/, const math::Vec3& /*velocity*/,
                                              const math::Vec3& /*normal*/, const math::Vec3& /*offset*/,
                                              int /*material*/, int /*hitMaterial*/)
    {
        return false;
    }
    // A revival hit: the damage it deals a living soldier and the share of
    // health it gives back.
    virtual bool handleResurrectProjectileHit(world::IObject* /*projectile*/, world::IObject* /*hitObject*/,
                                              float /*resurrectDamage*/, float /*restoreHP*/,
                                              const math::Vec3& /*velocity*/, const math::Vec3& /*normal*/,
                                              const math::Vec3& /*offset*/, int /*material*/, int /*hitMaterial*/)
    {
        return false;
    }
    // The best active target object for the query, or null.
    virtual world::IObject* findBestTarget(const ProjectileTargetQuery& /*query*/) { return nullptr; }
    // Tells the occupants of the object a projectile locked on to it (or
    // let it go).
    virtual void sendLockWarning(world::IObject* /*object*/, const LockWarningRecord& /*record*/) {}
    // The projectile stuck: every ready client hears where.
    virtual void sendStickyProjectile(world::IObject* /*projectile*/) {}
    // The effect of a detonation kind (2: a projectile leaving the far side
    // of what it passed through) of the material at the point, facing the
    // normal, the projectile heading along the direction. A dedicated
    // server shows no effects.
    virtual void playDetonationEffect(int /*material*/, int /*kind*/, const math::Vec3& /*position*/,
                                      const math::Vec3& /*normal*/, const math::Vec3& /*direction*/)
    {
    }
    // The explosion with damage and push, and the EMP blast.
    virtual void explode(const ProjectileExplosion& /*explosion*/) {}
    virtual void explodeEMP(const ProjectileExplosion& /*explosion*/) {}
    // A triggered mine is reported to the AI (event 21 of the AI channel)
    // while the AI runs.
    virtual void notifyMineTriggered(world::IObject* /*projectile*/) {}
    // Heals (heal) or resupplies the armored object by the strength on
    // behalf of the player; true when it acted.
    virtual bool replenish(bool /*heal*/, world::IObject* /*armored*/, float /*strength*/,
                           world::IPlayer* /*player*/, int /*launcherValue*/, bool /*flag*/)
    {
        return false;
    }

    // A replenishing weapon's step on a target: type 0 heals or repairs, 1
    // gives ammunition, 2 turns the object to the player's team, by the
    // strength and the weapon's material; query only asks whether it would
    // act. True when it acted (or would).
    virtual bool replenishTarget(int /*type*/, world::IObject* /*target*/, float /*strength*/,
                                 world::IPlayer* /*player*/, int /*material*/, bool /*query*/)
    {
        return false;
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
