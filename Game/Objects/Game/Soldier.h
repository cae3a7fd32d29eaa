#pragma once
// Soldier: the world object a player controls on foot. It is a bundle with
// the player-control interface (50373) and the soldier interface (50391):
// it keeps its template's item slots, its pose and the pose it wants, its
// look and movement state, its sprint state and input event counters, its
// two skeletons with their animation players, and the marks of death and
// revival. This file holds the object as a whole: construction, reset, the
// object cache, destruction, hits, the event table and the tree-visibility
// walk.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Game/IItemContainer.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/SoldierAnimationState.h"
#include "Game/Objects/Game/SoldierSoundComponent.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Game/Objects/Game/SprintState.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace anim {
class AnimationSystemInstance;
class RagDoll;
class Skeleton;
} // namespace anim

namespace world {
class IArmorComponent;
}

namespace game {

class IFireArm;

// Character modes.
enum SoldierCharacterMode : int {
    CMFirstPerson = 0,
    CMThirdPerson = 1,
};

// Object events the soldier reads or sends.
enum SoldierEvent : int {
    SEFired = 6,
    SEUsed = 10,
    SEDestroyed = 24,
    SERevived = 25,
    SEZoom = 28,
    SESprintContinue = 41,
    SESprintStart = 42,
    SESound = 54,
    SEBeforePoseChange = 66,
    SEAfterPoseChange = 67,
};

// Maximum speeds by speed index: lying, crouching, standing zoomed,
// standing, sprinting, swimming, swimming and sprinting.
inline constexpr float kSoldierSpeedTable[7] = {0.8f, 2.0f, 1.5f, 3.9f, 6.3f, 2.1f, 3.645f};

// A content check that does not stop anything: reported at level 8.
void soldierMoveReport(const char* expression, const std::string& text);

// The soldiers' tweak variables with their defaults; once at start-up.
void registerSoldierTweakVariables();

// The template classes of input-receiving children.
bool isInputReceivingClass(int templateClass);

// The soldier's fields the per-step code reads and writes; plain values so
// that tests and the networked state can see them whole.
struct SoldierState {
    float yaw = 0.0f;
    float smoothedForward = 0.0f;
    float smoothedStrafe = 0.0f;
    float pitch = 0.0f;
    float lookYawOffset = 0.0f;
    float lookAccumulator = 0.0f;
    float lookPitchAccumulator = 0.0f;
    float stepYaw = 0.0f;
    float stepPitch = 0.0f;
    float stepRoll = 0.0f;
    float pendingBodyTurn = 0.0f;
    int pose = SPStanding;
    int wantedPose = SPStanding;
    int speedIndex = 3;
    float transitionElapsed = 0.0f;
    float transitionDuration = 0.0f;
    float transitionStartSpeed = 0.0f;
    float jumpTimers[2] = {-1.0f, -1.0f};
    bool falling = false;
    bool inWater = false;
    bool touched = false;
    int inputFlags = 0;
    float blockInputTimer = 0.0f;
    // T1 to T7.
    float timers[7] = {};
};

// The values the soldier keeps for its network state alone, with neutral
// defaults: no other part of the soldier reads them yet.
struct SoldierNetState {
    float secondPitch = 0.0f;
    float roll = 0.0f;
    bool itemRaised = false;
    bool poseBlock[2] = {false, false};
    bool fullResend = false;
    bool visualFlag = false;
    bool updatedFromNetwork = false;
    float signedValue = 0.0f;
    int ladderId = 0;
    float ladderPosition = 0.0f;
    float controlLevel = 0.0f;
    bool controlFlag = false;
    int itemState = 0;
    // A dead soldier's ragdoll may be sent in the ragdoll form.
    bool ragdollUpdateAllowed = true;
};

class Soldier : public world::Bundle, public world::IPlayerControlObject, public ISoldier, public IItemContainer {
public:
    static constexpr float kCollisionRadius = 0.25f;
    static constexpr float kStandHeight = 1.7f;
    static constexpr float kWaterTestHeight = 0.25f;
    static constexpr float kBarbedWireDamage = 0.5f;

