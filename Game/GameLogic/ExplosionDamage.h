#pragma once
// Explosion and EMP damage on the server. A blast finds the armored objects
// within its radius, decides for each whether it is reached (a line test
// for occlusion; for a soldier an exposure from three body points), scales
// the damage by distance, occlusion and materials and queues it; the queue
// is handed to the damage entry once in the next game-logic frame, so every
// object of one frame's blasts is judged against the same world. An EMP
// raises the EMP level of the armors it reaches.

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

    explicit ExplosionDamage(GameLogic& logic) : m_logic(logic) {}

    // The blast a hit record of the game logic's explosion entry describes.
    static ExplosionRecord recordOf(const HitRecord& hit);

    // True when an enemy was hurt (never with includeSource).
    bool applyExplosion(const ExplosionRecord& record);
    bool applyEmpExplosion(const ExplosionRecord& record);
    // Hands the records queued until now to the damage entry.
    void applyQueuedExplosionDamage();

    static float explosionFalloff(float radius, float distance);
    // The distance with the height difference scaled.
    static float distance(const math::Vec3& centre, const math::Vec3& point, float verticalScale);
    bool applyExplosionToObject(world::IObject* object, const math::Vec3& point, const math::Vec3& secondPoint,
                                float radius, const ExplosionRecord& record, float factor);
    bool applyEmpToObject(world::IObject* object, const math::Vec3& point, float radius,
                          const ExplosionRecord& record);
    // Pushes a root object with a moving physics node away from the blast,
    // by its armor's force modifier and up to its maximum; true when it was
    // pushed.
    bool applyExplosionForce(world::IObject* object, const math::Vec3& point, float radius,
                             const ExplosionRecord& record, float factor);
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

    GameLogic& m_logic;
    std::vector<Queued> m_queues[2];
    int m_current = 0;
};

} // namespace game
