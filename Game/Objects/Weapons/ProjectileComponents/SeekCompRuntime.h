#pragma once
// The per-projectile half of the seek components. The closest-target seeker
// waits out its tracking delay, then asks the game rules for the best target
// in its cone every update, keeps a held lock out to its lose-lock distance,
// may wait out a re-lock time before taking a new target after losing one,
// and tells the occupants of what it locks on to (and of what it lets go).
// The fixed-target seeker keeps only the target it is handed.

#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/ObjectHandle.h"

namespace game {

class GenericProjectile;

// TargetType values beside the heat seeker's.
constexpr int kTargetTypeUnique = 4;

// The target object behind the object while it is alive and active, else
// null.
world::IObject* activeTargetObject(world::IObject* object);

class SeekClosestTargetRuntime final
    : public ProjectileComponentRuntime<ISeekComp, kIdProjSeekComp, SeekClosestTargetComp> {
public:
    static core::IRefCounted* create(SeekClosestTargetComp* component);

    bool needsUpdate() override { return true; }
    bool update(float dt, int flags) override;
    void onLaunch() override;
    void setTarget(world::IObject* target, bool armRelock) override;
    world::IObject* getTarget() override;
    int getTrackingDelayTicks() override { return getTemplate()->getTrackingDelayTicks(); }
    float getMaxDistLock() override { return getTemplate()->m_maxDistLock; }
    float getMaxAngleLock() override { return getTemplate()->getMaxAngleLockRadians(); }
    int getTargetType() { return getTemplate()->m_targetType; }
    // The current target's id, -1 without one.
    int getTargetId();

    bool isRelockPending() const { return m_relockPending; }
    bool isRelockArmed() const { return m_relockArmed; }
    world::IObject* getLockNotified() const { return m_lockNotified.get(); }

    // The warning record: the three flags, the target id, the projectile's
    // object id and the target type, each word little-endian.
    static LockWarningRecord makeLockWarning(int targetId, int projectileId, int targetType);

private:
    explicit SeekClosestTargetRuntime(SeekClosestTargetComp* component) : ComponentRuntime(component) {}
    GenericProjectile* getProjectile() const;
    void search();
    void notifyLock(world::IObject* root);

    world::ObjectHandlePtr m_target;
    world::ObjectHandlePtr m_lockNotified;
    bool m_relockPending = false;
    bool m_relockArmed = false;
    world::ObjectHandlePtr m_relockCandidate;
    int m_relockStartTick = 0;
};

class FixedTargetRuntime final : public ProjectileComponentRuntime<ISeekComp, kIdProjSeekComp, FixedTargetComp> {
public:
    static core::IRefCounted* create(FixedTargetComp* component);

    bool needsUpdate() override { return true; }
    bool update(float dt, int flags) override;
    void onLaunch() override { m_target = world::ObjectHandlePtr(); }
    void setTarget(world::IObject* target, bool armRelock) override;
    world::IObject* getTarget() override;
    int getTrackingDelayTicks() override { return getTemplate()->getTrackingDelayTicks(); }
    float getMaxDistLock() override { return 9999.0f; }
    float getMaxAngleLock() override { return 0.7853982f; }

private:
    explicit FixedTargetRuntime(FixedTargetComp* component) : ComponentRuntime(component) {}

    world::ObjectHandlePtr m_target;
};

} // namespace game
