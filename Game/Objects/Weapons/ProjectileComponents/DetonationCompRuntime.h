#pragma once
// The per-projectile half of the detonation components: the detonation
// itself (smothered below a water depth or when the carrier is destroyed,
// the blast point lifted off the surface by the impact speed, the explosion
// or EMP blast asked of the game rules), and while the projectile is armed
// the periodic checks of the proximity fuse and of a mine's trigger radius.
// The replenish detonation heals or resupplies the victims that set it off.

#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/ObjectHandle.h"

namespace world {
class IPlayer;
}

namespace game {

class GenericProjectile;

// Kinds of victim a mine reacts to (RadiusTriggerType).
enum DetonationTriggerType : int { MTYNone = 0, MTYPersonnel = 1, MTYVehicle = 2, MTYPco = 3 };

class DetonationCompRuntime
    : public ProjectileComponentRuntime<IDetonationComp, kIdProjDetonationComp, DefaultDetonationComp> {
public:
    static core::IRefCounted* create(DefaultDetonationComp* component);

    // IDetonationComp
    bool needsUpdate() override;
    bool update(float dt, int flags) override;
    void onLaunch() override;
    void detonate(world::IObject* hitObject, int hitMaterial, const math::Vec3& position, int hitTick,
                  const math::Vec3& normal, int effect) override;
    void setTarget(world::IObject* target) override;
    bool getHasDetonated() override { return m_hasDetonated; }
    void setHasDetonated(bool detonated) override { m_hasDetonated = detonated; }
    bool getGroundEffect() override { return getTemplate()->m_detonationFlag; }
    bool hasExplosionMaterial() override { return getTemplate()->m_explosionMaterial != -1; }
    int getExplosionMaterial() override { return getTemplate()->m_explosionMaterial; }
    float getExplosionRadius() override { return getTemplate()->m_explosionRadius; }
    float getExplosionConeAngle() override { return getTemplate()->getExplosionConeAngle(); }
    float getExplosionYMod() override { return getTemplate()->m_explosionYMod; }
    float getExplosionForce() override { return getTemplate()->m_explosionForce; }
    float getExplosionDamage() override { return getTemplate()->m_explosionDamage; }
    float getDetectionRadius() { return getTemplate()->m_detectionRadius; }
    bool getShowMineIndicationIcon() { return getTemplate()->m_showMineIndicationIcon; }
    int getTriggerType() { return getTemplate()->getTriggerType(); }

    // Whether the object sets the mine off.
    virtual bool isValidVictim(world::IObject* victim);

    world::IObject* getTarget() const { return m_target.get(); }
    float getTriggerCountdown() const { return m_triggerCountdown; }

protected:
    explicit DetonationCompRuntime(DefaultDetonationComp* component);

    GenericProjectile* getProjectile() const;
    // The blast as step 6 of the detonation hands it on.
    ProjectileExplosion makeExplosion(const math::Vec3& position, world::IObject* hitObject) const;

private:
    // The mine was set off: the detonate message and the AI notice.
    void trigger();
    bool passesPositionTest(world::IObject* victim, bool soldier);
    bool hasLineOfSight(world::IObject* victim, bool soldier);

    bool m_hasDetonated = false;
    world::ObjectHandlePtr m_target;
    float m_triggerCountdown;
};

class ReplenishDetonationRuntime final : public DetonationCompRuntime {
public:
    static core::IRefCounted* create(ReplenishDetonationComp* component);

    void onLaunch() override;
    void detonate(world::IObject* hitObject, int hitMaterial, const math::Vec3& position, int hitTick,
                  const math::Vec3& normal, int effect) override;
    bool isValidVictim(world::IObject* victim) override;

    world::IObject* getLastVictim() const { return m_lastVictim.get(); }
    int getLastReplenishTick() const { return m_lastReplenishTick; }

private:
    explicit ReplenishDetonationRuntime(ReplenishDetonationComp* component) : DetonationCompRuntime(component) {}
    ReplenishDetonationComp* replenishTemplate() const
    {
        return static_cast<ReplenishDetonationComp*>(getTemplate());
    }
    bool replenish(world::IObject* victim, bool flag);

    world::ObjectHandlePtr m_lastVictim;
    int m_lastReplenishTick = 0;
};

} // namespace game