    explicit Soldier(SoldierTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int getRefCount() override { return Bundle::getRefCount(); }
    int release() override { return Bundle::release(); }
    void* queryInterface(int interfaceId) override;

    // World object.
    void initialize() override;
    // Creates the soldier's networkable (39003); a template without
    // networkable information is reported.
    void onInitialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void destroy(bool calledDirectly) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    void handleEvent(int event, int sender, int local) override;
    // One simulation step (SoldierMovement.cpp): sprint, falling, drowning,
    // visibility, the revive timer, the count-down timers and the
    // ammunition gauge. Flag 4 suppresses the timers and one-time effects.
    void update(float dt, int flags) override;

    // Everything the object cache and destroy bring back to the start.
    void reset();
    // The template's camera position of a pose; above 3 reported, and the
    // origin.
    math::Vec3 getPoseCameraPosition(int pose);
    SoldierTemplate* getSoldierTemplate() const { return m_soldierTemplate; }

    // Player control (50373).
    world::IPlayer* getOccupingPlayer() override { return m_hasPlayer ? m_player : nullptr; }
    bool isOccupied(bool) override { return getOccupingPlayer() != nullptr; }
    int getTeam() override;
    world::IObject* getWeapon(int list) override;
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override;
    float getFollowViewScale() override;
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
    const std::vector<world::IObject*>& getPositionObjects() override { return m_positions; }
    // The occupant's camera, else the soldier's first camera child.
    world::IObject* getCamera() override;
    // One input record of the controlling player (SoldierMovement.cpp):
    // look, poses, jumps and the wanted velocity for the soldier response.
    void handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& record, float dt,
                           int flags) override;
    void handleInput(const io::PlayerInputFrame& record, float dt, int flags);
    void addInputChild(world::IObject* child);
    void removeInputChild(world::IObject* child);
    void setSprinting(bool sprinting) override;
    void setSprintEnergy(float energy) override { m_sprint.setEnergy(energy); }
    void setSprintFullCharge(float charge) { m_sprint.setFullCharge(charge); }

    // ISoldier: the game rules' questions.
    bool mayPickUp() override { return !isDead(); }
    bool mayDrop() override { return !isDead(); }
    bool mayEnterObjects() override { return !isDead(); }
    bool acceptsFiring() override { return canUseWeaponNow(); }
    bool isActiveItemBlocking() override { return false; }
    // The kit holder of the game rules: a kit object is put on for the
    // player; dropping drops the worn kit when the object is null or a kit.
    void takeKit(world::IObject* kit, world::IPlayer* player) override;
    void dropKit(world::IObject* kit, world::IPlayer* player) override;
    // A carried firearm whose projectile is the deployed object's template
    // and whose ammunition takes one more round.
    world::IObject* findRetrievingWeapon(world::IObjectTemplate* deployed) override;
    void addRound(world::IObject* weapon) override;

