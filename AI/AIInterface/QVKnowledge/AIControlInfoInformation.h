#pragma once
// The ControlInfo component of an AI object: the inputs a bot drives, aims
// and looks with, the steering constants, the camera-relative frame, the
// look angles of the aim direction in it, and whether a direction lies
// within the aiming limits.

#include "AI/Interface/IAIControlInfo.h"

namespace ai {

class IAIObject;
class ControlInfoPlugIn;

class AIControlInfoInformation final : public IAIControlInfo {
public:
    AIControlInfoInformation(IAIObject* aiObject, ControlInfoPlugIn* plugIn);

    int getKind() override { return ControlInfo; }
    void createRecord(int handle, bool own) override;
    // The plug-in's look limits and transforms from the object.
    void refresh() override;
    void update() override {}
    std::uint64_t getDriveControls() override;
    int driveThrottleControl() override;
    int driveTurnControl() override;
    std::uint64_t getAimControls() override;
    int aimVerticalControl() override;
    int aimHorizontalControl() override;
    std::uint64_t getLookControls() override;
    int lookVerticalControl() override;
    int lookHorizontalControl() override;
    bool isFloating() override;
    float proportionalConstant() override;
    float derivativeConstant() override;
    float angleSpeedConstant() override;
    float yawScale() override;
    float cameraRelativeDofRotationOffset() override;
    const math::Vec3& cameraRelativeMinRotation() override;
    const math::Vec3& cameraRelativeMaxRotation() override;
    void getLookAngles(math::Vec3& out) override;
    math::Mat4 getAimTransform() override;
    void getCameraRelativeTransform(math::Mat4& out) override;
    void getRight(math::Vec3& out) override;
    void getUp(math::Vec3& out) override;
    void getForward(math::Vec3& out) override;
    void getPosition(math::Vec3& out) override;
    bool isWithinRotationLimits(const math::Vec3& direction) override;
    bool canAimAt(const math::Vec3& target) override;
    float maxClimbAngle() override;
    float maxRollAngle() override;
    int driveRollControl() override;
    int drivePitchControl() override;
    int aimThrottleControl() override;
    int aimRollControl() override;

    // The formulas on given frames (C: the camera-relative transform; d: a
    // unit direction).
    static math::Vec3 lookAngles(const math::Mat4& cameraRelative, const math::Vec3& aimForward);
    static bool withinLimits(const math::Mat4& cameraRelative, const math::Vec3& direction, const math::Vec3& minimum,
                             const math::Vec3& maximum, float dofOffset);

private:
    void rotateByLook(int row, math::Vec3& out);

    IAIObject* m_aiObject;
    ControlInfoPlugIn* m_plugIn;
};

} // namespace ai
