#pragma once
// The per-firearm half every fire component shares: the trigger, the
// seeded start delay, the end of a shot and the refire it may ask for, the
// fire-rate modes and the tilt test. The concrete fire components decide
// when a shot starts and what it launches.

#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/ObjectHandle.h"

namespace world {
class IPlayer;
class IPlayerControlObject;
} // namespace world

#include <vector>

namespace game {

class GenericFireArm;
class IProjectile;

// Fire states.
enum FireState : int {
    FSIdle = 0,
    FSStartDelay = 1,
    FSStartDelayElapsed = 2,
    FSLaunchDelay = 3,
    FSShooting = 4,
};

// The fire transform's position moved by the start offset along its axes
// (right, up, forward); the position itself when the result is not finite.
math::Vec3 fireStartPoint(const math::Mat4& transform, const math::Vec3& offset);

// Fire-rate modes.
enum FireRateMode : int { FRSingle = 0, FRBurst = 1, FRAutomatic = 2 };

class FireCompRuntime : public WeaponComponentRuntime<IFireComp, kIdFireComp, FireComp> {
public:
    // The seed offset of the start-delay draw.
    static constexpr int kStartDelaySeedOffset = 3323;
    static constexpr std::int32_t kInitialRandomState = 1973272912;

    // IWeaponComponent
    // Sorts the firearm's children into zoom and fire effects.
    void init(const WeaponComponentInitArgs& args) override;
    // A start delay or a launch delay that has just passed.
    bool pollDelayedFire() override;
    void onFireInputSelected(bool alternate) override;
    // Every call is a press or a hold of a fire input (releases are the
    // firearm's own business): refused at a forbidden tilt or while the
    // player's current input is the ignored one, else the trigger is held.
    bool onFireInput(bool held, bool alternate) override;
    void onShotComplete(int tick) override;
    bool allowReload(int) override { return m_state == FSIdle; }
    void onAmmoStateChanged(int ammoState) override;
    void resetBurst() override { m_burstCount = 0; }
    void endBurst(bool) override;
    void activate() override;
    // The silo list is emptied whatever the object.
    void releaseLaunchedObject(world::IObject*) override { m_destroyList.clear(); }
    // Every launched object that still exists hears event 32 (projectiles)
    // or 33 (anything else) with the firearm's keep value.
    void notifyLaunchedObjects() override;

    // IFireComp
    int getFireState() override { return m_state; }
    // A shot spends ammunition: an empty magazine refuses it.
    bool needsAmmo(int) override { return true; }
    int getPrimaryInput() override { return getTemplate()->getFireInput(); }
    int getAltInput() override { return getTemplate()->getAltFireInput(); }
    bool wantsToFire() override { return pollDelayedFire(); }
    void noteInput(int input, unsigned tick) override;
    bool nextFireRate() override;
    bool hasFireRate(int mode) override;
    bool takeRefireRequest() override;
    bool takeShotFinished() override;
    int getShotFinishedTick() override { return m_shotFinishedTick; }
    void setAmmoCounts(int a, int b) override;
    void setNotZoomed(int value) override { m_notZoomed = value; }
    int getFireRate() override { return m_fireRate; }
    void setFireRate(int mode) override { m_fireRate = mode; }
    // The fire value a restored or received state carries is the fire
    // rate; one the template does not list is refused.
    bool acceptsFireValue(int value) override { return hasFireRate(value); }
    void setFireValue(int value) override
    {
        if (hasFireRate(value))
            m_fireRate = value;
    }
    void setLastFireTick(int tick) override { m_lastFireTick = tick; }
    int getLastFireTick() override { return m_lastFireTick; }
    void setStartDelayPending(bool value) override { m_startDelayPending = value; }
    bool isStartDelayPending() override { return m_startDelayPending; }
    int getBurstSize() override { return getTemplate()->getBurstSize(); }
    int getRemainingBatch() override { return m_remainingBatch; }
    int getBurstCount() override { return m_burstCount; }
    int getShotObjectCount() override { return static_cast<int>(m_shotObjects.size()); }
    world::IObject* getShotObject(int index) override
    {
        return index >= 0 && index < getShotObjectCount() ? m_shotObjects[static_cast<std::size_t>(index)] : nullptr;
    }
    int getRoundsPerMinute() override { return getTemplate()->getRoundsPerMinute(); }
    bool getFiresThroughHudSystem() override { return getTemplate()->getFiresThroughHudSystem(); }
    bool canFireAtCurrentTilt() override;
    float getFireLaunchDelay() override { return getTemplate()->getFireLaunchDelay(); }
    // A strike fires after the shot's own launch delay, from one barrel.
    float getStrikeDelay() override { return getTemplate()->getFireLaunchDelay(); }
    int getLaunchPointCount() override { return 1; }

    // The fire transform of the next shot (also kept as the latest one):
    // normalised axes, moved by the template's start position.
    math::Mat4 getFireTransform() override;
    // Objects of the latest shot in launch order; a null stands for one
    // left to the server. Valid only during the shot that made them.
    const std::vector<world::IObject*>& getShotObjects() const { return m_shotObjects; }
    // Launched objects kept for the world limit and the holder's end.
    std::size_t getLaunchedObjectCount() const { return m_launchedObjects.size(); }
    world::IObject* getLaunchedObject(std::size_t index) const { return m_launchedObjects[index].get(); }
    const std::vector<world::ObjectHandlePtr>& getDestroyList() const { return m_destroyList; }
    // The velocity the latest shot gave its projectiles.
    const math::Vec3& getLaunchVelocity() const { return m_launchVelocity; }

