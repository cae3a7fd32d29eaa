#pragma once
// "IQVCollisionHandler": the funnel through which the game's weapon,
// projectile and vehicle code reports hits to the AI library, and the
// per-player movement trackers that bots use. A tracker follows one object
// from its start towards a target and is done once the object has moved at
// least as far (horizontally) as the target lies from the start.
//
// Every report answers nothing and passes nothing on when a piece it needs
// is missing (no player, no template, no AI object, no library receiver).

#include "AI/Interface/IAICollisionHandler.h"
#include "Core/Math/Vector.h"

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace ai {

class IAIObject;

// A hit of a vehicle's weapon: the player who fired, the weapon's index on
// the player's vehicle, the object hit, where, and the damage done.
struct VehicleWeaponHit {
    world::IPlayer* player = nullptr;
    int weaponIndex = -1;
    world::IObject* target = nullptr;
    math::Vec3 position;
    float damage = 0.0f;
};

class IQVCollisionHandler {
public:
    virtual ~IQVCollisionHandler() = default;
    // Every record fresh (inactive).
    virtual void resetTrackers() = 0;
    // A projectile (a world object answering the projectile interface) was
    // launched, hit an object (null for nothing), or ended; value: the
    // material hit.
    virtual void reportProjectileHit(world::IObject* projectile, world::IObject* objectHit, int value) = 0;
    // A projectile touched the object.
    virtual void reportProjectileContact(world::IObject* object, world::IObject* projectile) = 0;
    // An object touched its contact partner.
    virtual void reportObjectContact(world::IObject* object, world::IObject* partner) = 0;
    virtual void reportPlayerHit(int playerIndex, float ignored, world::IObject* victim, world::IObject* source) = 0;
    virtual void reportVehicleWeaponHit(const VehicleWeaponHit& hit) = 0;
    // The same report under a second entry.
    virtual void reportVehicleWeaponHitSecondary(const VehicleWeaponHit& hit) = 0;
    // The shooter's AI object fired the projectile from the launcher; the
    // victim's player index, -1 for none.
    virtual void reportShot(world::IObject* launcher, IAIObject* shooter, world::IObject* projectile,
                            int victimIndex) = 0;
    virtual void reportFiveValues(IAIObject* object, int projectileId, int victimIndex, const math::Vec3& position,
                                  const AIProjectileRecord& projectile) = 0;
    // Without a projectile record: the shot passed the position.
    virtual void reportThreeValues(IAIObject* object, const math::Vec3& position,
                                   const AIProjectileRecord* projectile) = 0;
    virtual void reportExplosion(int objectId, world::IObject* projectile, float first, float second) = 0;
    virtual void clearAllTrackers() = 0;
    // Moves every active tracker that is not done on by its object's
    // position.
    virtual void updateTrackers() = 0;
    virtual void startTracking(int index, world::IObject* object, const math::Vec3& target) = 0;
    virtual void clearTracker(int index) = 0;
    virtual bool isTrackingDone(int index) = 0;
    virtual void getTrackingResult(int index, math::Vec3& lastPosition, math::Vec3& endPosition) = 0;
    virtual const math::Vec3* getLastPosition(int index) = 0;
    virtual const math::Vec3* getEndPosition(int index) = 0;
    virtual const math::Vec3* getTarget(int index) = 0;
    virtual float getPeakHeight(int index) = 0;
};

} // namespace ai
