#pragma once
// The damage model as the server's game logic hands hits to it, once the
// rules of a hit (credit, team protection, the health cap) are decided: the
// effective damage from the materials and its application to the armor,
// explosions, projectile collisions and collisions between objects. The
// damage rules publish themselves in g_damageModel; while the pointer is
// null no damage is applied and no hit is reported.

#include "Core/Math/Vector.h"

#include <vector>

namespace world {
class IArmorComponent;
class IObject;
class IPlayer;
} // namespace world

namespace game {

// One damage call, in the order the game logic receives it.
struct DamageCall {
    world::IObject* object = nullptr;
    float damage = 0.0f;
    world::IPlayer* attacker = nullptr;
    // The template id of the launcher (0: none).
    int passed = 0;
    // The object that did the damage: the projectile, the colliding or the
    // exploding object.
    world::IObject* damagingObject = nullptr;
    // -1: no team.
    int damagingTeam = -1;
    // The weapon and the object that attacked (soldier, vehicle).
    world::IObject* sourceA = nullptr;
    world::IObject* sourceB = nullptr;
    math::Vec3 position;
    math::Vec3 direction;
    // The damage type (a material or a kind of damage): -5 may hit a
    // destroyed titan part; -1 ordinary.
    int kind = -1;
    // The armor flag of the hit; team damage counts as such (a team kill
    // marks the killer); the attacking object is reported in place of the
    // weapon.
    int passedA = 0;
    int passedB = 0;
    int passedC = 0;
    // Damage a child passes on to its parent.
    bool propagated = false;
    // Players credited with the hit besides the attacker (kept by the
    // caller for the call), or null.
    const std::vector<world::IPlayer*>* credited = nullptr;
    // The damage went through scaleDamage already (a blast's damage).
    bool scaled = false;
};

// An explosion or a projectile's hit as the world reports it. A blast
// fills the blast fields (its material in material, its attacker in
// shooter, the exploding object in projectile, the object hit directly in
// target); a projectile's hit fills the contact fields.
struct HitRecord {
    world::IObject* projectile = nullptr;
    // The object hit (null for the terrain; for a blast the object hit
    // directly, or null).
    world::IObject* target = nullptr;
    // The player who fired, and the template id of the launcher.
    world::IPlayer* shooter = nullptr;
    int launcherId = 0;
    math::Vec3 position;
    math::Vec3 normal;
    // The blast's material (-1: no damage and no force), or the material of
    // the projectile's surface.
    int material = 0;

    // The contact: the relative velocity, the offset from the target's
    // position to the contact point, the struck surface's material.
    math::Vec3 velocity;
    math::Vec3 offset;
    int targetMaterial = 0;

    // The blast.
    float radius = 0.0f;
    float damage = 0.0f;
    float force = 0.0f;
    // -1: unknown.
    int attackerTeam = -1;
    // Handed on to the damage entry with each victim's damage.
    world::IObject* furtherA = nullptr;
    world::IObject* furtherB = nullptr;
    // The exploding object's armor, which its blast never hurts.
    world::IArmorComponent* sourceArmor = nullptr;
    // Height differences count this many times in every distance.
    float verticalScale = 1.0f;
    // The exploding object itself is in the blast; the blast then reports
    // no hit.
    bool includeSource = false;

    // A reviving tool's hit on a soldier: the share of his maximum hit
    // points it restores (and leaves him with at least); what it deals a
    // soldier who is not down is damage above.
    float restoreShare = 0.0f;
};

// One contact: A strikes B (A absent against the world).
struct CollisionContact {
    world::IObject* a = nullptr;
    world::IObject* b = nullptr;
    // Relative velocity at the contact.
    math::Vec3 velocity;
    math::Vec3 normal;
    // Added to B's position for the hit position.
    math::Vec3 offset;
    int materialA = 0;
    int materialB = 0;
};

class IDamageModel {
public:
    // Computes the effective damage of the call and applies it to the
    // armor; answers the effective damage.
    virtual float applyDamage(const DamageCall& call, world::IArmorComponent& armor) = 0;
    // The damage a hit on the object by the attacking team does after the
    // friendly-fire settings and the object's damage modifiers; splash for
    // a blast; noFriendlyFire leaves team hits unscaled.
    virtual float scaleDamage(world::IObject* object, int attackingTeam, float damage, bool splash,
                              bool noFriendlyFire) = 0;
    // True when the explosion, EMP blast or projectile hurt an enemy. A
    // blast's damage is queued and handed to the damage entry in the next
    // frame.
    virtual bool explosionDamage(const HitRecord& hit) = 0;
    virtual bool empExplosionDamage(const HitRecord& hit) = 0;
    virtual bool projectileHitObject(const HitRecord& hit) = 0;
    virtual bool projectileHitTerrain(const HitRecord& hit) = 0;
    virtual bool projectileHitSoldier(const HitRecord& hit) = 0;
    // B struck by A, or against the world when A is null.
    virtual void collisionDamage(const CollisionContact& contact) = 0;

protected:
    ~IDamageModel() = default;
};

extern IDamageModel* g_damageModel;

// The first armor on the object or up its parent chain, or null.
world::IArmorComponent* findArmor(world::IObject* object);
// The object's own armor (not a parent's), or null (also for no object).
world::IArmorComponent* findOwnArmor(world::IObject* object);
// The first object on the parent chain (the object first) that carries an
// armor, or null.
world::IObject* findArmoredObject(world::IObject* object);

} // namespace game
