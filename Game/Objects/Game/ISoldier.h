#pragma once
// The soldier interface (50391) as the game objects and the soldier's
// networked state reach it: its pose and the pose it wants, look angles,
// movement inputs, sprint, falling and water state, the active item and the
// items carried, the kit value, the revived mark, its ladder, its ragdoll
// and the values of its player-control side. It extends the game rules'
// view of a soldier (Scene/Object/ISoldier.h), so the one interface id
// answers both. The soldier object implements it; the soldier networkable
// reads it on the server and sets it on a client.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/ISoldier.h"

#include <vector>

namespace anim {
class RagDoll;
}

namespace game {

class ISoldier : public world::ISoldier {
public:
    // 0 standing, 1 crouching, 2 lying, 3 swimming (the network carries
    // 0 to 4).
    virtual int getPose() = 0;
    virtual void setPose(int pose) = 0;
    virtual int getWantedPose() = 0;
    virtual void setWantedPose(int pose) = 0;
    // Makes the wanted pose current.
    virtual void applyPoseChange() = 0;
    // The pose differs from the wanted pose.
    virtual bool isPoseChanging() = 0;
    // Look angles in degrees: yaw, look pitch, the second vertical angle and
    // the third angle (-180 to 180).
    virtual float getYaw() = 0;
    virtual void setYaw(float degrees) = 0;
    virtual float getPitch() = 0;
    virtual void setPitch(float degrees) = 0;
    virtual float getSecondPitch() = 0;
    virtual void setSecondPitch(float degrees) = 0;
    virtual float getRoll() = 0;
    virtual void setRoll(float degrees) = 0;
    virtual float getLookYawOffset() = 0;
    virtual float getLookAccumulator() = 0;
    // The two smoothed movement inputs (-50 to 50).
    virtual float getSmoothedForward() = 0;
    virtual void setSmoothedForward(float value) = 0;
    virtual float getSmoothedStrafe() = 0;
    virtual void setSmoothedStrafe(float value) = 0;
    virtual float getSprintEnergy() = 0;
    virtual bool isSprinting() = 0;
    virtual bool isFalling() = 0;
    virtual bool isInWater() = 0;
    // Riding along in a vehicle: the soldier is no longer falling nor in the
    // air of a jump.
    virtual void clearFallState() {}
    // The items are hidden now (in a vehicle, falling, swimming, in water or
    // hidden on request), and the request itself.
    virtual bool areItemsCurrentlyHidden() = 0;
    virtual bool getItemsHidden() = 0;
    virtual void setItemsHidden(bool hidden) = 0;
    // The index of the item in the hands, -1 for none, below the item count
    // of the soldier's template; and whether that item is raised.
    virtual int getActiveItemIndex() = 0;
    virtual void setActiveItemIndex(int index) = 0;
    virtual int getItemSlotCount() = 0;
    virtual bool isItemRaised() = 0;
    virtual void setItemRaised(bool raised) = 0;
    // The two movement flag bits. Bit 0: crouch held; bit 1: lie press
    // handled.
    virtual int getInputEdgeFlags() = 0;
    virtual void setInputEdgeFlags(int flags) = 0;
    // The two flags that block pose changes (which 0 or 1); the soldier
    // notices a change itself.
    virtual bool getPoseBlockFlag(int which) = 0;
    virtual void setPoseBlockFlag(int which, bool on) = 0;
    // The two small values of the firearm in the hands; false (and 0, 0)
    // without one. The setter changes them only for a firearm in the hands
    // whose carrier (if any) allows it.
    virtual bool getHandFireArmValues(int& a, int& b) = 0;
    virtual void setHandFireArmValues(int a, int b) = 0;
    // -1 without kit.
    virtual float getKitValue() = 0;
    virtual void setKitValue(float value) = 0;
    // Takes the amount off when at least that much is left.
    virtual bool consumeKitValue(float amount) = 0;
    // The material of the last hit (-1 none).
    virtual int getLastHitMaterial() = 0;
    // Set at revival; the networked state sends it once and clears it.
    virtual bool isRevived() = 0;
    virtual void clearRevived() = 0;
    // The ragdoll's position, else the position lowered by 1.
    virtual math::Vec3 getRagdollPosition() = 0;
    // The first count-down timer, and whether weapons may be used now.
    virtual float getFirstTimer() = 0;
    virtual bool canUseWeaponNow() = 0;
    // The ammunition gauge 0..15.
    virtual int getAmmunitionGauge() = 0;

    // Reads and clears the request to send the whole state again.
    virtual bool takeFullResend() = 0;
    // The ragdoll (null for none) and whether it is active.
    virtual anim::RagDoll* getRagdoll() = 0;
    virtual bool isRagdollActive() = 0;
    // The flag of the visual attachment (none: false, nothing set).
    virtual bool hasVisualAttachment() = 0;
    virtual bool getVisualFlag() = 0;
    virtual void setVisualFlag(bool on) = 0;
    // Marks the soldier as being updated from the network.
    virtual void setUpdatedFromNetwork(bool on) = 0;
    // The signed unit value, -1 to 1.
    virtual float getSignedValue() = 0;
    virtual void setSignedValue(float value) = 0;

    // The ladder the soldier is on, 0 for none, and its place along it (0 to
    // 1).
    virtual int getLadderId() = 0;
    virtual float getLadderPosition() = 0;
    virtual void leaveLadder() = 0;
    virtual void enterLadder(int ladderId) = 0;
    virtual void setLadderPosition(float fraction) = 0;
    // Whether the soldier's body in the pose would be free of other objects
    // at the transformation (mobileOnly: against moving objects alone). The
    // soldier's own pose is left as it was.
    virtual bool fitsAt(int pose, const math::Mat4& transform, bool mobileOnly) = 0;

    // Rebuild the transformation from the yaw, and the first-person camera.
    virtual void updateTransformFromYaw() = 0;
    virtual void updateCamera() = 0;

    // The player-control side: the items carried, the one in the hands and
    // selecting one; the control level (0 to 1), the control flag, the item
    // state (0 to 15); whether the ragdoll form of an update is allowed; the
    // object carrying the soldier, or null.
    virtual const std::vector<world::IObject*>& getItems() = 0;
    virtual world::IObject* getItemInHands() = 0;
    virtual void selectItem(world::IObject* item) = 0;
    virtual float getControlLevel() = 0;
    virtual void setControlLevel(float level) = 0;
    virtual bool getControlFlag() = 0;
    virtual void setControlFlag(bool on) = 0;
    virtual int getItemState() = 0;
    virtual void setItemState(int state) = 0;
    virtual bool allowsRagdollUpdate() = 0;
    virtual world::IObject* getCarrier() = 0;
    // The weapon to fall back on when the active one must go: the
    // previous selection while the soldier still carries it, else the
    // primary selection; null when neither is carried.
    virtual world::IObject* getFallbackWeapon() { return nullptr; }
    // How much of the soldier others see (1.0 opaque); the camouflage
    // sets it as it fades.
    virtual void setTransparency(float) {}
    virtual float getTransparency() { return 1.0f; }
    // The camouflage the soldier held has ended.
    virtual void onCamouflageEnded() {}

protected:
    ~ISoldier() = default;
};

// The soldier interface of an object, or null. The cast keeps an object
// that answers only the game rules' view from being taken for a soldier
// with network state.
inline ISoldier* asGameSoldier(world::IObject* object)
{
    world::ISoldier* soldier = world::asSoldier(object);
    return soldier ? dynamic_cast<ISoldier*>(soldier) : nullptr;
}

} // namespace game
