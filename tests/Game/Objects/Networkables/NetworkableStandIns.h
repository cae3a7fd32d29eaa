#pragma once
// Stand-ins for the owners whose values the networkables carry, shared by
// the networkable tests and the networkable update fuzz target: an armor
// with the values the states carry, a soldier behind the soldier interface,
// an item with its index and raised state, and a vehicle with a weapon list
// per position. Each is built over a world object class of the user's
// choice (Base), constructed with Base's arguments.

#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/IParachuteTemplate.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ITeamChangeComponent.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"

#include <utility>
#include <vector>

namespace networkabletest {

class StandInArmor final : public world::IArmorComponent {
public:
    StandInArmor(float hitPoints = 100.0f, float maximum = 100.0f, float wreckLimit = 0.0f, bool graded = false)
        : hp(hitPoints), max(maximum), wreck(wreckLimit), fullChildSync(graded)
    {
    }
    // Kept by its user; the objects' references do not own it.
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    // Nothing is deleted when the count reaches 0, so the armor can be a local variable or a
    // member, but it must outlive the objects that refer to it.
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return emp; }
    bool takesEmpDamage() override { return true; }
    int getEmpDamageNumStep() override { return 15; }
    void setEmpLevel(int level) override { emp = level; }
    float getHitPoints() override { return hp; }
    float getMaxHitPoints() override { return max; }
    float getWreckHitPoints() override { return wreck; }
    // Stores the value as given, without limiting it to max or comparing it with wreck. Setting 0
    // hit points does not make the armor a wreck; that takes setIsWreck.
    void setHitPoints(float value) override { hp = value; }
    bool isWreck() override { return wrecked; }
    void setIsWreck(bool on) override { wrecked = on; }
    bool getFullChildSync() override { return fullChildSync; }

    // Starts at 1 for the user's own reference, so a user can check that the objects gave theirs
    // back by finding 1 again.
    int refs = 1;
    float hp, max, wreck;
    bool fullChildSync;
    int emp = 0;
    bool wrecked = false;
};

template <class Base>
class StandInItem final : public Base, public world::IItem {
public:
    // The item index comes first and is kept here; the other arguments go on to Base's constructor
    // unchanged.
    template <class... Args>
    explicit StandInItem(int itemIndex, Args&&... args) : Base(std::forward<Args>(args)...), index(itemIndex)
    {
    }
    void* queryInterface(int id) override
    {
        // IItem is the second base, so the cast is needed to return the address of that part and
        // not the start of the object.
        return id == world::kIdItem ? static_cast<world::IItem*>(this) : Base::queryInterface(id);
    }
    int getItemIndex() override { return index; }
    int getItemTeam() override { return 0; }
    bool isKit() override { return false; }
    // Just the latest order is kept: a raise followed by a lower leaves 0, the same as a single
    // lower.
    void lowerItem() override { raised = 0; }
    void raiseItem() override { raised = 1; }

    int index;
    int raised = -1; // -1: never told
};

// What the soldier shows its network state.
struct SoldierValues {
    float yaw = 0, pitch = 0, secondPitch = 0, roll = 0;
    // Two separate values: the pose is changing for as long as they differ.
    int pose = 0, targetPose = 0;
    // Index 0 is the forward input and index 1 the strafe input.
    float moveInput[2] = {0, 0};
    int moveFlags = 0;
    int activeItem = -1;
    int slots = 3;
    bool raised = false;
    bool block[2] = {false, false};
    // Decides whether the hand firearm setter stores anything and what its getter returns.
    bool hasFireArm = false;
    int fireA = 0, fireB = 0;
    // A request that works once: takeFullResend clears it as it reads it.
    bool fullResend = false;
    bool ragdollActive = false, ragdollAllowed = false;
    bool visualFlag = false;
    float signedValue = 0;
    // 0 means on no ladder; leaveLadder puts it back to 0.
    int ladderId = 0;
    float ladderPosition = 0;
    float controlLevel = 0;
    bool controlFlag = false;
    int itemState = 15;
    // Not owned. The user keeps the carrier alive while it is set here.
    world::IObject* carrier = nullptr;
};

