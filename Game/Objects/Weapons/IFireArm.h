#pragma once
// The firearm interface (38080): what soldiers, players, kits, projectiles,
// the network side, the AI side and scripts ask of a weapon. Most
// operations forward to one of the weapon's runtime components (fire, ammo,
// deviation, recoil, zoom, target, sound, animation) and answer the noted
// default when the weapon has no such component. The operations keep the
// order of the weapon's table; rows the weapon names only by the component
// they reach are named after that component and their slot.

#include "Core/IRefCounted.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "IO/Input/InputFrame.h"

namespace world {
class IObject;
class IObjectTemplate;
class IPlayer;
}

namespace game {

constexpr int kIdFireArm = 38080;

// A recoil random distribution: its kind, two values, whether the sign is
// random, and the generator state.
struct RecoilDistribution {
    int kind = 0; // 0: none
    float a = 1.0f;
    float b = 0.0f;
    bool randomSign = false;
    unsigned generatorState = 0x759DC150u;
};

class IFireArm : public core::IRefCounted {
public:
    // 4. Answers 1.0.
    virtual float getFactor() = 0;
    // 5, 6. Fire-component values (0 without one).
    virtual int getFireValue5() = 0;
    virtual int getFireValue6() = 0;
    // 7. The fire state is above 0.
    virtual bool isFiring() = 0;
    // 8. Not busy and the use delay counted.
    virtual bool isReady() = 0;
    // 9, 10.
    virtual float getHeat() = 0;
    virtual void setHeat(float heat) = 0;
    // 11. Heat of 1 or more.
    virtual bool isOverheated() = 0;
    // 12. Firing adds heat.
    virtual bool usesHeat() = 0;
    // 13.
    virtual bool getComponentFlag() = 0;
    // 14, 15. The fire component's two inputs (64, none, without one).
    virtual int getPrimaryFireInput() = 0;
    virtual int getAltFireInput() = 0;
    // 16.
    virtual bool fireNeedsAmmo(int mode) = 0;
    // 17 to 19. Ammo queries (0, false, 0.0).
    virtual int getAmmoValue17() = 0;
    virtual bool getAmmoFlag18() = 0;
    virtual float getAmmoFloat19() = 0;
    // 20. A negative index means 0; an index out of range is ignored.
    virtual void setMagazineRounds(int index, int rounds) = 0;
    // 21. Passes a value to the fire component.
    virtual void setFireValue21(int value) = 0;
    // 22. Passes a level straight to the zoom component (no cue).
    virtual void setZoomLevelDirect(int level) = 0;
    // 23.
    virtual void setFireValue23(int value) = 0;
    // 24, 25. Ammo value (0 without ammo).
    virtual void setAmmoValue24(int value) = 0;
    virtual int getAmmoValue25() = 0;
    // 26. Restores a recorded state.
    virtual void restoreState(const void* snapshot) = 0;
    // 27.
    virtual world::IPlayer* getOwner(bool evenIfInactive) = 0;
    // 28. A new owner detaches the sound component first.
    virtual void setOwner(world::IPlayer* player) = 0;
    // 29. The identity without a fire component.
    virtual math::Mat4 getMuzzleTransform() = 0;
    // 30.
    virtual void noOperation30() = 0;
    // 31 to 34. Ammo queries: bool, bool, (a, b, c, d) -> a by default,
    // (a, b) -> a unless the ammo component's switch query is true.
    virtual bool getAmmoFlag31() = 0;
    virtual bool getAmmoFlag32() = 0;
    virtual float getAmmoValue33(float a, float b, float c, float d) = 0;
    virtual float getAmmoValue34(float a, float b) = 0;
    // 35. -1 when any count is -1.
    virtual int getTotalRounds() = 0;
    // 36. The item interface's readiness, the same as 8.
    virtual bool isItemReady() = 0;
    // 37 to 39.
    virtual float getAmmoFloat37() = 0;
    virtual int getAmmoValue38() = 0;
    virtual float getAmmoFloat39() = 0;
    // 40. Also the second word of the components' init record.
    virtual int getFireValue40() = 0;
    // 41. -1 without ammo; a negative index means 0; 0 out of range.
    virtual int getMagazineRounds(int index) = 0;
    // 42.
    virtual int getMaxMagazines() = 0;
    // 43. Rebuilds the magazine list with max(n, 1) full magazines.
    virtual void setMagazineCount(int n) = 0;
    // 44.
    virtual int getMagazineCount() = 0;
    // 45. Answers 0.
    virtual int getZero45() = 0;
    // 46.
    virtual int getMagazineSize() = 0;
    // 47.
    virtual int getAmmoValue47() = 0;
    // 48.
    virtual bool getPickupEnabled() = 0;
    // 49 to 53. float, bool, bool (true by default), bool, bool.
    virtual float getAmmoFloat49() = 0;
    virtual bool getAmmoFlag50() = 0;
    virtual bool getAmmoFlag51() = 0;
    virtual bool getAmmoFlag52() = 0;
    virtual bool getAmmoFlag53() = 0;
    // 54. Passes (value, true) to the ammo component's deactivate.
    virtual void deactivateAmmo(int value) = 0;
    // 55.
    virtual bool getFireFlag55() = 0;
    // 56. Carried out by the next update.
    virtual void setSwitchToWeapon(world::IObject* weapon) = 0;
    // 57.
    virtual void feedDeviation(const void* record, float value) = 0;
    // 58 to 60. Deviation queries (0.0).
    virtual float getDeviation58() = 0;
    virtual float getDeviation59() = 0;
    virtual float getDeviation60() = 0;
    // 61.
    virtual void setDeviation61(float value) = 0;
    // 62. The zero vector without deviation.
    virtual math::Vec3 getDeviationVector() = 0;
    // 63.
    virtual void setDeviation63(float a, float b) = 0;
    // 64.
    virtual bool getRecoilFlag64() = 0;
    // 65, 66. Without recoil a fresh distribution of kind none.
    virtual RecoilDistribution getRecoilDistribution1() = 0;
    virtual RecoilDistribution getRecoilDistribution2() = 0;
    // 67.
    virtual bool getRecoilFlag67() = 0;
    // 68. Answers 1.0.
    virtual float getFactor68() = 0;
    // 69. 1.0 without recoil.
    virtual float getRecoilFloat69() = 0;
    // 70. A shared default record without recoil.
    virtual const void* getRecoilRecord() = 0;
    // 71, 72. The aim recoil of this step, upward (added to the holder's
    // pitch) and sideways (added to its yaw); 0 without recoil.
    virtual float getRecoilFloat71() = 0;
    virtual float getRecoilFloat72() = 0;
    // 73, 74. Zoom queries (0, -1).
    virtual int getZoomValue73() = 0;
    virtual int getZoomValue74() = 0;
    // 75, 76.
    virtual int getZoomLevel() = 0;
    virtual float getZoomFactor() = 0;
    // 77. -1.0 without zoom.
    virtual float getZoomValue77(int argument) = 0;
    // 78.
    virtual bool getSoundFlag78() = 0;
    // 79, 80. Bit 0 to the fire component, bit 1 also to the target one.
    virtual void setFireModeBits(unsigned bits) = 0;
    virtual unsigned getFireModeBits() = 0;
    // 81, 82.
    virtual int getTargetValue81() = 0;
    virtual bool getTargetFlag82() = 0;
    // 83. -1 without a fire component.
    virtual int getFireValue83() = 0;
    // 84. Hands six values to the target component and may fire at once.
    virtual void onTargetInput(float a, float b, float c, float d, float e, float f) = 0;
    // 85, 86.
    virtual int getTargetValue85() = 0;
    virtual float getTargetFloat86() = 0;
    // 87. 0 without a seek component on the projectile template.
    virtual float getProjectileSeekValue() = 0;
    // 88, 89. Answer true and false.
    virtual bool getTrue88() = 0;
    virtual bool getFalse89() = 0;
    // 90. One value to fire, target and zoom.
    virtual void broadcastValue(int value) = 0;
    // 91.
    virtual void setFireValue91(int value) = 0;
    // 92.
    virtual bool isSelectable() = 0;
    // 93. False while firing; otherwise the zoom component decides away
    // from the authoritative side.
    virtual bool canLeave() = 0;
    // 94.
    virtual int getTargetValue94() = 0;
    // 95. The visual part whose components are borrowed, else its own.
    virtual world::IObject* getVisual() = 0;
    // 96.
    virtual int getFireValue96() = 0;
    // 97.
    virtual bool getTargetFlag97() = 0;
    // 98.
    virtual bool isLockedBySquadSize() = 0;
    // 99 to 101.
    virtual bool getFireFlag99() = 0;
    virtual bool testFireValue100(int value) = 0;
    virtual bool testFireValue101(int value) = 0;
    // 102 to 104.
    virtual int getAltItemIndex() = 0;
    virtual int getItemIndex() = 0;
    virtual void setItemIndex(int index) = 0;
    // 105, 106.
    virtual void select() = 0;
    virtual void deselect() = 0;
    // 107. Answers false.
    virtual bool getFalse107() = 0;
    // 108. The target component's launch speed, else the template's.
    virtual float getVelocity() = 0;
    // 109. Looked up by name once and kept.
    virtual world::IObjectTemplate* getProjectileTemplate() = 0;
    // 110, 111.
    virtual void noOperation110() = 0;
    virtual void noOperation111() = 0;

