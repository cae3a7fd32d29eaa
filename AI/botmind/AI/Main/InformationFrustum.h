#pragma once
// A view volume for the information queries: six planes (a, b, c, d), with
// a point inside when a x + b y + c z + d is not above 0 for every plane,
// and the volume's eight corner points, whose ground-plane bounds limit the
// cells a query visits.

#include "Core/Math/Vector.h"

namespace ai {

struct InformationFrustum {
    float planes[6][4] = {};
    math::Vec3 corners[8];
};

} // namespace ai
