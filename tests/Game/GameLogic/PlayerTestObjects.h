/*
 * Lets tests drive player code against a vehicle and a weapon whose answers are mostly plain
 * public fields. Other code reaches their interfaces through queryInterface. The vehicle hands out
 * its weapons and camera by pointer, and its input handler copies and counts each record so that a
 * test can read it back; the weapon does the same in its sway step. The pointers between these
 * objects own nothing, so a test keeps each object alive while another points at it and releases
 * it itself.
 */
#pragma once
// A stand-in firearm for the player tests: a world object that answers the
// firearm interface with figures a test sets (rounds, magazines, heat, fire
// modes, the blocking queries) and that counts the gun sway steps and input
// records it is handed; every other query gives the interface's neutral
// answer.

#include "../Objects/Game/FireArmAnswers.h"
#include "Game/Common/PlayerInput.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/Object.h"

#include <utility>
#include <vector>

namespace playertest {

// Object supplies the identity and the reference count, FireArmAnswers the neutral answers that
// the overrides below replace. With its destructor private, a test makes one with new and lets it
// go with release; it can't be a local variable.
class StandInFireArm final : public world::Object, public kittest::FireArmAnswers {
public:
    explicit StandInFireArm(world::IObjectTemplate* t) : Object(t) {}
    // The three counting calls go to Object, so a release through the firearm interface and one
    // through the object work on the same count.
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        if (id == game::kIdFireArm)
            return static_cast<game::IFireArm*>(this);
        // With no zoom set, the question falls through to Object like any other id. Neither branch
        // here adds a reference for the caller.
        if (id == world::kIdZoomComponent && zoom)
            return zoom;
        return Object::queryInterface(id);
    }

    int getFireValue5() override { return fireValue; }
    bool isReady() override { return false; }
    float getHeat() override { return heat; }
    void setHeat(float a0) override { heat = a0; }
    // The limit itself counts as overheated: 1.0 and 1.5 do, 0.99 does not.
    bool isOverheated() override { return heat >= 1.0f; }
    bool usesHeat() override { return heatUser; }
    int getPrimaryFireInput() override { return primaryInput; }
    int getAltFireInput() override { return altInput; }
    bool fireNeedsAmmo(int) override { return needsAmmo; }
    // Just the current magazine, index 0 or below, is stored. A call with index 2 is dropped
    // without a trace, and totalRounds is a separate figure that does not follow this one.
    void setMagazineRounds(int a0, int a1) override { if (a0 <= 0) rounds = a1; }
    void setFireValue21(int a0) override { fireValue = a0; }
    math::Mat4 getMuzzleTransform() override { return math::Mat4(); }
    bool getAmmoFlag31() override { return reloadWanted; }
    bool getAmmoFlag32() override { return false; }
    float getAmmoValue33(float a0, float, float, float) override { return a0; }
    float getAmmoValue34(float a0, float) override { return a0; }
    int getTotalRounds() override { return totalRounds; }
    bool isItemReady() override { return false; }
    // Matches the setter: a magazine with an index above 0 reads as empty.
    int getMagazineRounds(int a0) override { return a0 <= 0 ? rounds : 0; }
    int getMaxMagazines() override { return maxMagazines; }
    // The count never drops below one through this call, so 0 and negative counts are stored as 1.
    void setMagazineCount(int a0) override { magazines = a0 < 1 ? 1 : a0; }
    int getMagazineCount() override { return magazines; }
    int getMagazineSize() override { return magazineSize; }
    bool getAmmoFlag50() override { return ammoBlock; }
    bool getAmmoFlag52() override { return predictedBlock; }
    int getZoomLevel() override { return zoomLevel; }
    float getZoomFactor() override { return 0.0f; }
    void setFireModeBits(unsigned a0) override { fireModeBits = a0; }
    unsigned getFireModeBits() override { return fireModeBits; }
    bool canLeave() override { return false; }
    bool getFireFlag99() override { return fireBlock; }
    // A gun sway that moves a valid sideways look axis by a quarter.
    void applyGunSway(io::PlayerInputFrame& frame, float dt) override
    {
        ++swaySteps;
        // The copy is taken before the axis moves, so lastInput shows the record as the caller
        // passed it, without the quarter.
        lastInput = frame;
        swayDt = dt;
        // The shift binds tighter than the mask, so this tests the single valid bit of the look
        // axis. An axis that is not valid keeps its value.
        if (frame.validMask >> game::PIMouseLookX & 1u)
            frame.values[game::PIMouseLookX] += 0.25f;
    }
    void receivePlayerInput(const io::PlayerInputFrame&, bool) override { ++inputs; }

    float heat = 0.0f;
    bool heatUser = false;
    int primaryInput = 8;
    int altInput = 64;
    bool needsAmmo = true;
    int rounds = 0;
    int totalRounds = 0;
    int fireValue = 0;
    int maxMagazines = 4;
    int magazines = 1;
    int magazineSize = 30;
    int zoomLevel = 0;
    unsigned fireModeBits = 0;
    bool reloadWanted = false;
    bool ammoBlock = false;
    bool predictedBlock = false;
    bool fireBlock = false;
    int swaySteps = 0;
    float swayDt = 0.0f;
    int inputs = 0;
    io::PlayerInputFrame lastInput;
    world::IZoomComponent* zoom = nullptr; // answered as the weapon's zoom

private:
    ~StandInFireArm() override = default;
};

// A weapon zoom with a set charge.
class StandInZoom final : public world::IZoomComponent {
public:
    bool isZoomed() override { return false; }
    float getZoomCharge() override { return charge; }
    float charge = 0.0f;
};

// A controllable object with three weapon positions.
class ArmedVehicle final : public world::Object, public world::IPlayerControlObject {
public:
    explicit ArmedVehicle(world::IObjectTemplate* t) : Object(t) {}
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(this);
        return Object::queryInterface(id);
    }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 0; }
    world::IObject* getWeapon(int position) override
    {
        // Positions 0 to 2 index the array; anything else, a position of -1 included, gives null
        // instead of reading outside it.
        return position >= 0 && position < 3 ? weapons[position] : nullptr;
    }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
    // Nothing fills this list, so it stays empty; it is a member because the caller gets a
    // reference that must outlive the call.
    const std::vector<world::IObject*>& getPositionObjects() override { return m_positions; }
    world::IObject* getCamera() override { return camera; }
    void handlePlayerInput(world::IPlayer*, const io::PlayerInputFrame& frame, float, int) override
    {
        ++inputs;
        last = frame;
    }

    world::IObject* weapons[3] = {};
    world::IObject* camera = nullptr;
    int inputs = 0;
    io::PlayerInputFrame last;

private:
    ~ArmedVehicle() override = default;
    std::vector<world::IObject*> m_positions;
};

} // namespace playertest