    bool isTriggerHeld() const { return m_triggerHeld; }
    int getStartDelayTicks() const { return m_startDelayTicks; }
    int getReloadTick() const { return m_reloadTick; }
    int getAmmoCount(int index) const { return m_ammoCounts[index & 1]; }
    int getNotZoomed() const { return m_notZoomed; }
    // The object id of the last projectile launched (-1: none yet).
    int getLastProjectileId() const { return m_lastProjectileId; }
    // The tick the running shot ends at (0: none).
    int getNextShotTick() const { return m_nextShotTick; }
    int getCompanionCountdown() const { return m_companionCountdown; }

protected:
    explicit FireCompRuntime(FireComp* component);

    // The simulation tick the components count their times in.
    static int now();

    // The firearm holding the component (null before it is initialised or
    // on another kind of holder).
    GenericFireArm* getFireArm() const;
    void setState(int state) { m_state = state; }
    void setTriggerHeld(bool value) { m_triggerHeld = value; }
    void setRemainingBatch(int value) { m_remainingBatch = value; }
    void setBurstCount(int value) { m_burstCount = value; }
    // Starts the template's start delay when the trigger is held, none runs,
    // the burst has not begun and the delay is set; true when it started
    // (the shot waits in state 1).
    bool beginStartDelay();
    // The shot waits for its start delay: one runs, or one starts now.
    bool waitsForStartDelay()
    {
        if (m_startDelayPending)
            return true;
        return m_triggerHeld && beginStartDelay();
    }
    // Launches one shot's batch; true when something was launched.
    bool launchProjectile();
    // The launch velocity along the transform's forward axis (capped).
    math::Vec3 computeLaunchVelocity(const math::Mat4& fireTransform);
    // Makes one projectile of the template at the transform and gives it
    // its owner data and velocity (the one-projectile steps); null when
    // nothing was made.
    world::IObject* createAndLaunchOne(world::IObjectTemplate* projectileTemplate, const math::Mat4& fireTransform,
                                       const math::Vec3& velocity);
    void clearShotObjects() { m_shotObjects.clear(); }
    // A shot entry of a shot that launches nothing of its own (null).
    void addShotObject(world::IObject* object) { m_shotObjects.push_back(object); }
    // Ends the shot without the burst or refire rules (a shot that fell due
    // while the weapon was away): idle, finished at the tick.
    void markShotFinished(int tick)
    {
        m_state = FSIdle;
        m_shotFinished = true;
        m_shotFinishedTick = tick;
    }
    // Sends object event 0 with the holder's player to every child of the
    // firearm (the start effects of a delayed shot).
    void startChildEffects();
    // The launch delay of a shot: started in state 3 unless one runs or the
    // shot is past it; true when it started.
    bool beginLaunchDelay(int delaySteps);
    // A running launch delay that has passed its steps ends in state 4
    // (trigger released); true then.
    bool pollLaunchDelay(int delaySteps);
    bool isLaunchPending() const { return m_launchPending; }
    void cancelLaunchDelay() { m_launchPending = false; }
    void setNextShotTick(int tick) { m_nextShotTick = tick; }
    bool isShotDue(int now) const { return m_nextShotTick != 0 && now >= m_nextShotTick; }
    // A shot that fell due while the weapon was away ends at its due tick,
    // its launch delay dropped: true when one did.
    bool endDueShot();
    void onHolderDestroyed() override { notifyLaunchedObjects(); }

    // Creates one projectile object at the transform: through the game
    // server for a networked template, else the object manager.
    world::IObject* createProjectileObject(world::IObjectTemplate* projectileTemplate, const math::Mat4& fireTransform);
    void setCompanionCountdown(int value) { m_companionCountdown = value; }

private:
    // The owner data, launch and velocity every launched projectile gets.
    void launchOwnedProjectile(IProjectile* projectile, world::IObject* object, world::IPlayerControlObject* carrier,
                               world::IObject* carrierObject, world::IPlayer* player, const math::Vec3& velocity);
    void launchCompanion(IProjectile* leader, world::IObjectTemplate* projectileTemplate,
                         const math::Mat4& fireTransform, world::IPlayerControlObject* carrier,
                         world::IObject* carrierObject, world::IPlayer* player, const math::Vec3& velocity);
    bool pollStartDelay();
    void keepLaunchedObject(world::IObject* object);
    void launchVehicle(world::IObject* vehicle);
    void startEffects();

    int m_fireRate = FRAutomatic;
    int m_state = FSIdle;
    bool m_triggerHeld = false;
    bool m_startDelayPending = false;
    int m_startDelayTicks = 0;
    int m_lastFireTick = 0;
    int m_reloadTick = 0;
    int m_burstCount = 0;
    bool m_refireRequest = false;
    bool m_shotFinished = false;
    int m_shotFinishedTick = 0;
    int m_fireInputTick = 0;
    int m_altFireInputTick = 0;
    int m_ammoCounts[2] = {0, 0};
    int m_notZoomed = 1;
    int m_remainingBatch = 0;
    int m_lastProjectileId = -1;
    int m_companionCountdown = 0;
    int m_launchDelayStart = 0;
    bool m_launchPending = false;
    int m_nextShotTick = 0;
    std::vector<world::IObject*> m_shotObjects;
    std::vector<world::ObjectHandlePtr> m_launchedObjects;
    std::vector<world::ObjectHandlePtr> m_destroyList;
    std::vector<world::ObjectHandlePtr> m_zoomEffects;
    std::vector<world::ObjectHandlePtr> m_fireEffects;
    math::Mat4 m_fireTransform;
    math::Vec3 m_launchVelocity;
    math::RandomGenerator m_random{kInitialRandomState};
};

} // namespace game
