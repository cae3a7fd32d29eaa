#pragma once
// SupplyObject: the object of a supply object template. On the server it
// ticks every 0.2 s, starting 1 s after it enters the world: it takes its
// team from the nearest control point when asked to, does nothing while the
// object it sits on is a wreck (the projectiles it holds that stick to its
// root go off), destroys itself (or its parent) once the storages its
// services draw on are empty, and serves the soldiers and vehicles within reach: ammunition to their
// weapons, damage, and healing through the game rules. Hung under a
// projectile, it serves on behalf of the player who fired it: that player
// heals and earns the ammunition's replenish points. Its three pools
// (heal, ammunition, shared) start at the template's sizes; a size of -1 is
// an unlimited service; the shared pool pays whenever a service's own pool
// cannot. Pools regrow by restoreSpeed without an upper bound.

#include "Game/Common/ISupplyObjectState.h"
#include "Game/Objects/Base/Bundle.h"

#include <string>

namespace world {
class IPlayer;
class IPlayerControlObject;
} // namespace world

namespace game {

class SupplyObjectTemplate;

class SupplyObject : public world::Bundle, public ISupplyObjectState {
public:
    // One tick of the supply: 0.2 s, the single-precision constant.
    static constexpr float kTick = 0.2f;
    // The object event that drives the tick.
    static constexpr int kTickEvent = 29;

    explicit SupplyObject(SupplyObjectTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void restoreFromObjectCache() override;
    void destroy(bool calledDirectly) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    void handleEvent(int event, int a, int b) override;
    std::string getDebugText() override;

    // Pools, team and the landed flag back to the template's start.
    void resetStorage();
    bool getWorkOnVehicles() const;
    bool getWorkOnSoldiers() const;
    bool canHeal() const;
    bool canRefillAmmo() const;
    bool isHealStorageEmpty() const;
    bool isAmmoStorageEmpty() const;
    // Draws the amount from the pool, or the whole of it from the shared
    // pool when the pool holds no more than the amount.
    void takeFromHealStorage(float amount);
    void takeFromAmmoStorage(float amount);
    // The team of the nearest registered control point (0 for none).
    int getClosestControlPointTeam();
    // On a client the networkable's landed flag; the server keeps its own.
    void setHitFlag(bool value) override;
    bool getHasLanded() override { return m_hasLanded; }

    // One tick of dt seconds (the server's work).
    void tick(float dt);

    int getTeam() const { return m_team; }
    float getHealStorage() const { return m_healStorage; }
    float getAmmoStorage() const { return m_ammoStorage; }
    float getSharedStorage() const { return m_sharedStorage; }
    void setStorages(float heal, float ammo, float shared);
    SupplyObjectTemplate* getSupplyTemplate() const { return m_supplyTemplate; }

protected:
    ~SupplyObject() override;

private:
    void serve(world::IObject* target);
    void serveAmmunition(world::IObject* target, world::IPlayer* provider);
    void serveHealth(world::IObject* target, world::IPlayer* provider);
    // Replenish points for the provider of ammunition the position's weapons
    // took, and the scripts' reward once they reach the rules' limit.
    void creditProvider(world::IPlayer* provider, world::IObject* position, world::IPlayerControlObject* seat,
                        float taken);
    // The player who fired the projectile this object hangs under; null when
    // it hangs under none.
    world::IPlayer* findProvider();
    void detonateStuckProjectiles();
    void scheduleTick(float delay);

    SupplyObjectTemplate* m_supplyTemplate;
    int m_team;
    float m_healStorage = 0.0f;
    float m_ammoStorage = 0.0f;
    float m_sharedStorage = 0.0f;
    bool m_hasLanded = false;
};

// The object as a supply object; null for any other object.
SupplyObject* asSupplyObject(world::IObject* object);

} // namespace game
