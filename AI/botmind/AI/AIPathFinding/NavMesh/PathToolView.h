#pragma once
// What the path-finding debug tool reads from the game: the camera's
// transform and the ray test that finds the point the camera looks at.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class PathToolView {
public:
    virtual ~PathToolView() = default;
    // False when there is no camera.
    virtual bool getCameraTransform(math::Mat4& transform) = 0;
    // The first hit on the segment from-to; false when nothing is hit.
    virtual bool rayTest(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit) = 0;
};

} // namespace ai
