#pragma once
// The per-firearm half every target component shares: the current target
// object and its lock, the lock warning to the occupants of the locked
// vehicle (and its withdrawal), the range and activity upkeep of a lock,
// the connection effect shown while locked, and the switch to a linked
// weapon when the lock changes. The members decide how a target is found
// and what launched objects are given.

#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>

namespace world {
class IPlayerControlObject;
}

namespace game {

class GenericFireArm;

// Target systems.
enum TargetSystemKind : int {
    TSNone = 0,
    TSHeatSeeking = 1,
    TSLaserGuided = 2,
    TSWireGuided = 3,
    TSTVGuided = 4,
    TSParabellic = 5,
};

class TargetCompRuntime : public WeaponComponentRuntime<ITargetComp, kIdTargetComp, TargetComp> {
public:
    // Positions past this many are left out of the seat mask.
    static constexpr int kSeatMaskPositions = 32;
    // Object flag 2 shows the connection effect.
    static constexpr std::uint32_t kConnectionEffectShown = 2;

    // IWeaponComponent
    void init(const WeaponComponentInitArgs& args) override;
    void update(float dt, int flags) override;
    // A press or hold of a fire input: with the lock in the state the
    // template names, the linked weapon becomes the vehicle's active one and
    // the input is consumed (false).
    bool onFireInput(bool held, bool alternate) override;
    void activate() override;
    void deactivate(bool) override;

    // ITargetComp
    void setModeBit(bool on) override;
    bool getRemoteLock() override;
    void setZoomLevel(int level) override { m_zoomActive = level > 0; }
    void setAimReady(bool ready) override { m_aimReady = ready; }
    world::IObject* getTarget() override;
    bool hasLock() override { return getTarget() && m_locked; }
    void setTarget(world::IObject* target, bool locked, world::IObject* lockObject) override;
    bool takeTargetChanged() override;
    int getTargetSystem() override { return getTemplate()->getTargetSystem(); }
    float getMaxLockDistance() override;
    bool isConnectionEffectShown() override;
    int getTargetInput() override { return 64; }

    // The target id of the current target (0 without one).
    int getTargetId();
    virtual bool hasActiveMissile() { return false; }

    bool isLocked() const { return m_locked; }
    std::uint32_t getLockedSeatMask() const { return m_lockedSeatMask; }
    world::IObject* getLockObject() const { return m_lockObject.get(); }
    world::IObject* getLockChangeWeapon() const { return m_lockChangeWeapon.get(); }
    world::IObject* getConnectionEffectObject() const { return m_connectionEffectObject.get(); }
    bool isZoomActive() const { return m_zoomActive; }

    // The target type of the firearm's projectile: its seek component's
    // (closest-target first, then fixed-target), else 0.
    int getProjectileTargetType();

protected:
    explicit TargetCompRuntime(TargetComp* component);

    // The firearm holding the component (null before it is initialised or
    // on another kind of holder).
    GenericFireArm* getFireArm() const;
    // The simulation tick, signed, so ticks set below zero compare as such.
    static long long now();
    // Replaces the target with no other effect.
    void replaceTarget(world::IObject* target);
    // The vehicle the firearm's player sits in when its template is a
    // player-controlled object template, else null.
    world::IPlayerControlObject* getPlayersVehicle() const;
    // Drops the lock, keeping the target.
    void unlock() { setTarget(getTarget(), false, nullptr); }
    void markTargetChanged() { m_targetChanged = true; }

private:
    // Finds the linked weapon and the connection effect among the
    // firearm's relatives.
    void resolveLinks();
    void sendLockWarning(world::IObject* lockObject);

    world::ObjectHandlePtr m_target;
    bool m_locked = false;
    world::ObjectHandlePtr m_lockObject;
    std::uint32_t m_lockedSeatMask = 0;
    world::ObjectHandlePtr m_lockChangeWeapon;
    long long m_lastWeaponSwitchTick = -1;
    world::ObjectHandlePtr m_connectionEffectObject;
    bool m_zoomActive = false;
    bool m_aimReady = true;
    bool m_targetChanged = false;

protected:
    bool isAimReady() const { return m_aimReady; }
};

} // namespace game
