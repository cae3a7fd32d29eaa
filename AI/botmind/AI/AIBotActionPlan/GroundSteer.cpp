/*
 * Turns a drive decision (direction, angle, motion sign, speeds) into turn and throttle inputs for
 * four kinds of vehicle. GroundDrive::read first gathers the vehicle's motion and its input slots,
 * then one of the steer functions computes the commands and writes them to the record. Tank, mech
 * and car share the mirrored steering angle and treat direction 0 as a turn on the spot. The
 * floating tank instead steers by the error between wanted and current velocity along its own
 * axes.
 */
#include "AI/AIBotActionPlan/GroundSteer.h"

#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "Core/Math/Matrix.h"

#include <algorithm>
#include <cmath>

namespace ai {

using ground::clamp;
using ground::sign;

namespace {

using finite_values::orZero;

float flatSpeed(const math::Vec3& v)
{
    // Has no sign; the steer functions get forward or backward from motionSign.
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Still rolling against the wanted direction: the steering is mirrored.
float steeringAngle(float direction, float motionSign, float angle, float s)
{
    // Wanting forward (1) while still rolling back (-1) at speed 2 turns an angle of 0.4 into
    // -0.4. At speed 1 or less, or for a turn on the spot, the angle stays as it is.
    return direction != 0.0f && direction != motionSign && s > 1.0f ? -angle : angle;
}

} // namespace

// Values pass through orZero so that a bad reading does not spread into the inputs. Without Mobile
// or Control information the matching fields keep their defaults. The record is kept as a pointer
// and must outlive the drive.
GroundDrive GroundDrive::read(const ObjectInformation& object, PlayerInputRecord* record)
{
    GroundDrive drive;
    drive.record = record;
    drive.forward = orZero(object.getTransform().getRow(2));
    if (const MobileInformation* mobile = object.getMobile()) {
        drive.velocity = orZero(mobile->getVelocity());
        drive.angularVelocity = orZero(mobile->getMotionC());
        drive.maxSpeed = orZero(mobile->getMaxSpeed());
    }
    if (const ControlInformation* controls = object.getControlInfo()) {
        drive.yawScale = orZero(controls->getYawScale());
        drive.turnInput = controls->getDriveTurnControl();
        drive.throttleInput = controls->getDriveThrottleControl();
    }
    return drive;
}

namespace TankControl {

bool steer(const GroundDrive& drive, float wantedSpeed, float direction, float angle, float motionSign,
           float speedLimit)
{
    const float s = flatSpeed(drive.velocity);
    angle = steeringAngle(direction, motionSign, angle, s);
    const float k = std::min(s / 2.0f, 1.0f);
    // While driving, the angle fades in with the square of the speed and counts fully from speed
    // 2. At 1.5, k is 0.75, so an angle of 0.4 becomes 0.225 and the turn input 0.675.
    const float A = s < 1.0f ? 0.0f : k * k * angle;
    float turn = 0.0f, throttle = 0.0f;
    if (direction == 0.0f) {
        turn = sign(A) * std::min(3.0f * std::fabs(A), 1.0f);
    } else {
        turn = clamp(3.0f * A, -1.0f, 1.0f);
        float h = wantedSpeed * direction;
        if (std::fabs(h) > speedLimit)
            h = sign(h) * speedLimit;
        // Adds a squared correction of the speed error to a base share of h / 15. With h = 6 at
        // speed 4.5 going forward, D is 0.5 and the throttle 0.25 + 0.4 = 0.65; at speed 6 only
        // the 0.4 remains. Squaring drops the sign, hence sign(D).
        const float D = std::min((h - s * motionSign) / 3.0f, 1.0f);
        throttle = clamp(sign(D) * D * D + h / 15.0f, -1.0f, 1.0f);
        // Near standstill even a small command becomes full throttle, so the tank pulls away; an
        // exact 0 stays 0.
        if (throttle != 0.0f && s < 1.5f)
            throttle = sign(throttle);
    }
    setInputValue(drive.record, drive.turnInput, turn);
    setInputValue(drive.record, drive.throttleInput, throttle);
    return true;
}

} // namespace TankControl

namespace MechControl {

bool steer(const GroundDrive& drive, float wantedSpeed, float direction, float angle, float motionSign, float)
{
    const float s = flatSpeed(drive.velocity);
    angle = steeringAngle(direction, motionSign, angle, s);
    if (direction == 0.0f) {
        setInputValue(drive.record, drive.turnInput, drive.yawScale * sign(angle));
        setInputValue(drive.record, drive.throttleInput, 0.0f);
        return true;
    }
    float t = drive.yawScale * angle;
    // Any turn is at least a full one: with a yaw scale of 2, an angle of 0.3 gives 0.6 and is
    // raised to 1, while 0.8 gives 1.6 and is kept. Zero is left alone so that the mech can walk
    // straight.
    if (t != 0.0f && std::fabs(t) < 1.0f)
        t = sign(t);
    setInputValue(drive.record, drive.turnInput, t);
    // The comparison is exact, so a wanted speed even slightly below the maximum does not sprint.
    // With a maximum of 10, sprinting needs an actual speed above 7.
    if (wantedSpeed == drive.maxSpeed && drive.velocity.length() > 0.7f * drive.maxSpeed) {
        setInputValue(drive.record, game::PISprint, 1.0f);
        setInputValue(drive.record, drive.throttleInput, 1.0f);
    } else {
        setInputValue(drive.record, drive.throttleInput, direction);
    }
    return true;
}

} // namespace MechControl

namespace CarControl {

bool steer(const GroundDrive& drive, float wantedSpeed, float direction, float angle, float motionSign,
           float speedLimit)
{
    const float s = flatSpeed(drive.velocity);
    angle = steeringAngle(direction, motionSign, angle, s);
    if (direction == 0.0f) {
        setInputValue(drive.record, drive.turnInput,
                      -(sign(angle) * std::min(3.0f * std::fabs(angle), 1.0f) * drive.yawScale));
        setInputValue(drive.record, drive.throttleInput, 0.0f);
        return true;
    }
    const math::Vec3& w = drive.angularVelocity;
    // The current yaw rate is subtracted to damp the swing. Forward with yaw scale 1, angle 0.2
    // and yaw rate 0.25, the input is 0.6 - 0.25 = 0.35.
    setInputValue(drive.record, drive.turnInput, clamp(3.0f * drive.yawScale * angle - direction * w.y, -1.0f, 1.0f));
    float h = wantedSpeed * direction;
    // Pitching or rolling faster than 0.25 lowers the wanted speed, down to half from a rate of
    // 0.95. At 0.6 the factor is 0.75, so 12 becomes 9. The limit is applied afterwards, so a
    // limit of 8 then gives 8 rather than 6.
    const float k = std::max(std::fabs(w.x), std::fabs(w.z));
    if (k > 0.25f)
        h *= 1.0f - 0.5f * std::min((k - 0.25f) / 0.7f, 1.0f);
    if (std::fabs(h) > speedLimit)
        h = sign(h) * speedLimit;
    const float D = std::min((h - s * motionSign) / 3.0f, 1.0f);
    // Unlike the tank, the error enters unsquared: h = 6 at speed 4.5 going forward gives 0.4 +
    // 0.5 = 0.9.
    float throttle = clamp(h / 15.0f + D, -1.0f, 1.0f);
    // h is tested after the reductions above, so a car slowed by wobble or by a limit below its
    // maximum does not sprint, nor does one told to reverse, whose h is negative.
    if (h == drive.maxSpeed && drive.velocity.length() > 0.8f * drive.maxSpeed) {
        setInputValue(drive.record, game::PISprint, 1.0f);
        throttle = 1.0f;
    } else if (throttle != 0.0f && s < 1.5f) {
        throttle = sign(throttle);
    }
    setInputValue(drive.record, drive.throttleInput, throttle);
    return true;
}

} // namespace CarControl

namespace FloatingTankControl {

bool steer(const GroundDrive& drive, float wantedSpeed, const math::Vec3& wanted, const math::Vec3& acceleration)
{
    math::Vec3 f = drive.forward;
    math::Vec3 v = drive.velocity;
    math::Vec3 a = orZero(acceleration);
    const float yawRate = drive.angularVelocity.y;
    if (std::fabs(yawRate) > 0.5f) {
        // Where the hull will point half a second from now.
        math::Mat4 turn;
        // A yaw rate of 1 turns the vectors by 28.6 degrees. Hull, velocity and acceleration turn
        // together, so their relation is unchanged; only the wanted direction, left unturned, is
        // seen from the predicted heading.
        turn.setRotationY(0.5f * yawRate * 57.2958f);
        turn.rotateVectorInPlace(f);
        turn.rotateVectorInPlace(v);
        turn.rotateVectorInPlace(a);
    }
    const math::Vec3 fh(f.x, 0.0f, f.z);
    // The hull's horizontal right: a forward of (0, 0, 1) gives (1, 0, 0).
    const math::Vec3 rh(f.z, 0.0f, -f.x);
    const math::Vec3 d(orZero(wanted.x), 0.0f, orZero(wanted.z));
    const float Wf = wantedSpeed * math::Vec3::dot(d, fh);
    const float Wl = wantedSpeed * math::Vec3::dot(d, rh);
    const float Cf = v.x * fh.x + v.z * fh.z;
    const float Cl = v.x * rh.x + v.z * rh.z;
    // Subtracting the present acceleration eases the command before the wanted speed is reached.
    // Wanted 8, current 6 and acceleration 1 give 3 * (2 - 1) = 3.
    const float forwardCommand = 3.0f * ((Wf - Cf) * 1.0f - (a.x * fh.x + a.z * fh.z));
    const float lateralCommand = 3.0f * ((Wl - Cl) * 1.0f - (a.x * rh.x + a.z * rh.z));
    // Moving against the wanted sign, or starting from exactly 0, replaces the proportional
    // command with a fixed 10 towards the wanted side. If the wanted part is 0 while the hull
    // still moves, this sends 0.
    setInputValue(drive.record, drive.throttleInput, sign(Cf) != sign(Wf) ? 10.0f * sign(Wf) : forwardCommand);
    setInputValue(drive.record, game::PIYaw, sign(Cl) != sign(Wl) ? 10.0f * sign(Wl) : lateralCommand);
    return true;
}

} // namespace FloatingTankControl

} // namespace ai
