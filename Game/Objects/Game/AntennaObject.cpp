/*
 * Turns an antenna's motion into bone rotations. On a visual update the object's world matrix goes
 * through stepAntennaSway, which compares it with the stored position and velocity and advances
 * the angles. Those angles become the overrides of bones 0 and 1, and the finished pose goes to
 * the visual instance. The state carries over from step to step, so each antenna needs its own.
 */
#include "Game/Objects/Game/AntennaObject.h"
#include "Game/Objects/Game/AntennaObjectTemplate.h"

#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/DebugMessage.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kAntennaMinDt = 1.1920929e-7f;
constexpr float kAntennaCut = 0.001f;

// Stiffness, damping, the small-value cuts and the integration of one axis.
// A negative limit from content counts as its size.
void antennaSwayAxis(float& sway, float& rate, const AntennaSwaySettings& t, float limit, float dt)
{
    // std::clamp below needs a low bound that is not above the high one, which a negative limit
    // would break.
    limit = std::fabs(limit);
    // Both terms act per step; dt scales only the sway. With stiffness 0.1, damping 0.2, sway 10
    // and rate 0, the rate becomes -1, then -0.8, and a dt of 0.1 brings the sway to 9.92.
    rate -= t.stiffness * sway;
    rate -= t.damping * rate;
    if (std::fabs(rate) < kAntennaCut)
        rate = 0.0f;
    sway += dt * rate;
    if (std::fabs(sway) < kAntennaCut)
        sway = 0.0f;
    // Only the angle is limited; the rate keeps its value at the stop.
    sway = std::clamp(sway, -limit, limit);
}

} // namespace

bool stepAntennaSway(AntennaSway& s, const AntennaSwaySettings& t, const math::Mat4& world, float dt, float& wobble)
{
    wobble = 0.0f;
    // The negated test also refuses a dt that is NaN.
    if (!(dt > kAntennaMinDt))
        return false;
    // Lets the finite check at the end undo the whole step, last position and velocity included.
    const AntennaSway before = s;
    const math::Vec3 position = world.getTranslation();
    // An all-zero last position counts as no step yet; taking the current one avoids a huge first
    // velocity measured from the origin.
    if (s.lastPosition.x == 0.0f && s.lastPosition.y == 0.0f && s.lastPosition.z == 0.0f)
        s.lastPosition = position;
    math::Vec3 v = (position - s.lastPosition) * (1.0f / dt);
    math::Vec3 a = v - s.lastVelocity;
    s.lastVelocity = v;
    s.lastPosition = position;
    // Turned into the object's frame only after the world-space values are stored for the next
    // step.
    math::Mat4 inverse;
    inverse.setInverseOrthonormal(world);
    inverse.rotateVectorInPlace(a);
    inverse.rotateVectorInPlace(v);

    s.swayRateX -= v.z * t.velocityFactor + a.z * t.accelerationFactor;
    antennaSwayAxis(s.swayX, s.swayRateX, t, t.maxSwayAngle.x, dt);
    s.swayRateZ -= a.x * t.accelerationFactor - v.x * t.velocityFactor;
    // The y of maxSwayAngle limits the sway about z.
    antennaSwayAxis(s.swayZ, s.swayRateZ, t, t.maxSwayAngle.y, dt);

    float h = 0.0f;
    // With both sways at 0.5 or less the target heading is 0. A sway of 10 about z alone gives dir
    // (0, -1), so 90 degrees, negated to -90 and raised to 270 further down.
    if (std::fabs(s.swayX) > 0.5f || std::fabs(s.swayZ) > 0.5f) {
        math::Vec2 dir(s.swayX, -s.swayZ);
        dir.normalize();
        // Rounding can leave dir.x slightly beyond 1, where acos would give NaN.
        h = std::acos(std::clamp(-dir.x, -1.0f, 1.0f)) * 57.295776f;
        if (dir.y < 0.0f)
            h = -h;
        h = std::clamp(h, -360.0f, 360.0f);
    }

    const float speed = v.length();
    if (speed > 0.5f) {
        s.wobblePhase += speed * dt;
        while (std::fabs(s.wobblePhase) > 360.0f)
            s.wobblePhase -= s.wobblePhase > 0.0f ? 360.0f : -360.0f;
        wobble = 10.0f * std::sin(s.wobblePhase * 0.017453292f);
    }

    if (h < 0.0f)
        h += 360.0f;
    if (std::fabs(s.heading - h) > 0.01f) {
        const float d = std::fabs(h - s.heading);
        // The sign picks the shorter way round: from 350 to 10 the difference is 340, so it flips
        // twice and the heading climbs through 360.
        float sign = 1.0f;
        if (d > 180.0f)
            sign = -sign;
        if (h < s.heading)
            sign = -sign;
        const float step = 2.0f * sign * d * dt;
        // From a dt of 0.5 on, the step would cover the whole difference, so the heading lands on
        // its target.
        if (std::fabs(step) < d) {
            s.heading += step;
            if (s.heading < 0.0f)
                s.heading += 360.0f;
            else if (s.heading > 360.0f)
                s.heading -= 360.0f;
        } else {
            s.heading = h;
        }
    }
    // Tuning far outside any sensible range can overflow the spring; the
    // antenna then keeps its last state.
    const float values[] = {s.swayX, s.swayZ, s.swayRateX, s.swayRateZ, s.heading, s.wobblePhase, wobble};
    for (float value : values) {
        if (!std::isfinite(value)) {
            static bool reported = false;
            if (!reported) {
                reported = true;
                QV_LOG << "Error: an antenna's sway is not finite; it keeps its last state (check the antenna "
                          "template's stiffness, damping and factors)";
            }
            s = before;
            wobble = 0.0f;
            return false;
        }
    }
    return true;
}

AntennaObject::AntennaObject(AntennaObjectTemplate* objectTemplate)
    : SimpleObject(objectTemplate), m_antennaTemplate(objectTemplate)
{
    if (const anim::Skeleton* skeleton = objectTemplate->getSkeleton()) {
        m_pose = std::make_unique<anim::Skeleton>();
        *m_pose = *skeleton;
        updateFlags(world::OFHasVisualUpdate, 0);
    }
}

AntennaObject::~AntennaObject() = default;

void AntennaObject::updateVisual(float dt, int)
{
    if (!m_pose || !m_visual)
        return;
    float wobble = 0.0f;
    if (!stepAntennaSway(m_state, m_antennaTemplate->m_sway, getAbsoluteTransformation(), dt, wobble))
        return;
    // The bones keep their offsets; the rotations go into their override
    // matrices (a skeleton with fewer bones takes what it has).
    math::Mat4 turn;
    turn.setRotationY(wobble + m_state.heading);
    m_pose->setBoneOverride(0, turn);
    math::Mat4 x;
    x.setRotationX(m_state.swayX);
    math::Mat4 z;
    z.setRotationZ(m_state.swayZ);
    math::Mat4 bend;
    bend.multiplyRotation(x, z);
    m_pose->setBoneOverride(1, bend);
    // The overrides have to be set before the bones are computed, and the bones computed before
    // the visual takes the pose.
    m_pose->computeBoneTransforms(nullptr, -1);
    m_visual->setBoneTransforms(*m_pose);
}

} // namespace game