    // ISoldier: the soldier's state.
    int getPose() override { return m_state.pose; }
    void setPose(int pose) override;
    int getWantedPose() override { return m_state.wantedPose; }
    void setWantedPose(int pose) override { m_state.wantedPose = pose; }
    void applyPoseChange() override;
    bool isPoseChanging() override { return m_state.pose != m_state.wantedPose; }
    float getYaw() override { return m_state.yaw; }
    void setYaw(float degrees) override { m_state.yaw = degrees; }
    float getPitch() override { return m_state.pitch; }
    void setPitch(float degrees) override { m_state.pitch = degrees; }
    float getSecondPitch() override { return m_net.secondPitch; }
    void setSecondPitch(float degrees) override { m_net.secondPitch = degrees; }
    float getRoll() override { return m_net.roll; }
    void setRoll(float degrees) override { m_net.roll = degrees; }
    float getLookYawOffset() override { return m_state.lookYawOffset; }
    float getLookAccumulator() override { return m_state.lookAccumulator; }
    float getSmoothedForward() override { return m_state.smoothedForward; }
    void setSmoothedForward(float value) override { m_state.smoothedForward = value; }
    float getSmoothedStrafe() override { return m_state.smoothedStrafe; }
    void setSmoothedStrafe(float value) override { m_state.smoothedStrafe = value; }
    float getSprintEnergy() override { return m_sprint.getEnergy(); }
    bool isSprinting() override { return m_sprint.isActive(); }
    bool isFalling() override { return m_state.falling; }
    bool isInWater() override { return m_state.inWater; }
    void clearFallState() override
    {
        m_state.falling = false;
        m_body.jumping = false;
        m_body.landing = false;
    }
    bool areItemsCurrentlyHidden() override { return m_itemsCurrentlyHidden; }
    bool getItemsHidden() override { return m_itemsHidden; }
    void setItemsHidden(bool hidden) override;
    int getActiveItemIndex() override { return m_activeItemIndex; }
    void setActiveItemIndex(int index) override { m_activeItemIndex = index; }
    int getItemSlotCount() override { return static_cast<int>(m_items.size()); }
    bool isItemRaised() override { return m_net.itemRaised; }
    void setItemRaised(bool raised) override { m_net.itemRaised = raised; }
    int getInputEdgeFlags() override { return m_state.inputFlags; }
    void setInputEdgeFlags(int flags) override { m_state.inputFlags = flags & 3; }
    bool getPoseBlockFlag(int which) override { return m_net.poseBlock[which & 1]; }
    void setPoseBlockFlag(int which, bool on) override { m_net.poseBlock[which & 1] = on; }
    // The firearm in the hands: its fire value (0..3) and fire-mode bit 0.
    bool getHandFireArmValues(int& a, int& b) override;
    void setHandFireArmValues(int a, int b) override;
    float getKitValue() override { return m_kitValue; }
    void setKitValue(float value) override { m_kitValue = value; }
    bool consumeKitValue(float amount) override;
    int getLastHitMaterial() override { return m_lastHitMaterial; }
    bool isRevived() override { return m_revived; }
    void clearRevived() override { m_revived = false; }
    math::Vec3 getRagdollPosition() override;
    float getFirstTimer() override { return m_state.timers[0]; }
    bool canUseWeaponNow() override;
    int getAmmunitionGauge() override { return m_ammunitionGauge; }

    // ISoldier: what its network state reads and sets.
    bool takeFullResend() override;
    anim::RagDoll* getRagdoll() override { return m_ragdoll.get(); }
    bool isRagdollActive() override { return m_ragdoll != nullptr; }
    // The server draws nothing: no visual attachment; the flag is kept.
    bool hasVisualAttachment() override { return false; }
    bool getVisualFlag() override { return m_net.visualFlag; }
    void setVisualFlag(bool on) override { m_net.visualFlag = on; }
    void setUpdatedFromNetwork(bool on) override { m_net.updatedFromNetwork = on; }
    bool isUpdatedFromNetwork() const { return m_net.updatedFromNetwork; }
    float getSignedValue() override { return m_net.signedValue; }
    void setSignedValue(float value) override { m_net.signedValue = value; }
    int getLadderId() override { return m_net.ladderId; }
    float getLadderPosition() override { return m_net.ladderPosition; }
    void leaveLadder() override { m_net.ladderId = 0; }
    void enterLadder(int ladderId) override { m_net.ladderId = ladderId; }
    void setLadderPosition(float fraction) override { m_net.ladderPosition = fraction; }
    bool fitsAt(int pose, const math::Mat4& transform, bool mobileOnly) override;
    const std::vector<world::IObject*>& getItems() override { return m_items; }
    world::IObject* getItemInHands() override;
    // Makes a carried item the active one; an item not carried changes
    // nothing.
    void selectItem(world::IObject* item) override;