template <class Base>
class StandInSoldier final : public Base, public game::ISoldier {
public:
    template <class... Args>
    explicit StandInSoldier(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    void* queryInterface(int id) override
    {
        // The id stands for world::ISoldier, which is reached by way of game::ISoldier. The caller
        // must cast the void* back to world::ISoldier first and may go on to game::ISoldier only
        // from there.
        if (id == world::kIdSoldier)
            return static_cast<world::ISoldier*>(static_cast<game::ISoldier*>(this));
        return Base::queryInterface(id);
    }
    // The rules' side: not used by the network state.
    bool mayPickUp() override { return false; }
    bool mayDrop() override { return false; }
    bool mayEnterObjects() override { return false; }
    bool acceptsFiring() override { return false; }
    bool isActiveItemBlocking() override { return false; }
    void takeKit(world::IObject*, world::IPlayer*) override {}
    void dropKit(world::IObject*, world::IPlayer*) override {}
    world::IObject* findRetrievingWeapon(world::IObjectTemplate*) override { return nullptr; }
    void addRound(world::IObject*) override {}

    float getYaw() override { return v.yaw; }
    void setYaw(float d) override { v.yaw = d; }
    float getPitch() override { return v.pitch; }
    void setPitch(float d) override { v.pitch = d; }
    float getSecondPitch() override { return v.secondPitch; }
    void setSecondPitch(float d) override { v.secondPitch = d; }
    float getRoll() override { return v.roll; }
    void setRoll(float d) override { v.roll = d; }
    int getPose() override { return v.pose; }
    void setPose(int p) override { v.pose = p; }
    int getWantedPose() override { return v.targetPose; }
    void setWantedPose(int p) override { v.targetPose = p; }
    // With pose 0 and wanted pose 2, isPoseChanging is true until this copies the 2 across.
    // setPose alone leaves the wanted pose as it was, so it can start or end a change too.
    void applyPoseChange() override { v.pose = v.targetPose; }
    bool isPoseChanging() override { return v.pose != v.targetPose; }
    float getLookYawOffset() override { return 0.0f; }
    float getLookAccumulator() override { return 0.0f; }
    float getSmoothedForward() override { return v.moveInput[0]; }
    void setSmoothedForward(float value) override { v.moveInput[0] = value; }
    float getSmoothedStrafe() override { return v.moveInput[1]; }
    void setSmoothedStrafe(float value) override { v.moveInput[1] = value; }
    float getSprintEnergy() override { return 0.0f; }
    bool isSprinting() override { return false; }
    bool isFalling() override { return false; }
    bool isInWater() override { return false; }
    bool areItemsCurrentlyHidden() override { return false; }
    bool getItemsHidden() override { return false; }
    void setItemsHidden(bool) override {}
    int getInputEdgeFlags() override { return v.moveFlags; }
    void setInputEdgeFlags(int f) override { v.moveFlags = f; }
    float getKitValue() override { return -1.0f; }
    void setKitValue(float) override {}
    bool consumeKitValue(float) override { return false; }
    int getLastHitMaterial() override { return -1; }
    bool isRevived() override { return false; }
    void clearRevived() override {}
    math::Vec3 getRagdollPosition() override { return {}; }
    float getFirstTimer() override { return 0.0f; }
    bool canUseWeaponNow() override { return true; }
    int getAmmunitionGauge() override { return 15; }
    int getActiveItemIndex() override { return v.activeItem; }
    void setActiveItemIndex(int i) override { v.activeItem = i; }
    int getItemSlotCount() override { return v.slots; }
    bool isItemRaised() override { return v.raised; }
    void setItemRaised(bool r) override { v.raised = r; }
    // The mask keeps the index inside the two flags: 2 reads flag 0 and 3 reads flag 1.
    bool getPoseBlockFlag(int w) override { return v.block[w & 1]; }
    void setPoseBlockFlag(int w, bool on) override { v.block[w & 1] = on; }
    // Fills both values even without a firearm, so the caller has to go by the result to know
    // whether they count.
    bool getHandFireArmValues(int& a, int& b) override
    {
        a = v.fireA;
        b = v.fireB;
        return v.hasFireArm;
    }
    void setHandFireArmValues(int a, int b) override
    {
        // Without a firearm the new values are dropped and the old ones stay.
        if (v.hasFireArm) {
            v.fireA = a;
            v.fireB = b;
        }
    }
    // Reading has a side effect: a set flag gives true once, then false until the user sets it
    // again. A second caller in the same update would miss the request.
    bool takeFullResend() override { return std::exchange(v.fullResend, false); }
    anim::RagDoll* getRagdoll() override { return ragdoll; }
    // Comes from the flag and not from the ragdoll pointer, which is null by default. A user who
    // sets the flag must decide whether to supply a ragdoll as well.
    bool isRagdollActive() override { return v.ragdollActive; }
    bool hasVisualAttachment() override { return true; }
    bool getVisualFlag() override { return v.visualFlag; }
    void setVisualFlag(bool on) override { v.visualFlag = on; }
    void setUpdatedFromNetwork(bool) override {}
    float getSignedValue() override { return v.signedValue; }
    void setSignedValue(float value) override { v.signedValue = value; }
    int getLadderId() override { return v.ladderId; }
    float getLadderPosition() override { return v.ladderPosition; }
    // Leaves ladderPosition alone, as enterLadder does, so an old position stays until
    // setLadderPosition replaces it.
    void leaveLadder() override { v.ladderId = 0; }
    void enterLadder(int id) override { v.ladderId = id; }
    void setLadderPosition(float f) override { v.ladderPosition = f; }
    bool fitsAt(int, const math::Mat4&, bool) override { return true; }
    void updateTransformFromYaw() override {}
    void updateCamera() override {}
    // Returns the list itself, not a copy, so changing items while a caller walks through it would
    // invalidate the walk.
    const std::vector<world::IObject*>& getItems() override { return items; }
    world::IObject* getItemInHands() override { return inHands; }
    // Changes the item in hands and nothing else. The active index in v is set on its own by
    // setActiveItemIndex, which does not look in items, so the two can disagree.
    void selectItem(world::IObject* item) override { inHands = item; }
    float getControlLevel() override { return v.controlLevel; }
    void setControlLevel(float level) override { v.controlLevel = level; }
    bool getControlFlag() override { return v.controlFlag; }
    void setControlFlag(bool on) override { v.controlFlag = on; }
    int getItemState() override { return v.itemState; }
    void setItemState(int s) override { v.itemState = s; }
    bool allowsRagdollUpdate() override { return v.ragdollAllowed; }
    world::IObject* getCarrier() override { return v.carrier; }

    SoldierValues v;
    anim::RagDoll* ragdoll = nullptr;
    std::vector<world::IObject*> items;
    world::IObject* inHands = nullptr;
};

// A vehicle with a weapon list in each of positions 0 to 2 (the lists are
// its user's), a control value and two control flags; with a descent state
// of 0 or more it also answers as a parachute.
// Team-change points: the value of an object's game-logic component.
class StandInTeamChange final : public world::ITeamChangeComponent {
public:
    explicit StandInTeamChange(float points) : value(points) {}
    // Kept by its user; the objects' references do not own it.
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtTeamChange ? this : nullptr; }
    float getValue() override { return value; }
    void setValue(float points) override { value = points; }
    // Leaves value alone, so a change to the points comes through setValue or a direct write.
    void applyAmount(float, world::IPlayer*) override {}
    void updateTeam() override {}
    void onTeamChanged(int, int) override {}

