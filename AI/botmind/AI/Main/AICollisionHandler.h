#pragma once
// "IAICollisionHandler": the contacts, hits, shots and impacts the game
// reports, handed to the bots they concern. A shot that passes within 10
// units of a bot of another side alerts it (the shooter is marked as seen
// and the bot gets a threat); a blast about to go off near a bot warns its
// path follower. Player ids without a bot and objects without AI records do
// nothing.

#include "AI/Interface/IAICollisionHandler.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

class Bot;

class AICollisionHandler final : public PublishedInterface<IAICollisionHandler, published::kCollisionHandler> {
public:
    AICollisionHandler();
    ~AICollisionHandler() override;
    static AICollisionHandler* instance() { return s_instance; }

    static constexpr float kShotAlertDistance = 10.0f;
    static constexpr float kNearMissFacing = 0.4f;
    static constexpr float kPassedShotWeight = 0.1f;
    static constexpr float kHitWeight = 1.0f;

    float onContact(const AIContactRecord& contact) override;
    void onProjectilePassed(IAIObject* source, const math::Vec3& position) override;
    void onProjectileImpact(IAIObject* source, const math::Vec3& position,
                            const AIProjectileRecord* projectile) override;
    void onObjectsTouched(IAIObject* object, IAIObject* other) override;
    void onBotHit(IAIObject* source, int playerId, float value, const math::Vec3& position,
                  const AIProjectileRecord* projectile) override;
    bool onPlayerHitObject(int playerId, int ignored, const math::Vec3& position, const AIHitRecord& hit,
                           IAIObject* target) override;
    void onBotTouched(int playerId, float first, float second, IAIObject* object, float value) override;
    void onBotShotAt(int value, int playerId, const math::Vec3& position,
                     const AIProjectileRecord* projectile) override;

    // Alerts every bot that can hear the shot from source to position.
    void shotAlert(IAIObject* source, const math::Vec3& position, const AIProjectileRecord* projectile);

private:
    void alertBot(Bot& bot, IAIObject* source, const math::Vec3& position, const AIProjectileRecord* projectile);
    static AICollisionHandler* s_instance;
};

// The distance of a point from the segment a to b.
float distanceToSegment(const math::Vec3& point, const math::Vec3& a, const math::Vec3& b);

} // namespace ai