    // The item slots (SoldierInventory.cpp). Slot 0 is never used.
    bool addItem(world::IObject* item, int index) override;
    world::IObject* getItem(int index) override;
    void removeItemObject(world::IObject* item) override;
    world::IObject* removeItem(int index) override;
    bool allowsItemCycling() override { return true; }
    int getSelectedItemSlot() override { return m_activeItemIndex; }
    bool selectItemSlot(int slot) override { return selectItemIndex(slot); }
    // Makes a slot the active one: false while dead, for an empty or
    // invalid slot, or when the item refuses; -1 or the active slot is true
    // at once.
    bool selectItemIndex(int index);
    // The item of a valid occupied slot stops and leaves the soldier.
    void detachItem(int index);
    // Files a firearm by its firing input (fire, alternative fire, flare).
    void addWeapon(world::IObject* fireArm);
    // Makes a firearm of a list the list's active one; nothing while dead,
    // for a firearm not in the list, one the player may not use or one
    // whose slot cannot be selected.
    void selectWeapon(world::IObject* fireArm, int list);
    const std::vector<world::IObject*>& getWeapons(int list) override;
    const std::vector<world::IObject*>& getAllWeapons() override { return m_weapons; }
    // An ammunition offer to the soldier's firearms.
    float offerAmmunition(int position, float amount, bool carryOut) override;
    void setActiveWeapon(world::IObject* weapon, int list) override { selectWeapon(weapon, list); }
    world::IObject* getPrimaryWeapon() const { return m_primaryWeapon; }
    world::IObject* getPreviousWeapon() const { return m_previousWeapon; }
    world::IObject* getFallbackWeapon() override;
    void setTransparency(float alpha) override { m_transparency = alpha; }
    float getTransparency() override { return m_transparency; }
    // Puts a kit on (a worn one is dropped first) and selects the first
    // item from slot 3 upwards, else from slots 1 and 2.
    void setKit(world::IPlayer* player, world::IObject* kit);
    // Drops the worn kit with every item back in it below the soldier;
    // false when it landed on a ladder.
    bool dropKit();
    world::IObject* getKit() const { return m_kit; }
    // A kit of the template is put on (0); any other item is handed to the
    // soldier (its item index); -1 for a template that does not exist.
    int giveItem(const std::string& templateName);
    // Hides the item in the hands while the soldier is hidden in a vehicle,
    // falling, swimming, in water or has its items hidden.
    void updateItemVisibility();

    // Taking control and leaving it: the player enters (false when the
    // player refuses the soldier), exits, or abandons the soldier as it dies
    // (the kit is dropped).
    bool enter(world::IPlayer* player);
    void exit(world::IPlayer* player);
    void abandon();
    // The game server seats and unseats players through these; it moves
    // the player on itself afterwards.
    bool seatPlayer(world::IPlayer* player, bool) override { return enter(player); }
    bool unseatPlayer(world::IPlayer* player) override
    {
        exit(player);
        return false;
    }
    bool unseatDeadPlayer(world::IPlayer*) override
    {
        abandon();
        return false;
    }
    // Sitting in a vehicle position and leaving it.
    void enterVehicle(world::IObject* object);
    void exitVehicle();
    // The game server moves the player from this soldier to the object: a
    // vehicle position is entered (enterVehicle).
    void onPlayerMovingTo(world::IObject* target) override;
    world::IObject* getUsedVehicle() { return m_usedVehicle.get(); }
    bool isHiddenInVehicle() const { return m_hiddenInVehicle; }
    // The hands on the vehicle (SoldierGrip.cpp): the part of the vehicle
    // the hands hold, found on entering without a weapon in the hands;
    // while a vehicle suppresses the grip (setting it resets the
    // third-person animation) the hands stay off it.
    world::IObject* getGripObject() const { return m_gripObject.get(); }
    void setGripSuppressed(bool suppressed);
    bool isGripSuppressed() const { return m_gripSuppressed; }
    float getControlLevel() override { return m_net.controlLevel; }
    void setControlLevel(float level) override { m_net.controlLevel = level; }
    bool getControlFlag() override { return m_net.controlFlag; }
    void setControlFlag(bool on) override { m_net.controlFlag = on; }
    int getItemState() override { return m_net.itemState; }
    void setItemState(int state) override { m_net.itemState = state; }
    bool allowsRagdollUpdate() override { return m_net.ragdollUpdateAllowed; }
    world::IObject* getCarrier() override { return m_vehicleObject.get(); }
    // Asks the network state to send everything again.
    void requestFullResend() { m_net.fullResend = true; }

