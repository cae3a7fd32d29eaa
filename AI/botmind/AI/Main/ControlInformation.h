#pragma once
// The ControlInfo part of an information record: which inputs steer, aim
// and look with the object, and whether a point lies within its aiming
// limits, read from the game's ControlInfo data. It keeps nothing of its
// own and has one variant.

#include "AI/Main/InformationComponent.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class IAIControlInfo;

class ControlInformation final : public InformationComponent {
public:
    explicit ControlInformation(ObjectInformation* owner) : InformationComponent(owner) {}

    InformationComponentKind getKind() const override { return ICKControlInfo; }
    void update(double) override {}

    // Bit n is input n; 0 without ControlInfo data.
    std::uint64_t getDriveControls() const;
    std::uint64_t getAimControls() const;
    std::uint64_t getLookControls() const;
    // The look inputs exist and none of them also drives.
    bool hasSeparateLookControl() const;
    // A point in the object's frame, taken to the world, lies within the
    // aiming limits.
    bool coversLocalPoint(const math::Vec3& point) const;
    // The remaining reads of the ControlInfo data, each the game's answer
    // unchanged. Without ControlInfo data: input indexes 64 (no input),
    // numbers 0, flags false, identity transforms.
    int getDriveThrottleControl() const;
    int getDriveTurnControl() const;
    int getLookVerticalControl() const;
    int getLookHorizontalControl() const;
    bool isFloating() const;
    float getProportionalConstant() const;
    float getDerivativeConstant() const;
    float getAngleSpeedConstant() const;
    float getYawScale() const;
    // Radians.
    float getRotationOffset() const;
    // Radians; the first is the yaw limit.
    math::Vec3 getMinRotation() const;
    math::Vec3 getMaxRotation() const;
    // The seat's view point (rows right, up, forward, position).
    math::Mat4 getViewTransform() const;
    // The frame the relative rotation limits are measured in.
    math::Mat4 getLookBaseTransform() const;
    bool isDirectionInAimLimits(const math::Vec3& direction) const;
    bool isPointInAimLimits(const math::Vec3& point) const;
    float getMaxClimbAngle() const;
    float getMaxRollAngle() const;
    int getDriveRollControl() const;
    int getDrivePitchControl() const;

    // The game's ControlInfo data itself, for the steering queries.
    IAIControlInfo* getGameControlInfo() const;
};

} // namespace ai
