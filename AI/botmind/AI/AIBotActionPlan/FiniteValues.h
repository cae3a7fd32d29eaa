#pragma once
// What the movement and aim interpreters make of the numbers they read from
// the game's records: a value that is not finite counts as 0 (a vector
// component by component), so what they write never turns into a
// non-number through what they read; a direction too short to point (or
// without a finite length) is the zero vector.

#include "Core/Math/Vector.h"

#include <cmath>

namespace ai::finite_values {

inline float orZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

inline math::Vec3 orZero(const math::Vec3& v)
{
    return math::Vec3(orZero(v.x), orZero(v.y), orZero(v.z));
}

inline math::Vec3 unitOrZero(const math::Vec3& v)
{
    const float length = v.length();
    if (!(length > 1e-6f) || !std::isfinite(length))
        return math::Vec3();
    return v * (1.0f / length);
}

} // namespace ai::finite_values
