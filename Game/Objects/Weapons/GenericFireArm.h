#pragma once
// GenericFireArm: the world object of every weapon and hand-held tool. It
// fires nothing itself: its runtime components (fire, ammo, zoom, sound,
// recoil, target, deviation, animation, gun sway) do, and the object holds
// the links to them and the state between them: selection, the use delay,
// heat, the idle timer, kept projectiles, the partner weapon whose sound and
// animation it can borrow, and a recorded state waiting to be applied.

#include "Game/Objects/Game/AnimatedBundle.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Game/IKitItem.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectHandle.h"

#include <deque>

namespace world {
class IRadioEvents;
}

namespace game {

class GenericFireArmTemplate;

// The member count of a squad, or -1 when there is no squad manager or no
// such squad. The game logic publishes it; while it is null no weapon is
// locked by squad size.
using FireArmSquadMemberCount = int (*)(int team, int squadId);
extern FireArmSquadMemberCount g_fireArmSquadMemberCount;

// The recorded state restoreState takes: rounds in the current magazine,
// fire value, number of magazines, zoom level, fire-mode bits, heat (the
// bits of a float).
struct FireArmSnapshot {
    int rounds = 0;
    int fireValue = 0;
    int magazines = 0;
    int zoomLevel = 0;
    int fireModeBits = 0;
    int heatBits = 0;
};

class GenericFireArm : public AnimatedBundle, public world::IItem, public IKitItem, public IFireArm {
public:
    explicit GenericFireArm(GenericFireArmTemplate* objectTemplate);

    int addRef() override { return AnimatedBundle::addRef(); }
    int getRefCount() override { return AnimatedBundle::getRefCount(); }
    int release() override { return AnimatedBundle::release(); }
    void* queryInterface(int interfaceId) override;

    // World object.
    void initialize() override;
    // With the AI library running and a weapon template named like the
    // object template's AI template: the weapon's AI weapon information,
    // attached and started with the weapon.
    void attachAIWeaponInformation();
    void restoreFromObjectCache() override;
    void disableCachedObject() override;
    void destroy(bool calledDirectly) override;
    void update(float dt, int flags) override;
    // Object actions (a = the sending object, when any); ignored while
    // suppressed (b not 0) or while the weapon is not selected.
    void handleEvent(int event, int a, int b) override;
    // The input dispatcher for one action of a player (null: none).
    void handleAction(int action, world::IPlayer* player) override;
    // The trigger check: true when the weapon may fire on this input.
    bool tryFire(bool held, bool alternative);
    // The same with the muzzle check already made.
    bool tryFire(bool held, bool alternative, bool obstructed);
    // The firing pipeline.
    void fire(int state, bool automatic);
    // Five rays from the muzzle (one along its axis, four around it at the
    // obstruction radius) against everything with collision but the owner's
    // own object tree: true when one hits.
    bool isObstructed();
    // Hands one launched object to the deviation component (which first
    // takes an input step of its own when none came before) and, unless it
    // trails its batch, to the recoil, target and zoom components.
    void reportLaunchedObject(const ShotRecord& shot);
    // Hands every object of the shot just fired to the components that
    // act on launched objects, with its place in the shot.
    void reportShotObjects(int state, int rounds);
    // A zoom action, and a zoom level set with its cue.
    void stepZoom(int action);
    void setZoomLevel(int level);
    // Reload test and start.
    bool canReload(int request);
    void startReload();
    void setForcePrimaryInput(bool on) override { m_forcePrimaryInput = on; }
    void setForceAltInput(bool on) override { m_forceAltInput = on; }
    // The strike stamp seeds the fire component's start-delay draw.
    void setStrikeStamp(unsigned tick) override { m_fireSeed = static_cast<int>(tick); }
    // A strike reads the fire component's delay and barrels and aims
    // through the deviation component's target points and directions.
    float getStrikeDelay() override;
    int getLaunchPointCount() override;
    math::Vec3 getLaunchPoint(const math::Vec3& target, int index) override;
    void setLaunchDirection(const math::Vec3& direction, int index) override;
    void setForcedInputs(bool primary, bool alternative)
    {
        m_forcePrimaryInput = primary;
        m_forceAltInput = alternative;
    }

    // world::IItem
    int getItemIndex() override;
    int getItemTeam() override { return 0; }
    bool isKit() override { return false; }
    int getSecondItemValue() override { return m_itemType; }
    void attach(world::IPlayer* player, world::IObject* holder) override;
    void detach(world::IPlayer* player, world::IObject* holder) override;
    void activate() override;
    // The holder no longer uses it: put away.
    void stopUsing() override { putAway(); }

