#pragma once
// The answers of a weapon without components to every operation of the
// firearm interface (the defaults of its table), for stand-in weapons that
// override only what their tests watch. Reference counting is left to the stand-in's object.

#include "Game/Objects/Weapons/IFireArm.h"

namespace kittest {

class FireArmAnswers : public game::IFireArm {
public:
    // Factors answer 1 and not 0, so multiplying by them leaves a value as it was.
    float getFactor() override { return 1.0f; }
    int getFireValue5() override { return 0; }
    int getFireValue6() override { return 0; }
    bool isFiring() override { return false; }
    bool isReady() override { return true; }
    float getHeat() override { return 0.0f; }
    void setHeat(float) override {}
    bool isOverheated() override { return false; }
    bool usesHeat() override { return false; }
    bool getComponentFlag() override { return false; }
    int getPrimaryFireInput() override { return 64; }
    int getAltFireInput() override { return 64; }
    bool fireNeedsAmmo(int) override { return false; }
    int getAmmoValue17() override { return 0; }
    bool getAmmoFlag18() override { return false; }
    float getAmmoFloat19() override { return 0.0f; }
    // The rounds are dropped: after setMagazineRounds(0, 30), getMagazineRounds(0) still answers
    // -1.
    void setMagazineRounds(int, int) override {}
    void setFireValue21(int) override {}
    void setZoomLevelDirect(int) override {}
    void setFireValue23(int) override {}
    void setAmmoValue24(int) override {}
    int getAmmoValue25() override { return 0; }
    void restoreState(const void*) override {}
    // Null whatever the flag, and still null after setOwner(). A test that needs an owner must
    // override this.
    world::IPlayer* getOwner(bool) override { return nullptr; }
    void setOwner(world::IPlayer*) override {}
    math::Mat4 getMuzzleTransform() override { return math::Mat4::identity(); }
    void noOperation30() override {}
    bool getAmmoFlag31() override { return false; }
    bool getAmmoFlag32() override { return false; }
    // Hands the first argument back and ignores the others, so a value sent through comes out
    // unchanged: 12.5 stays 12.5. The two-argument form below does the same.
    float getAmmoValue33(float a0, float, float, float) override { return a0; }
    float getAmmoValue34(float a0, float) override { return a0; }
    int getTotalRounds() override { return 0; }
    bool isItemReady() override { return true; }
    float getAmmoFloat37() override { return 0.0f; }
    int getAmmoValue38() override { return 0; }
    float getAmmoFloat39() override { return 0.0f; }
    int getFireValue40() override { return 0; }
    // Answers -1 for any index, unlike the magazine counts and size around it, which are 0. Code
    // that adds up rounds must not take it for a real count.
    int getMagazineRounds(int) override { return -1; }
    int getMaxMagazines() override { return 0; }
    void setMagazineCount(int) override {}
    int getMagazineCount() override { return 0; }
    int getZero45() override { return 0; }
    int getMagazineSize() override { return 0; }
    int getAmmoValue47() override { return 0; }
    bool getPickupEnabled() override { return false; }
    float getAmmoFloat49() override { return 0.0f; }
    bool getAmmoFlag50() override { return false; }
    // The only one of the numbered ammo flags that answers true.
    bool getAmmoFlag51() override { return true; }
    bool getAmmoFlag52() override { return false; }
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
    // Answers -1 where its neighbour answers 0, so the two are not interchangeable. The same holds
    // for getZoomValue77 and getFireValue83, which also answer -1.
    int getZoomValue74() override { return -1; }
    int getZoomLevel() override { return 0; }
    float getZoomFactor() override { return 1.0f; }
    float getZoomValue77(int) override { return -1.0f; }
    bool getSoundFlag78() override { return false; }
    // The bits are not kept, so getFireModeBits() answers 0 whatever was set.
    void setFireModeBits(unsigned) override {}
    unsigned getFireModeBits() override { return 0; }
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
    // Selecting and leaving are both allowed, in line with isReady() and isItemReady(), so a
    // default weapon does not block a switch. A test of a refused switch overrides one of these.
    bool isSelectable() override { return true; }
    bool canLeave() override { return true; }
    int getTargetValue94() override { return 0; }
    world::IObject* getVisual() override { return nullptr; }
    int getFireValue96() override { return 0; }
    bool getTargetFlag97() override { return false; }
    bool isLockedBySquadSize() override { return false; }
    bool getFireFlag99() override { return false; }
    bool testFireValue100(int) override { return false; }
    bool testFireValue101(int) override { return false; }
    int getAltItemIndex() override { return 0; }
    int getItemIndex() override { return 0; }
    void setItemIndex(int) override {}
    // Neither select() nor deselect() leaves a trace. A test that watches switching has to record
    // the calls in its own override.
    void select() override {}
    void deselect() override {}
    bool getFalse107() override { return false; }
    float getVelocity() override { return 0.0f; }
    world::IObjectTemplate* getProjectileTemplate() override { return nullptr; }
    void noOperation110() override {}
    void noOperation111() override {}

protected:
    // Protected, so outside code cannot delete a weapon through this type; its lifetime stays with
    // the reference count of the deriving object.
    ~FireArmAnswers() override = default;
};

} // namespace kittest
