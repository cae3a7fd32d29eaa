#pragma once
// The soldier as its network state reaches it (interface 50391, the same
// interface the game rules ask, extended): look angles and poses, movement
// inputs, the item in its hands, its ladder, its ragdoll and the values of
// its player-control side. The soldier object implements it; the soldier
// networkable reads it on the server and sets it on a client.

#include "Scene/Object/ISoldier.h"

#include <vector>

namespace anim {
class RagDoll;
}

namespace game {

class ISoldier : public world::ISoldier {
public:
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
    // Pose and the pose being changed to, 0 to 4.
    virtual int getPose() = 0;
    virtual void setPose(int pose) = 0;
    virtual int getTargetPose() = 0;
    virtual void setTargetPose(int pose) = 0;
    // The two smoothed movement inputs (axis 0 and 1, -50 to 50) and the
    // two movement flag bits.
    virtual float getMoveInput(int axis) = 0;
    virtual void setMoveInput(int axis, float value) = 0;
    virtual int getMoveFlags() = 0;
    virtual void setMoveFlags(int flags) = 0;

    // The index of the item in the hands, -1 for none, below the item count
    // of the soldier's template; and whether that item is raised.
    virtual int getActiveItemIndex() = 0;
    virtual void setActiveItemIndex(int index) = 0;
    virtual int getItemSlotCount() = 0;
    virtual bool isItemRaised() = 0;
    virtual void setItemRaised(bool raised) = 0;
    // The two flags that block pose changes (which 0 or 1); the soldier
    // notices a change itself.
    virtual bool getPoseBlockFlag(int which) = 0;
    virtual void setPoseBlockFlag(int which, bool on) = 0;
    // The two small values of the firearm in the hands; false (and 0, 0)
    // without one. The setter changes them only for a firearm in the hands
    // whose carrier (if any) allows it.
    virtual bool getHandFireArmValues(int& a, int& b) = 0;
    virtual void setHandFireArmValues(int a, int b) = 0;

    // Reads and clears the request to send the whole state again.
    virtual bool takeFullResend() = 0;
    // The ragdoll (null for none) and whether it is active.
    virtual anim::RagDoll* getRagDoll() = 0;
    virtual bool isRagDollActive() = 0;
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
    virtual bool allowsRagDollUpdate() = 0;
    virtual world::IObject* getCarrier() = 0;

protected:
    ~ISoldier() = default;
};

// The soldier interface of an object, or null.
inline ISoldier* asGameSoldier(world::IObject* object)
{
    world::ISoldier* soldier = world::asSoldier(object);
    return soldier ? dynamic_cast<ISoldier*>(soldier) : nullptr;
}

} // namespace game
