/*
 * Lets AI code that works with a weapon run without a real one. Some getters read public fields,
 * which a test writes directly, and the rest return fixed values. Setters have empty bodies apart
 * from setDeviation61, so a value sent through the interface does not come back from a getter. Two
 * calls append their arguments to vectors, which the test reads after the code under test has run.
 */
#pragma once
// A firearm for the AI weapon tests: answers the firearm interface from
// values the test sets and records the rounds added and the deviations
// handed to it. Answers not set are the neutral ones.

#include "Game/Objects/Weapons/IFireArm.h"

#include <array>
#include <vector>

namespace ai::test {

// The test owns the object, which may live on the stack, because the reference calls neither count
// nor delete. A return of {} gives the zero of its type: 0, 0.0f or false.
class StandInFireArm final : public game::IFireArm {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    // Frees nothing and keeps no count, so unbalanced addRef and release calls leave no trace
    // here.
    int release() override { return 1; }
    // Hands out this same object without counting a reference. An id other than the firearm's gets
    // null.
    void* queryInterface(int id) override { return id == game::kIdFireArm ? this : nullptr; }

    // One rather than zero, so a product with this factor keeps its value.
    float getFactor() override { return 1.0f; }
    int getFireValue5() override { return fireValue5; }
    int getFireValue6() override { return {}; }
    bool isFiring() override { return {}; }
    bool isReady() override { return {}; }
    float getHeat() override { return heat; }
    // The value is dropped; a test changes the heat by writing the field.
    void setHeat(float) override {  }
    // Derived from the field, so it agrees with getHeat: 0.99 is not overheated, exactly 1.0 is.
    // usesHeat answers false in both cases.
    bool isOverheated() override { return heat >= 1.0f; }
    bool usesHeat() override { return {}; }
    bool getComponentFlag() override { return {}; }
    int getPrimaryFireInput() override { return fireInput; }
    int getAltFireInput() override { return {}; }
    bool fireNeedsAmmo(int) override { return {}; }
    int getAmmoValue17() override { return {}; }
    bool getAmmoFlag18() override { return {}; }
    float getAmmoFloat19() override { return {}; }
    // Setting magazine 0 to 5 rounds here leaves getMagazineRounds(0) at 30, since the vector is
    // not touched.
    void setMagazineRounds(int, int) override {  }
    void setFireValue21(int) override {  }
    void setZoomLevelDirect(int) override {  }
    void setFireValue23(int) override {  }
    void setAmmoValue24(int) override {  }
    int getAmmoValue25() override { return {}; }
    void restoreState(const void*) override {  }
    world::IPlayer* getOwner(bool) override { return nullptr; }
    void setOwner(world::IPlayer*) override {  }
    math::Mat4 getMuzzleTransform() override { return math::Mat4::identity(); }
    void noOperation30() override {  }
    bool getAmmoFlag31() override { return {}; }
    bool getAmmoFlag32() override { return {}; }
    // Logs the four arguments as one entry and returns the first unchanged. Neither magazines nor
    // totalRounds grows.
    float getAmmoValue33(float a, float b, float c, float d) override
    {
        added.push_back({a, b, c, d});
        return a;
    }
    float getAmmoValue34(float, float) override { return {}; }
    // Has its own field and is not summed from the magazines: with magazines set to {30, 5} it
    // still answers 90 until the test sets totalRounds too.
    int getTotalRounds() override { return totalRounds; }
    bool isItemReady() override { return {}; }
    float getAmmoFloat37() override { return {}; }
    int getAmmoValue38() override { return {}; }
    float getAmmoFloat39() override { return {}; }
    int getFireValue40() override { return {}; }
    // The negative check must come before the cast, which would turn -1 into a huge index. With
    // the default magazines, index 2 gives 30 and index 3 gives 0, although getMaxMagazines
    // answers 4.
    int getMagazineRounds(int index) override { return index >= 0 && index < static_cast<int>(magazines.size()) ? magazines[static_cast<std::size_t>(index)] : 0; }
    int getMaxMagazines() override { return maxMagazines; }
    void setMagazineCount(int) override {  }
    // Follows the vector's length, so a test resizes magazines to change it; setMagazineCount has
    // no effect.
    int getMagazineCount() override { return static_cast<int>(magazines.size()); }
    int getZero45() override { return {}; }
    int getMagazineSize() override { return magazineSize; }
    int getAmmoValue47() override { return {}; }
    bool getPickupEnabled() override { return {}; }
    float getAmmoFloat49() override { return {}; }
    bool getAmmoFlag50() override { return {}; }
    bool getAmmoFlag51() override { return {}; }
    bool getAmmoFlag52() override { return {}; }
    bool getAmmoFlag53() override { return {}; }
    void deactivateAmmo(int) override {  }
    bool getFireFlag55() override { return {}; }
    void setSwitchToWeapon(world::IObject*) override {  }
    // Leaves no record, unlike setDeviation61.
    void feedDeviation(const void*, float) override {  }
    float getDeviation58() override { return {}; }
    float getDeviation59() override { return {}; }
    float getDeviation60() override { return {}; }
    // Keeps each value in call order, so a test can check how often it was called as well as what
    // was passed. The deviation getters go on answering zero.
    void setDeviation61(float value) override { deviations.push_back(value); }
    math::Vec3 getDeviationVector() override { return {}; }
    void setDeviation63(float, float) override {  }
    bool getRecoilFlag64() override { return {}; }
    game::RecoilDistribution getRecoilDistribution1() override { return {}; }
    game::RecoilDistribution getRecoilDistribution2() override { return {}; }
    bool getRecoilFlag67() override { return {}; }
    float getFactor68() override { return 1.0f; }
    float getRecoilFloat69() override { return {}; }
    const void* getRecoilRecord() override { return nullptr; }
    float getRecoilFloat71() override { return {}; }
    float getRecoilFloat72() override { return {}; }
    int getZoomValue73() override { return {}; }
    int getZoomValue74() override { return {}; }
    int getZoomLevel() override { return zoomLevel; }
    float getZoomFactor() override { return {}; }
    float getZoomValue77(int) override { return {}; }
    bool getSoundFlag78() override { return {}; }
    void setFireModeBits(unsigned) override {  }
    unsigned getFireModeBits() override { return {}; }
    int getTargetValue81() override { return targetValue81; }
    bool getTargetFlag82() override { return {}; }
    int getFireValue83() override { return {}; }
    void onTargetInput(float, float, float, float, float, float) override {  }
    // Reads targetKind, which is set independently of the target id that getTargetValue81 returns.
    int getTargetValue85() override { return targetKind; }
    float getTargetFloat86() override { return {}; }
    float getProjectileSeekValue() override { return {}; }
    bool getTrue88() override { return {}; }
    bool getFalse89() override { return {}; }
    void broadcastValue(int) override {  }
    void setFireValue91(int) override {  }
    bool isSelectable() override { return {}; }
    bool canLeave() override { return {}; }
    int getTargetValue94() override { return {}; }
    world::IObject* getVisual() override { return nullptr; }
    int getFireValue96() override { return {}; }
    bool getTargetFlag97() override { return {}; }
    bool isLockedBySquadSize() override { return {}; }
    bool getFireFlag99() override { return {}; }
    bool testFireValue100(int) override { return {}; }
    bool testFireValue101(int) override { return {}; }
    int getAltItemIndex() override { return altItemIndex; }
    int getItemIndex() override { return {}; }
    void setItemIndex(int) override {  }
    void select() override {  }
    void deselect() override {  }
    bool getFalse107() override { return {}; }
    float getVelocity() override { return velocity; }
    world::IObjectTemplate* getProjectileTemplate() override { return projectile; }
    void noOperation110() override {  }
    void noOperation111() override {  }

    int fireValue5 = 0;
    float heat = 0.0f;
    int fireInput = 8;
    // Equals the default magazines together, 3 x 30 = 90.
    int totalRounds = 90;
    std::vector<int> magazines{30, 30, 30};
    int maxMagazines = 4;
    int magazineSize = 30;
    int zoomLevel = 1;
    int targetKind = 0;
    int altItemIndex = 0;
    // The object id the firearm names as its target.
    int targetValue81 = 0;
    float velocity = 300.0f;
    // Not owned: the test must keep the template alive while the firearm can hand it out.
    world::IObjectTemplate* projectile = nullptr;
    // One entry per getAmmoValue33 call. Nothing here clears it, so a test that reuses the firearm
    // must clear it or count from the earlier size.
    std::vector<std::array<float, 4>> added;
    std::vector<float> deviations;
};

} // namespace ai::test
