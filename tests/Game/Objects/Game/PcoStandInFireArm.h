/*
 * Joins a scene object and a firearm interface in one object, so the code under test can reach it
 * through either base. Tests set the public fields directly, and the magazine getters hand those
 * fields back unchanged. Apart from reference counting, state changes only through select,
 * deselect, setItemIndex and setOwner; the other setters have empty bodies, so what is passed to
 * them is lost. The remaining getters answer constants, most of them generated by one macro that
 * lives only inside the class.
 */
#pragma once
// A stand-in firearm for the vehicle tests and benchmark: it answers its
// fire input and the ammunition values the test sets, records selection,
// its index and its owner, and answers every other firearm operation with a
// neutral value.

#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/Object.h"

namespace pcotest {

// A firearm that answers its fire input and records selection and owners.
class PcoStandInFireArm final : public world::Object, public game::IFireArm {
public:
    explicit PcoStandInFireArm(int input) : world::Object(nullptr), fireInput(input) {}
    // These three forward to Object so that one reference count governs the lifetime, whichever
    // base the call comes through.
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        // The cast matters because the result is a void pointer: the IFireArm base may lie at
        // another address than the Object base, and a caller casting back would otherwise get the
        // wrong one. This branch adds no reference itself.
        return id == game::kIdFireArm ? static_cast<game::IFireArm*>(this) : Object::queryInterface(id);
    }
    int getPrimaryFireInput() override { return fireInput; }
    void select() override { selected = true; }
    void deselect() override { selected = false; }
    void setItemIndex(int index) override { itemIndex = index; }
    int getItemIndex() override { return itemIndex; }
    // Keeps a plain pointer without taking a reference, so the player must outlive any use of
    // getOwner.
    void setOwner(world::IPlayer* player) override { owner = player; }
    world::IPlayer* getOwner(bool) override { return owner; }
// The body value-initialises the return type: numbers become 0, bools false, and class types such
// as math::Vec3 are default-constructed. The uses below pass no parameters; methods that take some
// are written out by hand.
#define PCO_NEUTRAL(type, name, ...)                                                                            \
    type name(__VA_ARGS__) override { return type(); }
    PCO_NEUTRAL(float, getFactor)
    PCO_NEUTRAL(int, getFireValue5)
    PCO_NEUTRAL(int, getFireValue6)
    PCO_NEUTRAL(bool, isFiring)
    PCO_NEUTRAL(bool, isReady)
    PCO_NEUTRAL(float, getHeat)
    void setHeat(float) override {}
    PCO_NEUTRAL(bool, isOverheated)
    PCO_NEUTRAL(bool, usesHeat)
    PCO_NEUTRAL(bool, getComponentFlag)
    int getAltFireInput() override { return 64; }
    // Firing never depends on the magazine fields, so a test may leave rounds at 0.
    bool fireNeedsAmmo(int) override { return false; }
    PCO_NEUTRAL(int, getAmmoValue17)
    PCO_NEUTRAL(bool, getAmmoFlag18)
    PCO_NEUTRAL(float, getAmmoFloat19)
    void setMagazineRounds(int, int) override {}
    void setFireValue21(int) override {}
    void setZoomLevelDirect(int) override {}
    void setFireValue23(int) override {}
    void setAmmoValue24(int) override {}
    PCO_NEUTRAL(int, getAmmoValue25)
    void restoreState(const void*) override {}
    PCO_NEUTRAL(math::Mat4, getMuzzleTransform)
    void noOperation30() override {}
    PCO_NEUTRAL(bool, getAmmoFlag31)
    PCO_NEUTRAL(bool, getAmmoFlag32)
    float getAmmoValue33(float a, float, float, float) override { return a; }
    // A weapon that is not full answers the second value.
    float getAmmoValue34(float a, float b) override { return full ? a : b; }
    // The argument is ignored: with rounds set to 30, every argument answers 30.
    int getMagazineRounds(int) override { return rounds; }
    int getMaxMagazines() override { return magazines; }
    int getMagazineCount() override { return left; }
    int getMagazineSize() override { return magazineSize; }
    // Not derived from the fields: with rounds at 30 and left at 2 this still answers 0.
    PCO_NEUTRAL(int, getTotalRounds)
    PCO_NEUTRAL(bool, isItemReady)
    PCO_NEUTRAL(float, getAmmoFloat37)
    PCO_NEUTRAL(int, getAmmoValue38)
    PCO_NEUTRAL(float, getAmmoFloat39)
    PCO_NEUTRAL(int, getFireValue40)
    void setMagazineCount(int) override {}
    PCO_NEUTRAL(int, getZero45)
    PCO_NEUTRAL(int, getAmmoValue47)
    PCO_NEUTRAL(bool, getPickupEnabled)
    PCO_NEUTRAL(float, getAmmoFloat49)
    PCO_NEUTRAL(bool, getAmmoFlag50)
    PCO_NEUTRAL(bool, getAmmoFlag51)
    PCO_NEUTRAL(bool, getAmmoFlag52)
    PCO_NEUTRAL(bool, getAmmoFlag53)
    void deactivateAmmo(int) override {}
    PCO_NEUTRAL(bool, getFireFlag55)
    void setSwitchToWeapon(world::IObject*) override {}
    void feedDeviation(const void*, float) override {}
    PCO_NEUTRAL(float, getDeviation58)
    PCO_NEUTRAL(float, getDeviation59)
    PCO_NEUTRAL(float, getDeviation60)
    void setDeviation61(float) override {}
    PCO_NEUTRAL(math::Vec3, getDeviationVector)
    void setDeviation63(float, float) override {}
    PCO_NEUTRAL(bool, getRecoilFlag64)
    PCO_NEUTRAL(game::RecoilDistribution, getRecoilDistribution1)
    PCO_NEUTRAL(game::RecoilDistribution, getRecoilDistribution2)
    PCO_NEUTRAL(bool, getRecoilFlag67)
    PCO_NEUTRAL(float, getFactor68)
    PCO_NEUTRAL(float, getRecoilFloat69)
    const void* getRecoilRecord() override { return nullptr; }
    PCO_NEUTRAL(float, getRecoilFloat71)
    PCO_NEUTRAL(float, getRecoilFloat72)
    PCO_NEUTRAL(int, getZoomValue73)
    PCO_NEUTRAL(int, getZoomValue74)
    PCO_NEUTRAL(int, getZoomLevel)
    PCO_NEUTRAL(float, getZoomFactor)
    float getZoomValue77(int) override { return -1.0f; }
    PCO_NEUTRAL(bool, getSoundFlag78)
    void setFireModeBits(unsigned) override {}
    // Stays 0 even after setFireModeBits, which stores nothing.
    PCO_NEUTRAL(unsigned, getFireModeBits)
    PCO_NEUTRAL(int, getTargetValue81)
    PCO_NEUTRAL(bool, getTargetFlag82)
    PCO_NEUTRAL(int, getFireValue83)
    void onTargetInput(float, float, float, float, float, float) override {}
    PCO_NEUTRAL(int, getTargetValue85)
    PCO_NEUTRAL(float, getTargetFloat86)
    PCO_NEUTRAL(float, getProjectileSeekValue)
    PCO_NEUTRAL(bool, getTrue88)
    PCO_NEUTRAL(bool, getFalse89)
    void broadcastValue(int) override {}
    void setFireValue91(int) override {}
    // A false answer here does not stop select() from setting the selected flag.
    PCO_NEUTRAL(bool, isSelectable)
    PCO_NEUTRAL(bool, canLeave)
    PCO_NEUTRAL(int, getTargetValue94)
    world::IObject* getVisual() override { return this; }
    PCO_NEUTRAL(int, getFireValue96)
    PCO_NEUTRAL(bool, getTargetFlag97)
    PCO_NEUTRAL(bool, isLockedBySquadSize)
    PCO_NEUTRAL(bool, getFireFlag99)
    bool testFireValue100(int) override { return false; }
    bool testFireValue101(int) override { return false; }
    // Answers 0 whatever setItemIndex stored.
    PCO_NEUTRAL(int, getAltItemIndex)
    PCO_NEUTRAL(bool, getFalse107)
    PCO_NEUTRAL(float, getVelocity)
    world::IObjectTemplate* getProjectileTemplate() override { return nullptr; }
    void noOperation110() override {}
    void noOperation111() override {}
#undef PCO_NEUTRAL

    int fireInput;
    // Chooses the result of getAmmoValue34: for the arguments 1.0 and 0.25 it answers 1.0 while
    // this is true and 0.25 once a test clears it. Changing rounds does not update it.
    bool full = true;
    int rounds = 0;
    int magazines = -1;
    // Returned by getMagazineCount; setMagazineCount does not change it, so a test assigns it
    // here.
    int left = -1;
    int magazineSize = -1;
    bool selected = false;
    // Reads -1 until setItemIndex is called, which lets a test tell an unassigned index from index
    // 0.
    int itemIndex = -1;
    world::IPlayer* owner = nullptr;
};

} // namespace pcotest
