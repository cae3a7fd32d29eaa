/*
 * Holds the stateless arithmetic that turns a wanted velocity change, or a skid, into what the
 * ground lets a tyre have. Friction limits come from the ground normal's y and the pair friction,
 * and limitFriction applies them together with a sticking flag. The curve model instead sends its
 * skid through tyreForce, which runs gripCurve once along each wheel axis. Spin and sticking stay
 * with the caller and are passed in on each call.
 */
#include "Physics/TyreGrip.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {

constexpr float kMinClampLengthSquared = 1.0000001e-6f;
constexpr float kClassicStatic = 0.73649997f;
constexpr float kClassicKinetic = 0.491f;
constexpr float kDriveStatic = 1.2f;
constexpr float kDriveKinetic = 0.8f;
constexpr float kSkidSpinThreshold = 0.1f;
constexpr float kRpmPerRadianPerSecond = 9.549296f;
constexpr float kDifferentialScale = 3.5f;

float cubedSteepness(float normalY)
{
    const float c = std::max(normalY, 0.0f);
    return c * c * c;
}

} // namespace

ClampedVector clampLength(const math::Vec3& v, float limit)
{
    ClampedVector out{v, false};
    const float s = v.lengthSquared();
    if (s > limit * limit && s > kMinClampLengthSquared) {
        // The limit is compared by its square, so a negative limit acts by its size. A limit of 0
        // yields the zero vector, still marked as clamped.
        out.v = v * (std::fabs(limit) / std::sqrt(s));
        out.clamped = true;
    }
    return out;
}

FrictionLimits classicFrictionLimits(float normalY, float pairFriction)
{
    const float mu = normalY * pairFriction;
    return {kClassicStatic * mu, kClassicKinetic * mu};
}

FrictionLimits driveFrictionLimits(float normalY, float pairFriction)
{
    const float c = cubedSteepness(normalY);
    return {kDriveStatic * pairFriction * c, kDriveKinetic * pairFriction * c};
}

math::Vec3 limitFriction(const math::Vec3& a, const FrictionLimits& limits, bool& sticking)
{
    if (!sticking) {
        const ClampedVector c = clampLength(a, limits.kineticLimit);
        if (!c.clamped)
            sticking = true;
        return c.v;
    }
    // With limits of 0.736 and 0.491, a change of 0.6 is held whole while sticking, but is cut to
    // 0.491 once the tyre slides.
    if (clampLength(a, limits.staticLimit).clamped) {
        sticking = false;
        return clampLength(a, limits.kineticLimit).v;
    }
    return a;
}

float gripCurve(float x, float peak, float floor)
{
    const float d = std::fabs(x);
    // Leaving early keeps a peak of 0 from dividing 0 by 0.
    if (d == 0.0f)
        return 0.0f;
    // With peak 0.2 and floor 0.6, x = 0.1 gives 0.5, x = 0.6 gives 0.8, and anything from 1 on
    // gives 0.6.
    float value;
    if (d <= peak)
        value = d / peak;
    else if (peak == 1.0f)
        value = floor; // the curve drops straight to the floor past a peak at 1
    else
        value = std::max(floor + (1.0f - floor) / (peak - 1.0f) * (d - 1.0f), floor);
    return x < 0.0f ? -value : value;
}

float updateSpin(float spin, float torque, float frictionTorque, float inertia, float dt)
{
    if (!(inertia > 0.0f))
        return spin;
    const float w = spin + torque * dt / inertia;
    // Friction works on the size of the spin after the torque, so it can stop the wheel but not
    // turn it backwards.
    const float m = std::max(std::fabs(w) - dt * frictionTorque / inertia, 0.0f);
    return w < 0.0f ? -m : m;
}

math::Vec3 driveVelocity(const math::Vec3& f, float spin)
{
    // Reversing swaps uphill and downhill: with f.y = 0.2, a spin of 10 drives at 8 and a spin of
    // -10 at -12.
    const float slope = spin < 0.0f ? -f.y : f.y;
    return f * (spin * (1.0f - math::clampFloat(slope, -1.0f, 1.0f)));
}

float driveWheelSkid(float spin, float groundSpeed, float slopeY)
{
    float g = spin - groundSpeed;
    // A nearly still wheel keeps the plain difference, which avoids dividing by a tiny spin.
    // Otherwise spin 10 over ground speed 8 has ratio 0.2 and gives 0.08 on the level.
    if (std::fabs(spin) > kSkidSpinThreshold) {
        const float ratio = g / spin;
        g = spin * ratio * ratio * ratio;
    }
    return g * (math::clampFloat(slopeY, -1.0f, 1.0f) + 1.0f);
}

math::Vec3 tyreForce(const math::Vec3& skid, const math::Vec3& forward, const math::Vec3& right,
                     const math::Vec3& normal, float pairFriction, bool rear, bool brakingLock,
                     const TyreCurves& curves)
{
    const float c = cubedSteepness(normal.y);
    const float lambda = math::Vec3::dot(skid, forward) * curves.longScale;
    float l = gripCurve(lambda, curves.longPeakAt, curves.longMinDynamicFriction) * curves.longFrictionMod;
    const float sigma = math::Vec3::dot(skid, right) * curves.latScale;
    float a = gripCurve(sigma, curves.latPeakAt, curves.latMinDynamicFriction) * curves.latFrictionMod;
    if (rear) {
        l *= curves.longDriveFrictionMod;
        a *= curves.latDriveFrictionMod;
    }
    if (brakingLock)
        a *= curves.latBrakeMod;
    return (right * a + forward * l) * (pairFriction * 1.0f * c);
}

WheelFeedback wheelFeedback(float spin, float gearRatio, float differential, float maxRpm, int gear)
{
    WheelFeedback out{spin, 0.0f};
    const float k = gearRatio * differential * kDifferentialScale * kRpmPerRadianPerSecond;
    // Without a usable ratio the spin passes unlimited and rpm stays 0. With ratio and
    // differential both 1, k is about 33.4, so 6000 rpm caps the spin near 179.5.
    if (std::fabs(k) > 0.0f && std::isfinite(k)) {
        const float limit = std::fabs(maxRpm / k);
        out.spin = math::clampFloat(spin, -limit, limit);
        out.rpm = out.spin * k;
    }
    if ((gear <= 0 && out.rpm > 0.0f) || (gear > 0 && out.rpm < 0.0f)) {
        out.spin = 0.0f;
        out.rpm = 0.0f;
    }
    return out;
}

} // namespace physics