    // The object height plus 0.25, less 1.1, is at or above the water, and
    // T2 and T5 have run out.
    bool isAboveWater();
    // The speed now: the transition's speed while one runs, else the speed
    // of the speed index.
    float getCurrentSpeed();
    // 1 without occupant; the occupant's field of view over his camera's
    // own while a zoom narrows it (else 1), times the zoom's speed factor of
    // the weapon in use.
    float getZoomFactor();
    // The active firearm of the fire list, or null.
    IFireArm* activeFireArm() const;
    bool isActiveWeaponZoomed() const;
    // The soldier's transformation from its yaw (upright, at its position).
    void updateTransformFromYaw() override;
    // Clamps the look angles.
    void updateCamera() override;
    // The spawn points the soldier carries take players only while it lies.
    void enableChildSpawnPoints(bool enabled);
    // The speed of a speed index (7: the current one); crouching with an
    // occupant it is scaled by the zoom factor.
    float getSpeed(int index);
    // The speed index of the current pose; an invalid pose keeps it.
    void updateSpeedIndex();
    // Seconds of speed transition between two speed indices.
    static float transitionTime(int from, int to);

    // Keeps a push velocity for 16 ticks (the collision response's push).
    void rememberVelocity(const math::Vec3& velocity);
    // The remembered velocity while it is valid; false once it expired.
    bool getRememberedVelocity(math::Vec3& out) const;
    // The third-person skeleton posed for a pose (at most once per tick and
    // pose); null without one.
    anim::Skeleton* updateAnimatedPose(int pose);

    // Death and revival (SoldierBody.cpp). die turns the soldier into a
    // ragdoll pushed by the killing hit, an explosion or the vehicle it died
    // in (none while seated); revive brings it back lying.
    void die();
    void revive();
    // An explosion's push for the ragdoll, valid for 0.5 seconds.
    void addExplosionForce(const math::Vec3& force);
    // No ragdoll, or one that has lain still for the template's
    // ragdollLandedDelay.
    bool isRagdollSettled();
    // The world position of a body part: 0 the head (bone 47), 2 bone 3,
    // any other bone 11 of the third-person skeleton; the object position
    // without a skeleton.
    math::Vec3 getBodyPartPosition(int kind);
    // The hit reaction of the projectile code: a living, visible,
    // third-person, unseated soldier whose armor is not dead plays the
    // trigger of the body part and side of its armor's last hit on its
    // third-person animation. False when nothing plays.
    bool playDirectionalHitReaction();
    // The trigger of a body part hit from the front or the back.
    static const char* hitReactionTrigger(int bodyPart, bool front);
    // The ragdoll bone a hit body part pushes.
    static int ragdollBoneOfBodyPart(int bodyPart);
    // The dead-in-vehicle flag: the ragdoll takes the vehicle's push.
    void setDiedInVehicle(bool value) { m_diedInVehicle = value; }
    bool hasDiedInVehicle() const { return m_diedInVehicle; }
    // The marks a vehicle position leaves on its seated soldier: his ducked
    // state in it and the vehicle he died in (kept by handle).
    void setInVehicleDucking(bool ducking) { m_inVehicleDucking = ducking; }
    bool isInVehicleDucking() const { return m_inVehicleDucking; }
    void setVehicleDiedIn(world::IObject* vehicle);
    world::IObject* getVehicleDiedIn() { return m_vehicleDiedIn.get(); }

