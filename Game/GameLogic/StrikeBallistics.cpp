#include "Game/GameLogic/StrikeBallistics.h"

#include "Core/Math/Matrix.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// 45 degrees above the horizontal, the pitch of the longest shot.
constexpr float kBallisticsLongestPitch = -0.7853982f;
constexpr float kBallisticsFullTurn = 6.2831855f;
constexpr float kBallisticsDegrees = 57.29578f;

bool ballisticsPositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

float computeBallisticRange(float g, float v, float theta, float h)
{
    const float d = v * std::sin(theta) / g;
    const float e = d * d + 2.0f * h / g;
    if (e < 0.0f)
        return 0.0f;
    return v * std::cos(theta) * (std::sqrt(e) - d);
}

bool computeLaunchDirection(const math::Vec3& from, const math::Vec3& to, float v, float g, math::Vec3& out)
{
    if (!ballisticsPositive(v) || !ballisticsPositive(g))
        return false;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float dz = to.z - from.z;
    const float h = std::fabs(dy);
    const float w = std::sqrt(dx * dx + dz * dz);
    // Straight above or below: no heading and no arc.
    if (!(w > 0.0f) || !std::isfinite(w) || !std::isfinite(h))
        return false;
    if (computeBallisticRange(g, v, kBallisticsLongestPitch, h) < w)
        return false;
    const float c = v * v / (g * w);
    const float k = 2.0f * h * v * v / (g * w * w);
    const float root = c * c - 1.0f + k;
    if (root < 0.0f)
        return false;
    // theta is the pitch of the low arc (negative: above the horizontal).
    // This system's rotation lifts the forward axis by the sine of its pitch
    // angle, so the pitch goes in with its sign turned.
    const float theta = std::atan(std::sqrt(root) - c);
    // The heading from +z toward +x, the full turn for the -x half.
    const float length = std::sqrt(dz * dz + dx * dx);
    float psi = std::acos(std::clamp(dz / length, -1.0f, 1.0f));
    if (dx < 0.0f)
        psi = kBallisticsFullTurn - psi;
    math::Mat4 rotation;
    rotation.setRotationDegrees(0.0f, -theta * kBallisticsDegrees, -psi * kBallisticsDegrees);
    out = rotation.getRow(2);
    return true;
}

} // namespace game