    // IKitItem
    world::IObject* getKitItemObject() override { return this; }

    // Partner weapons: mode 0 normal, 1 link time (nothing stopped or
    // started), 2 deselect.
    void borrowComponents(GenericFireArm* weapon, int mode);
    // Kept projectiles.
    void keepProjectile(world::IObject* projectile);
    // The first kept projectile that still exists, or null.
    world::IObject* takeKeptProjectile();
    int getKeptCount() const { return static_cast<int>(m_keptProjectiles.size()); }
    // A projectile this weapon launched ended its flight (once per flight).
    void onProjectileEnded(world::IObject* projectile);
    int getEndedFlightCount() const { return m_endedFlights; }
    // Takes the weapon out of its carrier's hands.
    void putAway();
    // Carries the busy test: the asking component is left out; without one
    // an overheated weapon is busy too.
    bool isBusy(IWeaponComponent* asking, bool ignoreUseDelay);
    // The input hold-off (the tick before which a recorded state waits).
    void extendHoldOff(bool includeLatency);
    // Keeps the weapon in use for at least "wp-delay-ticks" steps from now.
    void extendUseDelay();
    unsigned getHoldOffUntil() const { return m_holdOffUntil; }
    void applySnapshot();
    bool isRestorePending() const { return m_restorePending; }
    float getIdleTimer() const { return m_idleTimer; }
    bool isSelected() const { return m_selected; }
    unsigned getUseDelayEnd() const { return m_useDelayEnd; }
    GenericFireArmTemplate* getFireArmTemplate() const { return m_template; }
    void setHeatMultiplier(float value) { m_heatMultiplier = value; }
    // The heat added by one firing that launches projectiles.
    void addFiringHeat();
    void setComponentFlag(bool value) { m_componentFlag = value; }
    // A thrown weapon's strength while it is held back (the flag says one
    // is set); a shot reports it to the components, 1 without one.
    void setThrowStrength(float value, bool set)
    {
        m_throwStrength = value;
        m_throwStrengthSet = set;
    }
    float getThrowStrength() const { return m_throwStrength; }
    bool hasThrowStrength() const { return m_throwStrengthSet; }
    // The camouflage factor a camouflage device sets: 1.0, or the level + 1
    // while its holder's protection level is raised.
    void setCamouflageFactor(float factor) { m_camouflageFactor = factor; }
    float getCamouflageFactor() const { return m_camouflageFactor; }
    // The seed of the fire component's start-delay draw (0: none, the
    // current tick stands in).
    void setFireSeed(int seed) { m_fireSeed = seed; }
    int getFireSeed() const { return m_fireSeed; }