    // Animation and camera (SoldierAnimation.cpp, SoldierCamera.cpp).
    // The step's animation inputs: movement relative to the ground and the
    // camera, turning, jumps and landings, handed to the animation system
    // of the character mode, which then runs. Nothing while dead.
    void updateAnimation(float dt);
    // What the sound component reads of the soldier this step, and its step.
    SoldierSoundView soundView();
    void updateSound();
    // A seated soldier's turn inputs: each part of the vehicle turned by a
    // player input adds how far it is turned on each axis (yaw, pitch,
    // roll), within its limits as -1..1, without limits in half turns;
    // each clamped to -1..1.
    math::Vec3 seatedTurnInputs(world::IObject* vehicle);
    // Poses the skeleton of the character mode from its animation system,
    // then the look pose (third person) or the weapon springs (first
    // person); refresh also places the active item at the hand.
    void updateSkeleton(float dt, bool refresh);
    // A change of mode refreshes the skeleton.
    void setCharacterMode(int mode);
    // The jump and landing marks from the vertical speed; answers the
    // vertical animation input.
    float detectJumpAndLanding(const math::Vec3& velocity);
    // The camera transform with the first-person camera bone or, while
    // dead, the dead camera; false (out untouched) when camera shake is
    // switched off or in third person alive.
    bool applyCameraShake(const math::Mat4& in, math::Mat4& out) override;
    // The look-around back to rest.
    void resetLookAround();
    const SoldierAnimationState& bodyState() const { return m_body; }
    // The breath effect (SoldierBreathEffect.cpp): the attached effect
    // object is kept by handle and starts switched off; every five seconds
    // it is switched on or off.
    void setBreathEffect(world::IObject* effect);
    world::IObject* getBreathEffect() const { return m_breathEffect.get(); }
    void updateBreathEffect(float dt);
    // The gauge of carried firearms (SoldierAmmunitionGauge.cpp): the
    // ratios of rounds left to capacity averaged pairwise, times 15; 15
    // when none counts its ammunition.
    static int ammunitionGaugeOf(const std::vector<world::IObject*>& firearms);
    SoldierSoundComponent* getSoundComponent() const { return m_sound.get(); }
    // The length and position of the step cycle of the current movement
    // animation; both 0 while no animation reports one.
    virtual void getStepCycle(float& length, float& position);
    anim::AnimationSystemInstance* getAnimationSystem(int mode) const
    {
        return mode == CMFirstPerson ? m_animation1P.get() : m_animation3P.get();
    }
    SoldierAnimationState& bodyState() { return m_body; }

    bool isDead() const { return m_ragdoll != nullptr; }
    bool isDeathPending() const { return m_deathPending; }
    int getCharacterMode() const { return m_characterMode; }
    int getSpeedIndex() const { return m_state.speedIndex; }
    SoldierState& state() { return m_state; }
    SprintState& sprintState() { return m_sprint; }
    EventCounter& eventCounter(int index) { return m_eventCounters[index & 1]; }
    const std::vector<world::IObject*>& getItemSlots() const { return m_items; }
    const std::vector<world::IObject*>& getInputChildren() const { return m_inputChildren; }
    const std::set<std::uint32_t>& getControllableIds() const { return m_controllableIds; }
    anim::Skeleton* getSkeleton1P() const { return m_skeleton1P.get(); }
    anim::Skeleton* getSkeleton3P() const { return m_skeleton3P.get(); }
    const math::Mat4& getLastCameraTransform() const { return m_lastCameraTransform; }
    int getThrownHelmetId() const { return m_thrownHelmetId; }
    int getThrownGunId() const { return m_thrownGunId; }

protected:
    ~Soldier() override;

private:
    // The object-tree collections: the tree's parts, its input-receiving
    // children and the ids of its player-controllable parts.
    void collectTree();
    void collectControllableIds();
    world::IArmorComponent* armor();
    void createRagdoll();
    // At death: the occupant whose default soldier this is goes man-down
    // (when the armor is wounded and he controls it), learns his killer,
    // and once per death a bot on the server asks for a medic.
    void noteOccupantManDown();
    // The man-down hand-over: the kit goes to the rules once the body has
    // settled.
    void handOverManDownKit();
    // The sprint state from the template and the worn kit, reset.
    void configureSprint();
    // The worn kit's values for the vehicle's root template, to its vehicle
    // interface as it is entered or left.
    void handKitValuesTo(world::IObject* vehicleObject, bool entering);
    // The body's steps (SoldierAnimation.cpp, SoldierCamera.cpp).
    void updateLookPose(float dt);
    void findGripObject(world::IObject* vehicle);
    // Bends the arms of the third-person skeleton to the grip points, or
    // takes them off when there is no grip.
    void placeHandsOnGrip(anim::Skeleton& skeleton);
    void updateWeaponSprings(float dt);
    void startDeadCamera();
    void updateDeadCamera(float dt);
    bool breathMayShow();
    // The soldier's own first camera child, or null.
    world::IObject* findCameraChild();
    // The object follows the ragdoll while dead.
    void followRagdoll();
    // The steps of handleInput.
    void requestPose(bool liePressed, bool crouchHeld, bool jumpPressed);
    void applyMovement(float dt, float forward, float strafe);
    void jump();
    // The soldier's horizontal forward and right axes.
    void horizontalAxes(math::Vec3& forward, math::Vec3& right);

