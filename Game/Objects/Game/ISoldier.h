#pragma once
// The soldier interface (50391) as the game objects and the soldier's
// networked state reach it: its pose and the pose it wants, look angles,
// movement inputs, sprint, falling and water state, the active item, the kit
// value, and the revived mark. It extends the game rules' view of a soldier
// (Scene/Object/ISoldier.h), so the one interface id answers both.

#include "Core/Math/Vector.h"
#include "Scene/Object/ISoldier.h"

namespace game {

class ISoldier : public world::ISoldier {
public:
    // 0 standing, 1 crouching, 2 lying, 3 swimming.
    virtual int getPose() = 0;
    virtual int getWantedPose() = 0;
    // Makes the wanted pose current.
    virtual void applyPoseChange() = 0;
    // The pose differs from the wanted pose.
    virtual bool isPoseChanging() = 0;
    virtual float getYaw() = 0;
    virtual float getPitch() = 0;
    virtual float getLookYawOffset() = 0;
    virtual float getLookAccumulator() = 0;
    virtual float getSmoothedForward() = 0;
    virtual float getSmoothedStrafe() = 0;
    virtual float getSprintEnergy() = 0;
    virtual bool isSprinting() = 0;
    virtual bool isFalling() = 0;
    virtual bool isInWater() = 0;
    // The items are hidden now (in a vehicle, falling, swimming, in water or
    // hidden on request), and the request itself.
    virtual bool areItemsCurrentlyHidden() = 0;
    virtual bool getItemsHidden() = 0;
    virtual void setItemsHidden(bool hidden) = 0;
    // -1 when none.
    virtual int getActiveItemIndex() = 0;
    // Bit 0: crouch held; bit 1: lie press handled.
    virtual int getInputEdgeFlags() = 0;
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

protected:
    ~ISoldier() = default;
};

// The soldier interface of an object, or null.
inline ISoldier* asGameSoldier(world::IObject* object)
{
    return object ? static_cast<ISoldier*>(object->queryInterface(world::kIdSoldier)) : nullptr;
}

} // namespace game
