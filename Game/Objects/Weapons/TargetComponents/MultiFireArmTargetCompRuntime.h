#pragma once
// The lock-on target of heat-seeking and laser-guided weapons: each step,
// while the weapon is its vehicle's active one and ready to aim, the best
// target in the lock cone is searched; a new candidate is taken unlocked
// and locks after the lock delay; a lock that loses its target holds for
// the lose-lock delay and comes back when the target is seen again. A shot
// hands the locked target to the projectile, and the next lock needs no
// delay.

#include "Game/Objects/Weapons/TargetComponents/TargetCompRuntime.h"

namespace game {

class MultiFireArmTargetCompRuntime final : public TargetCompRuntime {
public:
    // The lock-start tick a shot leaves behind: far enough back that the
    // next target locks at once.
    static constexpr long long kLockStartAfterShot = -70;
    // Ticks after a lock at which the laser-guided lock is announced.
    static constexpr long long kAcquiredAnnounceTicks = 35;
    static constexpr float kDegreesToRadians = 0.0174533f;

    static core::IRefCounted* create(MultiFireArmTargetComp* component)
    {
        return asCreated(new MultiFireArmTargetCompRuntime(component));
    }

    void update(float dt, int flags) override;
    void onProjectileLaunched(const ShotRecord& shot) override;
    void setTarget(world::IObject* target, bool locked, world::IObject* lockObject) override;

    long long getLockStartTick() const { return m_lockStartTick; }
    bool isLosingLock() const { return m_losingLock; }
    bool isAcquiredPending() const { return m_acquiredPending; }
    world::IObject* getNotifiedProjectile() const { return m_notifiedProjectile.get(); }

private:
    explicit MultiFireArmTargetCompRuntime(MultiFireArmTargetComp* component);
    const MultiFireArmTargetComp* multiTemplate() const;
    // The best target in the lock cone, or null when the weapon is not its
    // vehicle's active one or not ready to aim.
    world::IObject* findCandidate();

    long long m_lockStartTick = 0;
    bool m_losingLock = false;
    long long m_loseLockStartTick = 0;
    bool m_acquiredPending = false;
    // The last launched projectile, told when the lock is lost.
    world::ObjectHandlePtr m_notifiedProjectile;
};

} // namespace game
