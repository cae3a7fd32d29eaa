/*
 * Computes the forces of suspension, hull and wing from plain inputs, keeping no state between
 * calls. Gravity is expected to be negative, and kGravityToForce scales it into the tuning range,
 * so the signs in each formula depend on it. A wing's result is built in order: wingLift gives the
 * raw lift, then wingLiftAtHeight fades and limits it, while wingRegulation turns a lift sum into
 * a control value.
 */
#include "Physics/VehiclePartForces.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kMinWheelRadius = 0.1f;
constexpr float kWaterDampingFactor = 25.0f;
constexpr float kFloatDampingScale = 10.0f;
constexpr float kFloatDampingLimit = 2.0f;
constexpr float kMinFloatMass = 0.00001f;
constexpr float kLiftScale = 0.0025f;
constexpr float kAttackWindow = 45.0f;
constexpr float kAttackCurve = 0.0019753086f;
constexpr float kAttackBlend = 0.75f;
constexpr float kProjectionBlend = 0.25f;

} // namespace

math::Vec3 springForce(const math::Vec3& compression, const math::Vec3& rate, float strength, float damping,
                       float gravity)
{
    // The two minus signs cancel: gravity -14.73 gives a factor of about 1.5, so strength 10
    // becomes a stiffness of 15.
    const float kd = gravity * -kGravityToForce * strength;
    return -(compression * kd + rate * damping);
}

float wrapWheelAngle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    if (angle > kPi || angle < -kPi) {
        // fmod keeps the sign and leaves less than one turn, so a single correction is enough: 4
        // becomes about -2.28.
        angle = std::fmod(angle, kTwoPi);
        if (angle > kPi)
            angle -= kTwoPi;
        else if (angle < -kPi)
            angle += kTwoPi;
    }
    return angle;
}

float advanceWheelAngle(float angle, float spin, float wheelRadius, float dt)
{
    const float radius = std::max(wheelRadius, kMinWheelRadius);
    return wrapWheelAngle(angle + spin / radius * dt);
}

float wheelRollingRadius(float partRadius, float boxHeight)
{
    const float r = partRadius + boxHeight;
    return std::isfinite(r) ? std::max(r, kMinWheelRadius) : kMinWheelRadius;
}

FloatResult floatForce(const FloatInput& in)
{
    FloatResult out;
    if (!(in.hullHeight > 0.0f))
        return out;
    float q = ((in.partHeight - in.hullHeight) - in.waterHeight + in.levelOffset) / in.hullHeight;
    out.immersion = q;
    // Taken before q is cut to -1, so a negative depthOffset can still let the share grow below
    // full immersion: hull height 1, offset -3 and q = -3.5 give 0.5.
    out.liftShare = math::clampFloat(in.depthOffset - q * in.hullHeight, 0.0f, 1.0f);
    if (!(q < 0.0f))
        return out;
    out.submerged = true;
    q = std::max(q, -1.0f);
    out.immersion = q;
    const float r = out.liftShare;
    // Gravity and q are both negative here, so positive lift settings push upwards.
    out.lift = (r * in.floatMaxLift + (1.0f - r) * in.floatMinLift) * in.gravity * q * kGravityToForce;
    const float k = (kWaterDampingFactor * q + (1.0f - q)) * in.drag * in.area * kFloatDampingScale;
    if (in.mass >= kMinFloatMass)
        out.damping = math::clampFloat(k / in.mass, -kFloatDampingLimit, kFloatDampingLimit);
    else
        // A massless hull is damped as hard as any hull can be.
        out.damping = k > 0.0f ? kFloatDampingLimit : (k < 0.0f ? -kFloatDampingLimit : 0.0f);
    out.force = out.damping * in.verticalVelocity + out.lift;
    return out;
}

float wingLift(const math::Vec3& v, const math::Vec3& n, float scale)
{
    const float s = v.length();
    if (s == 0.0f)
        return 0.0f;
    float d = math::Vec3::dot(v / s, n);
    float a = 0.0f;
    if (d != 0.0f) {
        // Rounding can carry the dot product just past 1, where asin would return NaN.
        d = math::clampFloat(d, -1.0f, 1.0f);
        const float angle = std::asin(d) * kVehicleRadToDeg;
        if (std::fabs(angle) < kAttackWindow)
            a = angle >= 0.0f ? (kAttackWindow - angle) * angle * kAttackCurve
                              : (kAttackWindow + angle) * angle * kAttackCurve;
    }
    // At 22.5 degrees the curve gives 1 and d is about 0.383, so the bracket is about 0.846. From
    // 45 degrees on, only the projection's quarter share is left.
    return (a * kAttackBlend + d * kProjectionBlend) * s * s * scale * kLiftScale;
}

float wingLiftAtHeight(float lift, float height, float altitudeCeiling, bool inWater)
{
    if (inWater) {
        lift *= kWingWaterFactor;
    } else {
        float f;
        if (altitudeCeiling > 0.0f)
            f = math::clampFloat(height / altitudeCeiling, 0.0f, 1.0f);
        else
            // No room below the ceiling: only a part under it keeps its lift.
            f = height < altitudeCeiling ? 0.0f : 1.0f;
        lift *= 1.0f - f;
    }
    return math::clampFloat(lift, -kWingForceLimit, kWingForceLimit);
}

float wingRegulation(float lift, float regulateToLift, float gravity)
{
    // Negative gravity turns the sign round: at -14.73 a sum of 0.5 reports about -0.75.
    const float g = (lift + regulateToLift) * gravity * kGravityToForce;
    if (g > 1.0f)
        return 1.0f;
    return std::max(g, -1.0f);
}

} // namespace physics
