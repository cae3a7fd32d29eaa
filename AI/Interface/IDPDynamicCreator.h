/*
 * Declares a pure interface whose shapes take their points by address, so a shape can follow a
 * point while its owner moves it; a position passed by value would pin it in place. Each call
 * takes a lifetime first and stands alone, with no order between calls. The ids belong to the same
 * scheme by which IDPManager names a primitive.
 */
#pragma once
// "IDPDynamicCreator": creates timed debug primitives that follow moving
// points; each create answers the new primitive's id, 0 when none was made.
// On the dedicated server no primitive is ever made.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ai {

class IDPDynamicCreator {
public:
    virtual ~IDPDynamicCreator() = default;
    virtual std::uint32_t createLine(float lifetime, std::uint32_t colour, const math::Vec3* start,
                                     const math::Vec3* end) = 0;
    virtual std::uint32_t createArrow(float lifetime, std::uint32_t colour, const math::Vec3* start,
                                      const math::Vec3* end) = 0;
    // The list holds addresses. Those of elements in a std::vector<math::Vec3> go stale when that
    // vector reallocates.
    virtual std::uint32_t createPolyline(float lifetime, std::uint32_t colour,
                                         const std::vector<const math::Vec3*>& points) = 0;
    virtual std::uint32_t createMarker(float lifetime, std::uint32_t colour, const math::Vec3* position,
                                       float size) = 0;
    virtual std::uint32_t createCircle(float lifetime, std::uint32_t colour, const math::Vec3* centre,
                                       float radius) = 0;
    // The corners are separate addresses, so shifting the box means moving both. With max at x =
    // 2, moving only min from x = 0 to 1 halves the width.
    virtual std::uint32_t createBox(float lifetime, std::uint32_t colour, const math::Vec3* min,
                                    const math::Vec3* max) = 0;
    virtual std::uint32_t createText3d(float lifetime, std::uint32_t colour, const math::Vec3* position,
                                       const std::vector<std::string>& lines) = 0;
    virtual std::uint32_t createText3dString(float lifetime, std::uint32_t colour, const math::Vec3* position,
                                             const std::string& text) = 0;
    virtual std::uint32_t createLineList(float lifetime, const std::vector<const math::Vec3*>& points,
                                         const std::vector<std::uint32_t>& colours) = 0;
    virtual std::uint32_t createTriangleStrip(float lifetime, const std::vector<const math::Vec3*>& points,
                                              const std::vector<std::uint32_t>& colours) = 0;
};

} // namespace ai
