#pragma once
// GenericProjectile: the world object of everything a weapon launches
// (bullets, shells, rockets, grenades, mines, guided missiles). It is
// launched by a fire component, flies under the physics system with
// optional thrust and braking, lives until its time to live runs out or
// something ends it, and hands its impacts to its runtime components
// (collision, detonation, seek, follow, ricochet, penetration, sound).
// Projectiles are pooled through the object cache: every launch starts from
// the full launch state, and the end of a flight cancels the messages the
// projectile sent itself, so nothing of one flight reaches the next.

#include "Game/Objects/Base/Bundle.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents.h"
#include "Scene/Object/ObjectHandle.h"

#include <vector>

namespace world {
class ICamera;
}

namespace game {

class GenericProjectileTemplate;

constexpr int kClassIdGenericProjectileObject = 38201;

// The messages a projectile sends itself through the object manager.
enum ProjectileMessage {
    kProjectileStartFlight = 0,
    kProjectileDestroyed = 24,
    kProjectileTimeToLive = 29,
    kProjectileDetonate = 31,
    kProjectileRemove = 32,
};

class GenericProjectile : public world::Bundle, public IProjectile {
public:
    explicit GenericProjectile(GenericProjectileTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;

    // World object.
    void initialize() override;
    void restoreFromObjectCache() override;
    void disableCachedObject() override;
    void destroy(bool calledDirectly) override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    float getBoundingRadius() override;

    // IProjectile, in slot order.
    void detonate(bool forced) override;
    void endFlight(bool removeFromWorld) override;
    void launch() override;
    void onLaunched() override;
    void startProjectileCamera() override;
    bool isLaunched() override { return m_launched; }
    void setLauncher(world::IObject* launcher) override;
    world::IObject* getLauncher() override { return m_launcher.get(); }
    void switchLauncherCamera() override;
    bool isProjectileCameraActive() override;
    void restoreLauncherCamera() override;
    bool isOwnedByLocalPlayer() override;
    void setNoCollisionObject(world::IObject* object) override;
    world::IObject* getNoCollisionObject() override { return m_noCollisionObject.get(); }
    void setOwningPlayer(world::IPlayer* player) override;
    world::IPlayer* getOwningPlayer() override { return m_owningPlayer; }
    void setIgnoreList(const std::vector<world::IObject*>& objects) override;
    std::vector<world::IObject*> getIgnoreList() override;
    void setOccupants(const std::vector<int>& playerIndexes) override { m_occupants = playerIndexes; }
    std::vector<int> getOccupants() override { return m_occupants; }
    // A companion is named by the tracer template, which this server
    // never resolves: no projectile asks for companions.
    bool wantsCompanions() override { return hasTracerTemplate(); }
    int getCompanionInterval() override { return getTracerInterval(); }
    void setIsCompanion(bool companion) override { m_isCompanion = companion; }
    bool isCompanion() override { return m_isCompanion; }
    // The range a distance-counting weapon set (0: none); the projectile
    // acts on it while its update flag 0x800 is set.
    void setDistance(int metres) { m_distance = metres; }
    int getDistance() const { return m_distance; }
    void setLauncherValue(int value) override { m_launcherValue = value; }
    int getLauncherValue() override { return m_launcherValue; }
    void setStartPosition(float x, float y, float z) override { m_startPosition = math::Vec3(x, y, z); }
    math::Vec3 getStartPosition() override { return m_startPosition; }
    bool isWithinTeamKillTime() override;
    bool hasCollisionEffect() override { return m_collision && m_collision->hasCollisionEffect(); }
    float getCollisionStrength(world::IObject* object) override
    {
        return m_collision ? m_collision->getReplenishStrength(object) : 0.0f;
    }
    // A flag no command sets.
    bool getDetonationFlag() override { return false; }
    bool hasExplosionMaterial() override { return m_detonation && m_detonation->hasExplosionMaterial(); }
    int getExplosionMaterial() override { return m_detonation ? m_detonation->getExplosionMaterial() : 0; }
    float getExplosionRadius() override { return m_detonation ? m_detonation->getExplosionRadius() : 0.0f; }
    float getExplosionConeAngle() override { return m_detonation ? m_detonation->getExplosionConeAngle() : 0.0f; }
    float getExplosionYMod() override { return m_detonation ? m_detonation->getExplosionYMod() : 0.0f; }
    float getExplosionForce() override { return m_detonation ? m_detonation->getExplosionForce() : 0.0f; }
    float getExplosionDamage() override { return m_detonation ? m_detonation->getExplosionDamage() : 0.0f; }
    float getTimeToLiveLeft() override;
    float getDamageAt(const math::Vec3& point, float armorValue) override;
    bool hasDirection() override;
    void setTarget(world::IObject* target) override
    {
        if (m_seek)
            m_seek->setTarget(target, true);
    }
    world::IObject* getTarget() override { return m_seek ? m_seek->getTarget() : nullptr; }
    int getTracerInterval() override;
    // No tracer template is ever resolved on the server.
    bool hasTracerTemplate() override { return false; }
    void setIsTracer(bool) override {}
    void setTracerCompanion(world::IObject*) override {}
    float getLockDistance() override { return m_seek ? m_seek->getMaxDistLock() : 0.0f; }
    float getLockAngle() override { return m_seek ? m_seek->getMaxAngleLock() : 0.0f; }
    bool bouncesOffMaterial(int material) override { return m_collision && m_collision->shouldBounce(material); }
    bool tryRicochet(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal,
                     float damageFactor) override;
    bool tryPenetrate(world::IObject* hitObject, const math::Vec3& offset, int projectileMaterial, int hitMaterial,
                      float damageFactor) override;
    float getWaterDepth() override;
    void setFirstHitTick(unsigned tick) override { m_firstHitTick = tick; }
    unsigned getFirstHitTick() override { return m_firstHitTick; }
    void setCountsHits(bool counts) override { m_countsHits = counts; }
    bool countsHits() override { return m_countsHits; }
    void setIsLocalCopy(bool localCopy) override { m_isLocalCopy = localCopy; }
    bool isLocalCopy() override { return m_isLocalCopy; }
    void setLinkedProjectile(world::IObject* projectile) override;
    world::IObject* getLinkedProjectile() override { return m_linkedProjectile.get(); }
    int getUserValue() override { return m_userValue; }
    void setUserValue(int value) override { m_userValue = value; }
    float getHitImpactModifier() override;
    bool getIncreaseRadius() override;

    // Network side.
    bool getHasDetonated() override { return m_detonation && m_detonation->getHasDetonated(); }
    int getDetonationMaterial() override { return m_hitMaterial; }
    math::Vec3 getDetonationPoint() override { return m_hitPosition; }
    world::IObject* getHitObject() override { return m_hitObject.get(); }
    void setDetonation(int material, const math::Vec3& point, unsigned tick, world::IObject* hitObject) override;
    void stopFlight() override;
    world::IObject* getLocalPrediction(float& spawnTimeMs) override
    {
        spawnTimeMs = 0.0f;
        return nullptr;
    }

    // Operations of the object the network events and the game logic use.
    float getTemplateDamage();
    void setHasDetonated(bool detonated)
    {
        if (m_detonation)
            m_detonation->setHasDetonated(detonated);
    }
    void stickToObject(world::IObject* object, const math::Mat4& local) override
    {
        if (m_collision)
            m_collision->stickToObject(object, local);
    }
    void stickInPlace(const math::Mat4& transform) override
    {
        if (m_collision)
            m_collision->stickToWorld(transform);
    }
    world::IObject* getStuckToObject() override { return m_collision ? m_collision->getStuckToObject() : nullptr; }
    math::Mat4 getStuckTransform() { return m_collision ? m_collision->getStickTransform() : math::Mat4::identity(); }

    void startFlight();
    // Ended, hidden, without collision and physics, not flying.
    void stop();
    void setPrecached(bool value) { m_precached = value; }
    bool isPrecached() const { return m_precached; }
    bool isEnded() const { return m_ended; }
    bool isInFlight() const { return m_inFlight; }
    bool getMayRemove() const { return m_mayRemove; }
    bool getHasCollided() const { return m_hasCollided; }
    int getLaunchCount() const { return m_launchCount; }
    unsigned getLaunchTick() const { return m_launchTick; }
    float getLaunchGameTime() const { return m_launchGameTime; }
    float getCurrentDamage() const { return m_currentDamage; }
    int getHitMaterial() const { return m_hitMaterial; }
    int getHitTick() const { return m_hitTick; }
    const math::Vec3& getHitNormal() const { return m_hitNormal; }
    const math::Vec3& getHitPosition() const { return m_hitPosition; }
    float getLaunchClockTime() const { return m_launchClockTime; }
    // The active-defense sphere of an object stopped the projectile.
    void setActiveDefenseHit() { m_activeDefenseHit = true; }
    bool getActiveDefenseHit() const { return m_activeDefenseHit; }
    GenericProjectileTemplate* getProjectileTemplate() const { return m_template; }

protected:
    ~GenericProjectile() override;

private:
    void fetchComponents();
    void clearComponents();
    // The seconds since launch, from the tick difference.
    float secondsSinceLaunch() const;
    // The projectile is simulated here: the server, or an object without a
    // network state.
    bool simulatedHere();
    bool templateIsNetworked();
    void onTimeToLive();
    void remove();
    void steer(bool steered, IFollowComp* follow);
    void sendToChildren(int first, int second);
    void cancelOwnMessages();
    float drawTimeToLive();

    GenericProjectileTemplate* m_template;
    ICollisionComp* m_collision = nullptr;
    IDetonationComp* m_detonation = nullptr;
    ISeekComp* m_seek = nullptr;
    IFollowComp* m_follow = nullptr;
    IRicochetComp* m_ricochet = nullptr;
    IPenetrateComp* m_penetrate = nullptr;
    IProjSoundComp* m_sound = nullptr;
    std::vector<world::ObjectHandlePtr> m_ignoreList;
    world::ObjectHandlePtr m_launcher;
    world::IPlayer* m_owningPlayer = nullptr;
    world::ObjectHandlePtr m_noCollisionObject;
    int m_launcherValue = 0;
    std::vector<int> m_occupants;
    int m_distance = 0;
    bool m_isCompanion = false;
    bool m_launched = false;
    bool m_ended = false;
    float m_launchClockTime = 0.0f;
    float m_launchGameTime = 0.0f;
    math::Vec3 m_startPosition;
    int m_launchCount = 0;
    unsigned m_launchTick = 0;
    float m_currentDamage = 0.0f;
    int m_hitMaterial = 0;
    int m_hitTick = -1000;
    math::Vec3 m_hitNormal{0.0f, 0.0f, 1.0f};
    math::Vec3 m_hitPosition;
    world::ObjectHandlePtr m_hitObject;
    bool m_hasCollided = false;
    world::ICamera* m_projectileCamera = nullptr;
    world::IObject* m_projectileCameraObject = nullptr;
    int m_savedCameraId = -1;
    world::ObjectHandlePtr m_linkedProjectile;
    bool m_precached = false;
    unsigned m_firstHitTick = 0;
    bool m_countsHits = false;
    bool m_isLocalCopy = false;
    bool m_mayRemove = true;
    bool m_inFlight = false;
    int m_userValue = 0;
    bool m_activeDefenseHit = false;
};

// The object's projectile object when it is one, else null.
GenericProjectile* asGenericProjectile(world::IObject* object);

} // namespace game
