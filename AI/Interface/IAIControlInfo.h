#pragma once
// The ControlInfo component of an AI object (kind 1): how a bot steers, aims
// and looks with the object, and whether a direction lies within its aiming
// limits.

#include "AI/Interface/IAIObjectComponent.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class IAIControlInfo : public IAIObjectComponent {
public:
    ~IAIControlInfo() override = default;
    virtual std::uint64_t getDriveControls() = 0;
    virtual int driveThrottleControl() = 0;
    virtual int driveTurnControl() = 0;
    virtual std::uint64_t getAimControls() = 0;
    virtual int aimVerticalControl() = 0;
    virtual int aimHorizontalControl() = 0;
    virtual std::uint64_t getLookControls() = 0;
    virtual int lookVerticalControl() = 0;
    virtual int lookHorizontalControl() = 0;
    virtual bool isFloating() = 0;
    virtual float proportionalConstant() = 0;
    virtual float derivativeConstant() = 0;
    virtual float angleSpeedConstant() = 0;
    virtual float yawScale() = 0;
    // Radians.
    virtual float cameraRelativeDofRotationOffset() = 0;
    // Radians; x yaw, y pitch.
    virtual const math::Vec3& cameraRelativeMinRotation() = 0;
    virtual const math::Vec3& cameraRelativeMaxRotation() = 0;
    // (yaw, pitch, 0) of the aim direction in the camera-relative frame.
    virtual void getLookAngles(math::Vec3& out) = 0;
    virtual math::Mat4 getAimTransform() = 0;
    virtual void getCameraRelativeTransform(math::Mat4& out) = 0;
    virtual void getRight(math::Vec3& out) = 0;
    virtual void getUp(math::Vec3& out) = 0;
    virtual void getForward(math::Vec3& out) = 0;
    virtual void getPosition(math::Vec3& out) = 0;
    // direction: a unit vector in the world.
    virtual bool isWithinRotationLimits(const math::Vec3& direction) = 0;
    virtual bool canAimAt(const math::Vec3& target) = 0;
    virtual float maxClimbAngle() = 0;
    virtual float maxRollAngle() = 0;
    virtual int driveRollControl() = 0;
    virtual int drivePitchControl() = 0;
    virtual int aimThrottleControl() = 0;
    virtual int aimRollControl() = 0;
};

} // namespace ai
