/*
 * Answers questions about an object's controls by asking the game's control data afresh on each
 * call. Every read starts at getGameControlInfo(), which goes from the record to its game object
 * and on to that object's data, and a null at either step leads to a fixed fallback. Nothing is
 * cached, so an answer holds only for the moment of the call.
 */
#include "AI/Main/ControlInformation.h"

#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/IAIControlInfo.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

// Null has two causes, no game object or an object without control data, and callers can't tell
// them apart here. The pointer belongs to the game, so fetch it again instead of keeping it.
IAIControlInfo* ControlInformation::getGameControlInfo() const
{
    IAIObject* object = gameObject();
    return object ? object->getControlInfo() : nullptr;
}

std::uint64_t ControlInformation::getDriveControls() const
{
    IAIControlInfo* control = getGameControlInfo();
    return control ? control->getDriveControls() : 0;
}

std::uint64_t ControlInformation::getAimControls() const
{
    IAIControlInfo* control = getGameControlInfo();
    return control ? control->getAimControls() : 0;
}

std::uint64_t ControlInformation::getLookControls() const
{
    IAIControlInfo* control = getGameControlInfo();
    return control ? control->getLookControls() : 0;
}

// The test for 0 is needed because an empty look mask shares no bit with the drive mask either.
// With look 0x30 and drive 0x03 the masks are apart and the answer is true; with look 0x06 and
// drive 0x03 they share 0x02 and it is false.
bool ControlInformation::hasSeparateLookControl() const
{
    const std::uint64_t look = getLookControls();
    return look != 0 && (look & getDriveControls()) == 0;
}

bool ControlInformation::coversLocalPoint(const math::Vec3& point) const
{
    IAIControlInfo* control = getGameControlInfo();
    // The object is needed as well as its control data, since its transform takes the point out of
    // the local frame.
    IAIObject* object = gameObject();
    if (!control || !object)
        return false;
    math::Vec3 world;
    // canAimAt() is given a world point here, as in isPointInAimLimits(), so a local point has to
    // be transformed first.
    object->getTransform().transformPoint(point, world);
    return control->canAimAt(world);
}

// Each read forwards one query of the game's ControlInfo data, or answers
// the value of an object without one.
#define QV_CONTROL_READ(type, name, call, fallback)                                                              \
    type ControlInformation::name() const                                                                        \
    {                                                                                                            \
        IAIControlInfo* control = getGameControlInfo();                                                          \
        return control ? control->call() : fallback;                                                             \
    }

// The last argument is the answer without control data. For inputs it is kNoInput, 64, one past
// the highest bit of the 64-bit masks above, so test for it before shifting by an index. For the
// numbers and rotation limits it is 0, which a caller can't tell from a real 0 in the data.
QV_CONTROL_READ(int, getDriveThrottleControl, driveThrottleControl, kNoInput)
QV_CONTROL_READ(int, getDriveTurnControl, driveTurnControl, kNoInput)
QV_CONTROL_READ(int, getLookVerticalControl, lookVerticalControl, kNoInput)
QV_CONTROL_READ(int, getLookHorizontalControl, lookHorizontalControl, kNoInput)
QV_CONTROL_READ(bool, isFloating, isFloating, false)
QV_CONTROL_READ(float, getProportionalConstant, proportionalConstant, 0.0f)
QV_CONTROL_READ(float, getDerivativeConstant, derivativeConstant, 0.0f)
QV_CONTROL_READ(float, getAngleSpeedConstant, angleSpeedConstant, 0.0f)
QV_CONTROL_READ(float, getYawScale, yawScale, 0.0f)
QV_CONTROL_READ(float, getRotationOffset, cameraRelativeDofRotationOffset, 0.0f)
QV_CONTROL_READ(math::Vec3, getMinRotation, cameraRelativeMinRotation, math::Vec3())
QV_CONTROL_READ(math::Vec3, getMaxRotation, cameraRelativeMaxRotation, math::Vec3())
QV_CONTROL_READ(math::Mat4, getViewTransform, getAimTransform, math::Mat4())
QV_CONTROL_READ(float, getMaxClimbAngle, maxClimbAngle, 0.0f)
QV_CONTROL_READ(float, getMaxRollAngle, maxRollAngle, 0.0f)
QV_CONTROL_READ(int, getDriveRollControl, driveRollControl, kNoInput)
QV_CONTROL_READ(int, getDrivePitchControl, drivePitchControl, kNoInput)

#undef QV_CONTROL_READ

math::Mat4 ControlInformation::getLookBaseTransform() const
{
    // Written out by hand because the game fills an out parameter here instead of returning a
    // value, which the macro can't express. Without control data the default matrix goes back
    // unchanged.
    math::Mat4 frame;
    if (IAIControlInfo* control = getGameControlInfo())
        control->getCameraRelativeTransform(frame);
    return frame;
}

bool ControlInformation::isDirectionInAimLimits(const math::Vec3& direction) const
{
    IAIControlInfo* control = getGameControlInfo();
    // Missing control data counts as outside the limits, so false doesn't prove that a limit was
    // exceeded.
    return control && control->isWithinRotationLimits(direction);
}

bool ControlInformation::isPointInAimLimits(const math::Vec3& point) const
{
    IAIControlInfo* control = getGameControlInfo();
    // The point is passed on as it is and must already be in world space; coversLocalPoint() is
    // the variant for the object's own frame.
    return control && control->canAimAt(point);
}

} // namespace ai
