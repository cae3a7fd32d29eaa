/*
 * Builds the set of tuning pointers once and repairs the values behind them on demand. The first
 * call of get() obtains the variables through makeSettings() and keeps the result in a static.
 * checked() starts from that same object and writes the clamped values back into the variables, so
 * code that later calls plain get() sees them too. stepLength() stands apart: it filters its own
 * value at each call and leaves the variable as it is.
 */
#include "Animation/BoneAnimation/RagDollSettings.h"

#include "Core/Vars.h"

#include <cmath>

namespace anim {

namespace {

RagDollSettings makeSettings()
{
    using core::Vars;
    RagDollSettings s{};
    s.maxInheritSpeed = Vars::getFloat("ragdoll-max-inherit-speed", 40.0f);
    s.netDebug = Vars::getInt("ragdoll_net_debug", 0);
    s.netBoneEnable = Vars::getInt("ragdoll_net_boneEnable", 15);
    s.netInterpolate = Vars::getFloat("ragdoll_net_interpolate", 0.1f);
    s.gravityOverTime = Vars::getFloat("ragdoll_gravityOverTime", 0.5f);
    s.dT = Vars::getFloat("ragdoll_dT", 0.0111111f);
    s.slowMotion = Vars::getFloat("ragdoll_slowMotion", 1.0f);
    s.enableForce = Vars::getInt("ragdoll_enableForce", 1);
    s.iterations = Vars::getInt("ragdoll_iterations", 2);
    s.clientMaxUpdateTime = Vars::getFloat("ragdoll_clientMaxUpdateTime", 0.002f);
    s.sleep = Vars::getFloat("ragdoll_sleep", 2.5f);
    s.sleepDelta = Vars::getFloat("ragdoll_sleepDelta", 0.02f);
    s.useObjectCollision = Vars::getInt("ragdoll_useObjectCollision", 1);
    s.useCapsuleCollision = Vars::getInt("ragdoll_useCapsuleCollision", 1);
    s.completeCollRadius = Vars::getFloat("ragdoll_completeCollRadius", 1.5f);
    s.useLandCollision = Vars::getInt("ragdoll_useLandCollision", 1);
    s.useConstraints = Vars::getInt("ragdoll_useConstraints", 1);
    s.useAngularConstraints = Vars::getInt("ragdoll_useAngularConstraints", 1);
    s.expRotateForce = Vars::getFloat("ragdoll_expRotateForce", 13.0f);
    s.boneSize = Vars::getFloat("ragdoll_boneSize", 0.1f);
    s.kneeBoneSize = Vars::getFloat("ragdoll_kneeBoneSize", 0.05f);
    s.bodyBoneSize = Vars::getFloat("ragdoll_bodyBoneSize", 0.12f);
    s.collMid = Vars::getFloat("ragdoll_collMid", 0.9999f);
    // The leg solver compares the angle values with dot products of directions, not with degrees.
    // Two unit vectors give at most 1, so the default forward bound of 10 is out of their reach.
    s.legBackAngle = Vars::getFloat("ragdoll_legBackAngle", -0.1f);
    s.legForwardAngle = Vars::getFloat("ragdoll_legForwardAngle", 10.0f);
    // Zero turns off the part of solveLegConstraints() that uses the two bounds above.
    s.legForwardFactor = Vars::getFloat("ragdoll_legForwardFactor", 0.0f);
    s.legPointForwardAngle = Vars::getFloat("ragdoll_legPointForwardAngle", 0.5f);
    // With the defaults, a leg whose pointing value is 0.3 is moved by (0.5 - 0.3) * 0.01 = 0.002
    // along the side vector in one pass.
    s.legPointForwardFactor = Vars::getFloat("ragdoll_legPointForwardFactor", 0.01f);
    return s;
}

void clamp(float* value, float low, float high, float fallback)
{
    // NaN fails both comparisons below and would pass through unchanged, so it is caught first.
    // Infinity takes the fallback too, not the nearer bound: for the sleep time, 75 becomes 60 but
    // infinity becomes 2.5.
    if (!std::isfinite(*value))
        *value = fallback;
    else if (*value < low)
        *value = low;
    else if (*value > high)
        *value = high;
}

void clamp(int* value, int low, int high)
{
    if (*value < low)
        *value = low;
    else if (*value > high)
        *value = high;
}

} // namespace

const RagDollSettings& RagDollSettings::get()
{
    static const RagDollSettings settings = makeSettings();
    return settings;
}

const RagDollSettings& RagDollSettings::checked()
{
    // The struct is const, but its members point to writable values, so the clamps change the
    // variables themselves.
    const RagDollSettings& s = get();
    clamp(s.iterations, 0, kMaxIterations);
    // The last argument repeats the default from makeSettings(); the two have to be changed
    // together.
    clamp(s.maxInheritSpeed, 0.0f, 1000.0f, 40.0f);
    clamp(s.netInterpolate, 0.0f, 1.0f, 0.1f);
    clamp(s.gravityOverTime, 0.0f, 60.0f, 0.5f);
    clamp(s.slowMotion, 0.0f, 10.0f, 1.0f);
    clamp(s.clientMaxUpdateTime, 0.0f, 1000.0f, 0.002f);
    clamp(s.sleep, 0.0f, 60.0f, 2.5f);
    clamp(s.sleepDelta, 0.0f, 10.0f, 0.02f);
    clamp(s.completeCollRadius, 0.0f, 10.0f, 1.5f);
    clamp(s.expRotateForce, -100.0f, 100.0f, 13.0f);
    clamp(s.boneSize, 0.0f, 1.0f, 0.1f);
    clamp(s.kneeBoneSize, 0.0f, 1.0f, 0.05f);
    clamp(s.bodyBoneSize, 0.0f, 1.0f, 0.12f);
    clamp(s.collMid, 0.0f, 1.0f, 0.9999f);
    clamp(s.legBackAngle, -100.0f, 100.0f, -0.1f);
    clamp(s.legForwardAngle, -100.0f, 100.0f, 10.0f);
    clamp(s.legForwardFactor, -10.0f, 10.0f, 0.0f);
    clamp(s.legPointForwardAngle, -100.0f, 100.0f, 0.5f);
    clamp(s.legPointForwardFactor, -10.0f, 10.0f, 0.01f);
    return s;
}

float RagDollSettings::stepLength() const
{
    const float step = *dT;
    return (std::isfinite(step) && step > 0.0f) ? step : kDefaultStepLength;
}

} // namespace anim
