#pragma once
// Explosion and EMP damage on the server. A blast finds the armored objects
// within its radius, decides for each whether it is reached (a line test
// for occlusion; for a soldier an exposure from three body points), scales
// the damage by distance, occlusion and materials and queues it; the queue
// is handed to the damage entry once in the next game-logic frame, so every
// object of one frame's blasts is judged against the same world. An EMP
// raises the EMP level of the armors it reaches. A client's game logic
// only shows a blast: it shakes, breaks windows and pushes soldiers, and an
// EMP blast starts and ends the EMP effect of the objects it reaches.

#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstddef>
#include <vector>

namespace world {
class IArmorComponent;
class IObject;
class IPlayer;
} // namespace world

namespace game {

class GameLogic;
struct HitRecord;
struct ProjectileExplosion;

// One blast as the game logic passes it.
struct ExplosionRecord {
    math::Vec3 position;
    float radius = 0.0f;
    // -1: no damage and no force.
    int material = 0;
    float damage = 0.0f;
    world::IPlayer* attacker = nullptr;
    // The exploding object's armor, which the blast never hurts.
    world::IArmorComponent* sourceArmor = nullptr;
    int attackerTeam = -1;
    world::IObject* furtherA = nullptr;
    world::IObject* furtherB = nullptr;
    float force = 0.0f;
    world::IObject* source = nullptr;
    world::IObject* hitObject = nullptr;
    // Height differences count this many times in every distance.
    float verticalScale = 1.0f;
    // The source object itself is in the blast; the blast then answers false.
    bool includeSource = false;
};

class ExplosionDamage {
public:
    // Inner fraction of the radius with full damage.
    static constexpr float kInnerFraction = 0.2f;
    // Occluded objects smaller than the radius over this take nothing.
    static constexpr float kOccludedSizeDivisor = 5.0f;
    static constexpr float kOccludedFactor = 0.5f;
    // Script event of a risen EMP level.
    static constexpr int kScriptEventEmp = 45;
    static constexpr int kObjectEventEmpStart = 71;
    static constexpr int kObjectEventEmpEnd = 72;
    static constexpr float kEmpEffectTime = 10.0f;
    // The upward part added to the push of a soldier.
    static constexpr float kSoldierPushUp = 5.0f;
    // A directional blast's strength per unit of force, and how its push
    // splits: the share through the centre, the share that turns the
    // object, the lever it turns it by, and the largest turn (radians a
    // second) it gives.
    static constexpr float kDirectionalStrength = 20.0f;
    static constexpr float kDirectionalLinearShare = 0.5f;
    static constexpr float kDirectionalTurnShare = 0.5f;
    static constexpr float kDirectionalTurnLever = 2.9f;
    static constexpr float kDirectionalMaxTurn = 2.0f;

    explicit ExplosionDamage(GameLogic& logic) : m_logic(logic) {}

    // The blast a hit record of the game logic's explosion entry describes.
    static ExplosionRecord recordOf(const HitRecord& hit);
    // The hit record the game logic's explosion entries take for the blast
    // a projectile's detonation asks for; false (and hit untouched) when a
    // value of it is not a finite number.
    static bool hitOf(const ProjectileExplosion& explosion, HitRecord& hit);

    // True when an enemy was hurt (never with includeSource).
    bool applyExplosion(const ExplosionRecord& record);
    bool applyEmpExplosion(const ExplosionRecord& record);
    // A client's blast and EMP blast: what they show, no damage.
    void applyExplosionEffects(const ExplosionRecord& record);
    void applyEmpEffects(const ExplosionRecord& record);
    // Hands the records queued until now to the damage entry.
    void applyQueuedExplosionDamage();

    static float explosionFalloff(float radius, float distance);
    // The distance with the height difference scaled.
    static float distance(const math::Vec3& centre, const math::Vec3& point, float verticalScale);
    bool applyExplosionToObject(world::IObject* object, const math::Vec3& point, const math::Vec3& secondPoint,
                                float radius, const ExplosionRecord& record, float factor);
    bool applyEmpToObject(world::IObject* object, const math::Vec3& point, float radius,
                          const ExplosionRecord& record);
    // The push of a root object with a moving physics node away from the
    // blast, by its armor's force modifier and up to its maximum; a soldier
    // is thrown upwards and hands the push to its hit reaction. The node
    // takes it when apply is set. True when there was a push.
    bool applyExplosionForce(world::IObject* object, const math::Vec3& point, const math::Vec3& secondPoint,
                             float radius, const ExplosionRecord& record, float factor, bool apply);
    // A blast whose source projectile's detonation has a negative force
    // pushes one way only, along the object's axis that faces it.
    static bool isDirectionalBlast(const ExplosionRecord& record);
    // False only for a soldier outside the cone of a projectile whose blast
    // has a cone angle (or one without the collision the test needs).
    static bool isInsideBlastCone(world::IObject* soldier, world::IObject* source);
    // Seconds back in time the blast's queries and test points look: the
    // shooter's latency for a projectile's blast while latency compensation
    // is on, else 0.
    static float compensationAge(const ExplosionRecord& record);
    // The object's position as the blast judges it: age seconds back when
    // its physics node keeps a history.
    static math::Vec3 testPointOf(world::IObject* object, float age);
    // Tells the trigger objects listening for explosions (kind 8) of the
    // source. The camera effects concern local players only, which a
    // dedicated server has none of.
    void applyExplosionShake(const ExplosionRecord& record);
    // The weighted share (0..1) of the soldier's body points the blast
    // reaches.
    float soldierExposure(world::IObject* soldier, const ExplosionRecord& record, float offset);

    // Records queued for the next frame.
    std::size_t queuedCount() const { return m_queues[m_current].size(); }
    // The amount queued for the object's armor this frame.
    float queuedAmountFor(world::IObject* object) const;

private:
    struct Queued {
        world::ObjectHandlePtr victim;
        world::ObjectHandlePtr source;
        float amount = 0.0f;
        int attackerTeam = -1;
        math::Vec3 position;
        world::IPlayer* attacker = nullptr;
        world::ObjectHandlePtr furtherA;
        world::ObjectHandlePtr furtherB;
    };

    // The first object the line from the blast to the point hits, or null
    // when nothing (or only the terrain, reported by blocked) is in the way.
    world::IObject* firstHit(const math::Vec3& from, const math::Vec3& to, const ExplosionRecord& record,
                             bool& blocked);
    bool isEnemyHit(world::IObject* victim, int attackerTeam);
    // The objects within the radius the blast can reach, looked up at the
    // age: the root objects when rootsOnly, else the armored objects with
    // collision.
    static void queryBlastObjects(const ExplosionRecord& record, float age, bool rootsOnly,
                                  std::vector<world::IObject*>& out);
    static void breakWindowsOf(world::IObject* object);

    GameLogic& m_logic;
    std::vector<Queued> m_queues[2];
    int m_current = 0;
};

} // namespace game
