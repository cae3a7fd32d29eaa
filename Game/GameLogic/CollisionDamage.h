#pragma once
// Damage from physical contact on the server: an object striking another,
// an object striking the terrain or static geometry, an object striking a
// soldier. The amount comes from the speed, the angle, the masses and the
// materials' pair damage modifier; the damage entry it is handed to applies
// the team rules and scores. The tuning values are tweak variables, read at
// every use. No state is kept.

#include "Core/Math/Vector.h"
#include "Game/GameLogic/IDamageModel.h"

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

class GameLogic;

// The player credited with a collision and his team; none (null, -1) when A
// belongs to no player-controlled object, or when a teammate ran into A.
struct CollisionAttacker {
    world::IPlayer* player = nullptr;
    int team = -1;
};

class CollisionDamage {
public:
    // Contact with this material always hurts a soldier.
    static constexpr int kAlwaysHarmfulMaterial = 666;

    explicit CollisionDamage(GameLogic& logic) : m_logic(logic) {}

    // A contact as the collision pass reports it: against the world when A
    // is null, else between the objects.
    void collide(const CollisionContact& contact);
    void collideObjects(const CollisionContact& contact);
    void collideWithWorld(const CollisionContact& contact);
    void collideWithSoldier(const CollisionContact& contact);

    // A projectile striking a target (or the world, with no target): the
    // damage of the hit. True when it hurt an enemy who counts for the
    // shooter's hits.
    bool projectileHit(const HitRecord& hit);

    static CollisionAttacker findCollisionAttacker(world::IObject* a, world::IObject* b, const math::Vec3& velocity);
    // Mass of A's root over B's root (a soldier counts 200), held in
    // 0.3 .. 3; 1 unless both have physics taking part in responses.
    static float massRatio(world::IObject* a, world::IObject* b);
    // The ratio of two masses as massRatio holds it; B's mass of 0 or less
    // gives 1.
    static float clampedMassRatio(float massA, float massB);
    // The pair damage modifier; an unknown material id stands for 0.
    static float damageMod(int materialA, int materialB);
    static bool isRicochet(const math::Vec3& direction, const math::Vec3& normal, int materialA, int materialB,
                           float& strength);

private:
    GameLogic& m_logic;
};

} // namespace game
