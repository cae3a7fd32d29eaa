#pragma once
// "IAICollisionHandler": the AI library's receiver of the contacts, hits,
// shots and impacts that the game reports (through its own collision
// handler, "IQVCollisionHandler"). The records below carry what the game
// knows of a report; AI objects are the world objects' AI counterparts.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace ai {

class IAIObject;

// A projectile as the AI sees it.
struct AIProjectileRecord {
    int projectileId = -1;
    // The AI object of what fired it, and of what it hit (the root of the
    // object hit), when any.
    IAIObject* source = nullptr;
    IAIObject* target = nullptr;
    math::Vec3 position;
    // The blast's radius and damage (0 for a projectile without a blast).
    float dangerRadius = 0.0f;
    float strength = 0.0f;
    // The flight has ended.
    bool spent = false;
};

// A projectile's hit on an object: the pairing of the victim's and the
// shooter's AI objects.
struct AIHitRecord {
    int projectileId = -1;
    world::IObject* objectHit = nullptr;
    IAIObject* victim = nullptr;
    IAIObject* source = nullptr;
    math::Vec3 position;
    int value = 0;
};

// A contact a player's weapon made: two values of the hit, the other
// object, a value and whether the contact is still pending.
struct AIContactRecord {
    int playerId = -1;
    float first = 0.0f;
    float second = 0.0f;
    IAIObject* other = nullptr;
    float value = 0.0f;
    bool pending = false;
};

class IAICollisionHandler {
public:
    virtual ~IAICollisionHandler() = default;
    virtual float onContact(const AIContactRecord& contact) = 0;
    virtual void onProjectilePassed(IAIObject* source, const math::Vec3& position) = 0;
    virtual void onProjectileImpact(IAIObject* source, const math::Vec3& position,
                                    const AIProjectileRecord* projectile) = 0;
    virtual void onObjectsTouched(IAIObject* object, IAIObject* other) = 0;
    virtual void onBotHit(IAIObject* source, int playerId, float value, const math::Vec3& position,
                          const AIProjectileRecord* projectile) = 0;
    // True when the player's bot took the hit.
    virtual bool onPlayerHitObject(int playerId, int ignored, const math::Vec3& position, const AIHitRecord& hit,
                                   IAIObject* target) = 0;
    virtual void onBotTouched(int playerId, float first, float second, IAIObject* object, float value) = 0;
    virtual void onBotShotAt(int value, int playerId, const math::Vec3& position,
                             const AIProjectileRecord* projectile) = 0;
};

} // namespace ai
