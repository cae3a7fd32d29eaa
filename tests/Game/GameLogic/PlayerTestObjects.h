#pragma once
// A stand-in firearm for the player tests: a world object that answers the
// firearm interface with figures a test sets (rounds, magazines, heat, fire
// modes, the blocking queries) and that keeps the gun sway values and input
// records it is handed; every other query gives the interface's neutral
// answer.

#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/Object.h"

#include <utility>
#include <vector>

namespace playertest {

class StandInFireArm final : public world::Object, public game::IFireArm {
public:
    explicit StandInFireArm(world::IObjectTemplate* t) : Object(t) {}
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        if (id == game::kIdFireArm)
            return static_cast<game::IFireArm*>(this);
        if (id == world::kIdZoomComponent && zoom)
            return zoom;
        return Object::queryInterface(id);
    }

    float getFactor() override { return 1.0f; }
    int getFireValue5() override { return fireValue; }
    int getFireValue6() override { return 0; }
    bool isFiring() override { return false; }
    bool isReady() override { return false; }
    float getHeat() override { return heat; }
    void setHeat(float a0) override { heat = a0; }
    bool isOverheated() override { return heat >= 1.0f; }
    bool usesHeat() override { return heatUser; }
    bool getComponentFlag() override { return false; }
    int getPrimaryFireInput() override { return primaryInput; }
    int getAltFireInput() override { return altInput; }
    bool fireNeedsAmmo(int) override { return needsAmmo; }
    int getAmmoValue17() override { return 0; }
    bool getAmmoFlag18() override { return false; }
    float getAmmoFloat19() override { return 0.0f; }
    void setMagazineRounds(int a0, int a1) override { if (a0 <= 0) rounds = a1; }
    void setFireValue21(int a0) override { fireValue = a0; }
    void setZoomLevelDirect(int) override {}
    void setFireValue23(int) override {}
    void setAmmoValue24(int) override {}
    int getAmmoValue25() override { return 0; }
    void restoreState(const void*) override {}
    world::IPlayer* getOwner(bool) override { return nullptr; }
    void setOwner(world::IPlayer*) override {}
    math::Mat4 getMuzzleTransform() override { return math::Mat4(); }
    void noOperation30() override {}
    bool getAmmoFlag31() override { return reloadWanted; }
    bool getAmmoFlag32() override { return false; }
    float getAmmoValue33(float a0, float, float, float) override { return a0; }
    float getAmmoValue34(float a0, float) override { return a0; }
    int getTotalRounds() override { return totalRounds; }
    bool isItemReady() override { return false; }
    float getAmmoFloat37() override { return 0.0f; }
    int getAmmoValue38() override { return 0; }
    float getAmmoFloat39() override { return 0.0f; }
    int getFireValue40() override { return 0; }
    int getMagazineRounds(int a0) override { return a0 <= 0 ? rounds : 0; }
    int getMaxMagazines() override { return maxMagazines; }
    void setMagazineCount(int a0) override { magazines = a0 < 1 ? 1 : a0; }
    int getMagazineCount() override { return magazines; }
    int getZero45() override { return 0; }
    int getMagazineSize() override { return magazineSize; }
    int getAmmoValue47() override { return 0; }
    bool getPickupEnabled() override { return false; }
    float getAmmoFloat49() override { return 0.0f; }
    bool getAmmoFlag50() override { return ammoBlock; }
    bool getAmmoFlag51() override { return true; }
    bool getAmmoFlag52() override { return predictedBlock; }
    bool getAmmoFlag53() override { return false; }
    void deactivateAmmo(int) override {}
    bool getFireFlag55() override { return false; }
    void setSwitchToWeapon(world::IObject*) override {}
    void feedDeviation(const void*, float) override {}
    float getDeviation58() override { return 0.0f; }
    float getDeviation59() override { return 0.0f; }
    float getDeviation60() override { return 0.0f; }
    void setDeviation61(float) override {}
    math::Vec3 getDeviationVector() override { return {}; }
    void setDeviation63(float, float) override {}
    bool getRecoilFlag64() override { return false; }
    game::RecoilDistribution getRecoilDistribution1() override { return {}; }
    game::RecoilDistribution getRecoilDistribution2() override { return {}; }
    bool getRecoilFlag67() override { return false; }
    float getFactor68() override { return 1.0f; }
    float getRecoilFloat69() override { return 1.0f; }
    const void* getRecoilRecord() override { return nullptr; }
    float getRecoilFloat71() override { return 0.0f; }
    float getRecoilFloat72() override { return 0.0f; }
    int getZoomValue73() override { return 0; }
    int getZoomValue74() override { return -1; }
    int getZoomLevel() override { return zoomLevel; }
    float getZoomFactor() override { return 0.0f; }
    float getZoomValue77(int) override { return -1.0f; }
    bool getSoundFlag78() override { return false; }
    void setFireModeBits(unsigned a0) override { fireModeBits = a0; }
    unsigned getFireModeBits() override { return fireModeBits; }
    int getTargetValue81() override { return 0; }
    bool getTargetFlag82() override { return false; }
    int getFireValue83() override { return -1; }
    void onTargetInput(float, float, float, float, float, float) override {}
    int getTargetValue85() override { return 0; }
    float getTargetFloat86() override { return 0.0f; }
    float getProjectileSeekValue() override { return 0.0f; }
    bool getTrue88() override { return true; }
    bool getFalse89() override { return false; }
    void broadcastValue(int) override {}
    void setFireValue91(int) override {}
    bool isSelectable() override { return true; }
    bool canLeave() override { return false; }
    int getTargetValue94() override { return 0; }
    world::IObject* getVisual() override { return nullptr; }
    int getFireValue96() override { return 0; }
    bool getTargetFlag97() override { return false; }
    bool isLockedBySquadSize() override { return false; }
    bool getFireFlag99() override { return fireBlock; }
    bool testFireValue100(int) override { return false; }
    bool testFireValue101(int) override { return false; }
    int getAltItemIndex() override { return 0; }
    int getItemIndex() override { return 0; }
    void setItemIndex(int) override {}
    void select() override {}
    void deselect() override {}
    bool getFalse107() override { return false; }
    float getVelocity() override { return 0.0f; }
    world::IObjectTemplate* getProjectileTemplate() override { return nullptr; }
    void noOperation110() override {}
    void noOperation111() override {}
    void feedGunSway(float a, float b) override { sway.push_back({a, b}); }
    void receivePlayerInput(const io::PlayerInputFrame& frame, bool) override
    {
        ++inputs;
        lastInput = frame;
    }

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
    std::vector<std::pair<float, float>> sway;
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
        return position >= 0 && position < 3 ? weapons[position] : nullptr;
    }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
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
