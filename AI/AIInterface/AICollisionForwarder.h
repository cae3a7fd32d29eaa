#pragma once
// The game's "IQVCollisionHandler" for one level: it turns the hits, shots
// and contacts the weapon, projectile and vehicle code reports into the AI
// library's records and hands them to the library's "IAICollisionHandler",
// tells the library's "IAIMineManager" of every mine in flight, and keeps
// the per-player movement trackers of the bots. The tracker table has one
// record per player slot of the AI settings; indexes outside it (or any
// while the settings gave no count) are ignored: queries answer false, 0 or
// a shared zero vector.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVCollisionHandler.h"

#include <string>
#include <vector>

namespace ai {

class AICollisionForwarder final : public NamedInterface<IQVCollisionHandler, named::kCollisionHandler> {
public:
    struct Tracker {
        world::IObject* object = nullptr;
        bool active = false;
        bool done = false;
        math::Vec3 lastPosition;
        math::Vec3 endPosition;
        math::Vec3 startPosition;
        math::Vec3 target;
        float threshold = 0.0f;
        float peakHeight = 0.0f;
    };

    // Whether the AI weapon templates hold one of the name; unset (null),
    // no vehicle weapon hit is reported.

    // The record count from "IAISettings" (bots and auto controllers); -1,
    // no records, while the AI library offers no settings.
    AICollisionForwarder();

    void resetTrackers() override;
    void reportProjectileHit(world::IObject* projectile, world::IObject* objectHit, int value) override;
    void reportProjectileContact(world::IObject* object, world::IObject* projectile) override;
    void reportObjectContact(world::IObject* object, world::IObject* partner) override;
    void reportPlayerHit(int playerIndex, float ignored, world::IObject* victim, world::IObject* source) override;
    void reportVehicleWeaponHit(const VehicleWeaponHit& hit) override;
    void reportVehicleWeaponHitSecondary(const VehicleWeaponHit& hit) override;
    void reportShot(world::IObject* launcher, IAIObject* shooter, world::IObject* projectile,
                    int victimIndex) override;
    void reportFiveValues(IAIObject* object, int projectileId, int victimIndex, const math::Vec3& position,
                          const AIProjectileRecord& projectile) override;
    void reportThreeValues(IAIObject* object, const math::Vec3& position,
                           const AIProjectileRecord* projectile) override;
    void reportExplosion(int objectId, world::IObject* projectile, float first, float second) override;
    void clearAllTrackers() override;
    void updateTrackers() override;
    void startTracking(int index, world::IObject* object, const math::Vec3& target) override;
    void clearTracker(int index) override;
    bool isTrackingDone(int index) override;
    void getTrackingResult(int index, math::Vec3& lastPosition, math::Vec3& endPosition) override;
    const math::Vec3* getLastPosition(int index) override;
    const math::Vec3* getEndPosition(int index) override;
    const math::Vec3* getTarget(int index) override;
    float getPeakHeight(int index) override;

    int getTrackerCount() const { return m_count; }

private:
    Tracker* tracker(int index);
    // A mine in flight is reported to the mine manager: a vehicle mine as
    // a circle of 9.0, a default detonation's mine as a wedge of 7.5.
    void reportMine(world::IObject* projectile);

    int m_count = -1;
    std::vector<Tracker> m_trackers;
};

} // namespace ai