    SoldierTemplate* m_soldierTemplate;
    world::IPlayer* m_player = nullptr;
    bool m_hasPlayer = false;
    int m_playerTeam = 0;

    std::vector<world::IObject*> m_items;
    int m_activeItemIndex = -1;
    world::IObject* m_kit = nullptr;
    float m_kitValue = -1.0f;
    float m_transparency = 1.0f;
    std::vector<world::IObject*> m_weapons;
    std::vector<world::IObject*> m_weaponsVec[3];
    world::IObject* m_activeWeapons[3] = {};
    world::IObject* m_previousWeapon = nullptr;
    world::IObject* m_primaryWeapon = nullptr;
    world::IObject* m_kitBeingPutOn = nullptr;

    world::ObjectHandlePtr m_usedVehicle;
    world::ObjectHandlePtr m_gripObject;
    bool m_gripSuppressed = false;
    world::ObjectHandlePtr m_vehicleObject;
    bool m_hiddenInVehicle = false;
    bool m_itemsHidden = false;
    bool m_itemsCurrentlyHidden = false;

    std::set<world::IObject*> m_treeParts;
    std::vector<world::IObject*> m_inputChildren;
    std::set<std::uint32_t> m_controllableIds;
    std::vector<world::IObject*> m_positions;

    SoldierState m_state;
    SoldierNetState m_net;
    int m_characterMode = CMThirdPerson;

    std::unique_ptr<anim::Skeleton> m_skeleton1P;
    std::unique_ptr<anim::Skeleton> m_skeleton3P;
    std::unique_ptr<anim::AnimationSystemInstance> m_animation1P;
    std::unique_ptr<anim::AnimationSystemInstance> m_animation3P;
    std::unique_ptr<anim::RagDoll> m_ragdoll;
    unsigned m_lastSkeletonTick = 0;
    int m_lastSkeletonPose = 4;
    unsigned m_ragdollLandedTick = 0;
    math::Vec3 m_explosionImpulse;
    float m_explosionImpulseTime = 0.0f;
    int m_thrownHelmetId = -1;
    int m_thrownGunId = -1;
    bool m_revived = false;
    bool m_diedInVehicle = false;
    bool m_inVehicleDucking = false;
    world::ObjectHandlePtr m_vehicleDiedIn;
    bool m_deathPending = false;
    math::Vec3 m_rememberedVelocity;
    unsigned m_rememberedVelocityExpiry = 0;
    SoldierAnimationState m_body;
    // Footsteps and the named sounds (SoldierSounds.cpp).
    std::unique_ptr<SoldierSoundComponent> m_sound;
    float m_reviveTimer = 0.0f;
    int m_lastHitMaterial = -1;

    EventCounter m_eventCounters[2];
    EventCounter m_manDownCounter;
    SprintState m_sprint;
    math::Mat4 m_lastCameraTransform;
    int m_ammunitionGauge = 15;
    world::ObjectHandlePtr m_breathEffect;
    float m_breathTimer = 0.0f;
    // Content errors reported once per soldier.
    bool m_reportedNoCamera = false;
    // Set while the soldier asks its occupant for his camera: the occupant
    // asks his control object back, and then gets the soldier's own.
    bool m_askingOccupantCamera = false;
    bool m_reportedNoArmor = false;
    bool m_reportedNoResponse = false;
    world::IObject* m_attachedObject = nullptr;
};

// The visibility walk over an object tree. Soldiers, projectiles and
// player-controllable objects that are not their own root count as visible
// and are left alone; any other object handles its children first and is
// then made visible (object flag 2) when its visual part reports the first
// state with first set, the second with second set, or a child came out
// visible, else hidden. visualStates answers whether an object has a visual
// part and its two states; without one (or with a null function, as on the
// server, which draws nothing) the object only reports its children.
using VisualStatesFunction = bool (*)(world::IObject* object, bool& firstState, bool& secondState);
bool updateTreeVisibility(world::IObject* object, bool first, bool second, VisualStatesFunction visualStates);

} // namespace game
