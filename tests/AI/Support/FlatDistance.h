#pragma once
// The distance between two points seen from above: across the ground, the
// heights left out.

#include "Core/Math/Vector.h"

#include <cmath>

namespace ai::test {

inline float flatDistance(const math::Vec3& a, const math::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

} // namespace ai::test