    // IFireArm
    float getFactor() override { return 1.0f; }
    // The fire component's fire rate (0 single, 1 burst, 2 automatic).
    int getFireValue5() override { return m_fire ? m_fire->getFireRate() : 0; }
    int getFireValue6() override { return 0; }
    bool isFiring() override { return m_fire && m_fire->getFireState() > 0; }
    bool isReady() override { return !isBusy(nullptr, false); }
    float getHeat() override;
    void setHeat(float heat) override;
    bool isOverheated() override { return getHeat() >= 1.0f; }
    bool usesHeat() override;
    bool getComponentFlag() override { return m_componentFlag; }
    int getPrimaryFireInput() override { return m_fire ? m_fire->getPrimaryInput() : 64; }
    int getAltFireInput() override { return m_fire ? m_fire->getAltInput() : 64; }
    bool fireNeedsAmmo(int mode) override { return m_fire && m_fire->needsAmmo(mode); }
    int getAmmoValue17() override { return 0; }
    bool getAmmoFlag18() override { return false; }
    float getAmmoFloat19() override { return 0.0f; }
    void setMagazineRounds(int index, int rounds) override;
    void setFireValue21(int value) override
    {
        if (m_fire)
            m_fire->setFireValue(value);
    }
    void setZoomLevelDirect(int level) override;
    void setFireValue23(int) override {}
    void setAmmoValue24(int) override {}
    int getAmmoValue25() override { return 0; }
    void restoreState(const void* snapshot) override;
    world::IPlayer* getOwner(bool evenIfInactive) override;
    void setOwner(world::IPlayer* player) override;
    math::Mat4 getMuzzleTransform() override { return m_fire ? m_fire->getFireTransform() : math::Mat4::identity(); }
    void noOperation30() override {}
    bool getAmmoFlag31() override { return false; }
    bool getAmmoFlag32() override { return false; }
    // Adds a units of ammunition (b: only test, c: as magazines, d: as
    // rounds); answers what is left of a.
    float getAmmoValue33(float a, float b, float c, float d) override;
    // An ammunition offer of a percent of a full load, carried out when b
    // is not 0; answers the part not taken (all of it while the ammunition
    // takes no resupply).
    float getAmmoValue34(float a, float b) override;
    int getTotalRounds() override;
    bool isItemReady() override { return isReady(); }
    float getAmmoFloat37() override { return 0.0f; }
    int getAmmoValue38() override { return 0; }
    float getAmmoFloat39() override { return 0.0f; }
    int getFireValue40() override { return 0; }
    int getMagazineRounds(int index) override;
    int getMaxMagazines() override { return m_ammo ? m_ammo->getMaxMagazines() : 0; }
    void setMagazineCount(int n) override;
    int getMagazineCount() override { return m_ammo ? m_ammo->getMagazineCount() : 0; }
    int getZero45() override { return 0; }
    int getMagazineSize() override { return m_ammo ? m_ammo->getMagazineSize() : 0; }
    int getAmmoValue47() override { return 0; }
    bool getPickupEnabled() override;
    float getAmmoFloat49() override { return 0.0f; }
    bool getAmmoFlag50() override { return false; }
    bool getAmmoFlag51() override { return true; }
    bool getAmmoFlag52() override { return false; }
    bool getAmmoFlag53() override { return false; }
    void deactivateAmmo(int value) override;
    bool getFireFlag55() override { return false; }
    void setSwitchToWeapon(world::IObject* weapon) override { m_switchToWeapon = weapon; }
    // The record is the holder's input frame; value not 0 means the holder
    // is disturbed.
    void feedDeviation(const void* record, float value) override;
    float getDeviation58() override { return m_deviation ? m_deviation->getMinDeviation() : 0.0f; }
    float getDeviation59() override { return m_deviation ? m_deviation->getMaxDeviation() : 0.0f; }
    float getDeviation60() override { return m_deviation ? m_deviation->getDeviation() : 0.0f; }
    void setDeviation61(float value) override
    {
        if (m_deviation)
            m_deviation->setAIDeviation(value);
    }
    math::Vec3 getDeviationVector() override { return math::Vec3(0.0f, 0.0f, 0.0f); }
    void setDeviation63(float, float) override {}
    bool getRecoilFlag64() override { return m_recoil && m_recoil->hasRecoilForce(); }
    // The sideways and the upward recoil force.
    RecoilDistribution getRecoilDistribution1() override;
    RecoilDistribution getRecoilDistribution2() override;
    bool getRecoilFlag67() override { return m_recoil && m_recoil->isGoBackOnRecoil(); }
    float getFactor68() override { return 1.0f; }
    float getRecoilFloat69() override { return m_recoil ? m_recoil->getZoomModifier() : 1.0f; }
    const void* getRecoilRecord() override;
    // The aim recoil of this step, upward and sideways.
    float getRecoilFloat71() override { return m_recoil ? m_recoil->getRecoilUp() : 0.0f; }
    float getRecoilFloat72() override { return m_recoil ? m_recoil->getRecoilLeftRight() : 0.0f; }
    int getZoomValue73() override { return 0; }
    int getZoomValue74() override { return -1; }
    int getZoomLevel() override { return m_zoom ? m_zoom->getZoomLevel() : 0; }
    float getZoomFactor() override { return m_zoom ? m_zoom->getZoomFactor() : 1.0f; }
    float getZoomValue77(int) override { return -1.0f; }
    bool getSoundFlag78() override { return m_sound && m_sound->isNoisy(); }
    void setFireModeBits(unsigned bits) override;
    unsigned getFireModeBits() override;
    int getTargetValue81() override { return 0; }
    bool getTargetFlag82() override { return false; }
    int getFireValue83() override { return -1; }
    // The aim start and aim point to the target component's guidance.
    void onTargetInput(float a, float b, float c, float d, float e, float f) override
    {
        if (m_target)
            m_target->aimGuidance(math::Vec3(a, b, c), math::Vec3(d, e, f));
    }
    int getTargetValue85() override { return 0; }
    float getTargetFloat86() override { return 0.0f; }
    float getProjectileSeekValue() override { return 0.0f; }
    bool getTrue88() override { return true; }
    bool getFalse89() override { return false; }
    void broadcastValue(int) override {}
    void setFireValue91(int) override {}
    bool isSelectable() override;
    bool canLeave() override;
    int getTargetValue94() override { return 0; }
    world::IObject* getVisual() override;
    int getFireValue96() override { return 0; }
    bool getTargetFlag97() override { return false; }
    bool isLockedBySquadSize() override;
    bool getFireFlag99() override { return false; }
    bool testFireValue100(int) override { return false; }
    bool testFireValue101(int) override { return false; }
    int getAltItemIndex() override;
    int getItemIndexOverride() const { return m_itemIndexOverride; }
    void setItemIndex(int index) override { m_itemIndexOverride = index; }
    void select() override;
    void deselect() override;
    bool getFalse107() override { return false; }
    float getVelocity() override;
    world::IObjectTemplate* getProjectileTemplate() override;
    void noOperation110() override {}
    void noOperation111() override {}
    // The holder's input step reaches the deviation.
    void receivePlayerInput(const io::PlayerInputFrame& input, bool jumpOrLie) override;
    // The holder's input frame passes through the gun sway (look axes
    // changed in place); nothing without one.
    void applyGunSway(io::PlayerInputFrame& input, float dt) override;

protected:
    ~GenericFireArm() override;

private:
    // After the fire component's step: a finished shot is reported to the
    // ammo, zoom and animation components, and a refire the fire component
    // asks for is fired when the ammo component agrees (else the burst ends).
    void finishShotAndRefire();
    // The player's vehicle keeps the input for its own weapon toggle.
    bool vehicleClaimsInput(world::IPlayer* player, int input);
    // Near a titan, a press changes to the weapon the template names: true
    // when it was found and took over.
    bool switchToTitanWeapon(world::IPlayer* player);
    // Cool-down from the last sample to now (also on select).
    void coolDown();
    // The shot's report to the ammo and sound components; loadedBefore is
    // the loaded magazine before the shot (-1: unlimited or no ammo).
    void onFired(int state, int roundsFired, int loadedBefore);
    // The sound component's shot record: its round count and burst cap.
    void reportShotSound(int fireState, int rounds, int loadedBefore);
    // Fire, zoom and target allow a reload.
    bool canReloadWithoutAmmo();
    void setActiveInput(int input);
    void fetchComponents();
    void linkComponents();
    void clearComponentLinks();
    void destroyKeptProjectiles();
    void resetWeaponComponent();
    // The object's radio component, or null.
    world::IRadioEvents* radio();
    world::IObject* findBlockedRotBundle();
    // The nearest player-control object from the weapon upward.
    world::IObject* findCarrier();
    bool isCarriersActiveWeapon(world::IObject* carrier);
    template <class Component>
    void activateComponent(Component* component)
    {
        if (component)
            component->activate();
    }