    int refs = 1;
    float value;
};

template <class Base>
class StandInVehicle final : public Base, public world::IPlayerControlObject, public game::IParachuteObject {
public:
    template <class... Args>
    explicit StandInVehicle(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    // The counting calls all go to Base, so the object has one count whichever of its interfaces a
    // holder uses.
    int addRef() override { return Base::addRef(); }
    int getRefCount() override { return Base::getRefCount(); }
    int release() override { return Base::release(); }
    void* queryInterface(int id) override
    {
        // Tested at each query, so the same vehicle starts or stops being a parachute when descent
        // changes. With the default of -1 the id goes on to Base.
        if (id == game::kIdParachuteObject && descent >= 0)
            return static_cast<game::IParachuteObject*>(this);
        return id == world::kIdPlayerControlObject ? static_cast<world::IPlayerControlObject*>(this)
                                                   : Base::queryInterface(id);
    }
    int getDescentState() override { return descent; }
    void setDescentState(int state) override { descent = state; }
    int descent = -1;
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 0; }
    // The active weapon is kept apart from the lists: setActiveWeapon does not check that the
    // weapon is in weapons[p]. The position indexes the arrays directly and must be 0 to 2.
    world::IObject* getWeapon(int p) override { return active[p]; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    // Gives the same list as getWeapons(0), so a weapon added to position 0 shows up in both.
    const std::vector<world::IObject*>& getPositionObjects() override { return weapons[0]; }
    const std::vector<world::IObject*>& getWeapons(int p) override { return weapons[p]; }
    void setActiveWeapon(world::IObject* weapon, int p) override { active[p] = weapon; }
    int getControlValue() override { return controlValue; }
    void setControlValue(int value) override { controlValue = value; }
    bool isDucking() override { return flagA; }
    void setDucking(bool on) override { flagA = on; }
    bool getAuxiliaryFlag() override { return flagB; }
    void setAuxiliaryFlag(bool on) override { flagB = on; }

    // The pointers are borrowed: the vehicle neither adds a reference to its weapons nor releases
    // them.
    std::vector<world::IObject*> weapons[3];
    world::IObject* active[3] = {};
    int controlValue = 15;
    bool flagA = false, flagB = false;
    StandInArmor* armor = nullptr;
};

} // namespace networkabletest