    // Beyond the table: what the player holding the weapon hands it. A
    // weapon without the component concerned does nothing.
    // One input step of the gun sway component: the aim's pitch and
    // left-right sway while the weapon is held change the frame's look
    // axes in place; nothing without the component.
    virtual void applyGunSway(io::PlayerInputFrame& /*input*/, float /*dt*/) {}
    // One step's input record of the soldier holding the weapon as its
    // primary active one; the flag tells whether jump or lie were pressed
    // in that step.
    virtual void receivePlayerInput(const io::PlayerInputFrame& /*input*/, bool /*jumpOrLie*/) {}

    // What a commander's strike asks of a launcher's weapon. A weapon whose
    // fire component keeps no strike values answers no delay and no launch
    // points and ignores the rest.
    // Seconds between an accepted strike order and its shot.
    virtual float getStrikeDelay() { return 0.0f; }
    // The barrels the weapon fires from.
    virtual int getLaunchPointCount() { return 0; }
    // Where barrel i fires from when it aims at the target.
    virtual math::Vec3 getLaunchPoint(const math::Vec3& target, int /*index*/) { return target; }
    // The direction barrel i fires along.
    virtual void setLaunchDirection(const math::Vec3& /*direction*/, int /*index*/) {}
    // The tick that seeds the shot (the clients fire their copy with it).
    virtual void setStrikeStamp(unsigned /*tick*/) {}
    // Let any input act as the primary or the alternative fire input.
    virtual void setForcePrimaryInput(bool /*on*/) {}
    virtual void setForceAltInput(bool /*on*/) {}
    // The input dispatcher for one action of a player (null: none).
    virtual void handleAction(int /*action*/, world::IPlayer* /*player*/) {}

protected:
    ~IFireArm() override = default;
};

// The object's firearm interface, or null for null or an object without one.
inline IFireArm* asFireArm(core::IRefCounted* object)
{
    return object ? static_cast<IFireArm*>(object->queryInterface(kIdFireArm)) : nullptr;
}

} // namespace game