    GenericFireArmTemplate* m_template;
    int m_fireSeed = 0;
    bool m_primaryFireHeld = false;
    // Set while a change to the titan weapon hands over the press, on both
    // weapons, so the chain stops after one change.
    bool m_changingToTitanWeapon = false;
    world::IObject* m_blockedRotBundle = nullptr;
    bool m_blockedRotBundleLooked = false;
    IFireComp* m_fire = nullptr;
    IZoomComp* m_zoom = nullptr;
    ISoundComp* m_sound = nullptr;
    IAmmoComp* m_ammo = nullptr;
    IRecoilComp* m_recoil = nullptr;
    ITargetComp* m_target = nullptr;
    IDeviationComp* m_deviation = nullptr;
    IAnimationComp* m_animation = nullptr;
    IGunSwayComp* m_sway = nullptr;
    GenericFireArm* m_partner = nullptr;
    GenericFireArm* m_borrowedFrom = nullptr;
    ISoundComp* m_ownSound = nullptr;
    IAnimationComp* m_ownAnimation = nullptr;
    float m_heat = 0.0f;
    float m_heatMultiplier = 1.0f;
    float m_heatSample = 0.0f;
    unsigned m_heatSampleTick = 0;
    int m_itemType;
    int m_itemIndexOverride = -1;
    bool m_selected = false;
    unsigned m_useDelayEnd = 0;
    unsigned m_deselectTick = 0;
    bool m_componentFlag = false;
    float m_throwStrength = 0.0f;
    bool m_throwStrengthSet = false;
    float m_camouflageFactor = 1.0f;
    float m_idleTimer = 10.0f;
    world::IPlayer* m_owner = nullptr;
    bool m_restorePending = false;
    unsigned m_holdOffUntil = 0;
    FireArmSnapshot m_snapshot;
    world::IObject* m_switchToWeapon = nullptr;
    EventCounter m_inputCounters[3];
    std::deque<world::ObjectHandlePtr> m_keptProjectiles;
    bool m_forcePrimaryInput = false;
    bool m_forceAltInput = false;
    unsigned m_soundRestartTick = 0;
    int m_endedFlights = 0;
};

// The object's firearm object when it is one, else null.
GenericFireArm* asGenericFireArm(world::IObject* object);

} // namespace game
