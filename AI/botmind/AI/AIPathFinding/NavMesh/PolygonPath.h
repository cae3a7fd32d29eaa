#pragma once
// The result of a polygon-level path search: the polygons from the start to
// the goal, each with the polygon it was entered from and the point where
// the path enters it, the island they lie on and the path's total cost.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

struct PolygonPathEntry {
    std::int32_t polygon = -1;
    std::int32_t previous = -1; // -1 for the first entry
    math::Vec3 point;
};

class PolygonPath {
public:
    // Removes the entries; the current index and the cost become 0, the
    // island stays.
    void clear()
    {
        entries.clear();
        currentIndex = 0;
        cost = 0.0f;
    }

    std::int32_t currentIndex = 0;
    std::vector<PolygonPathEntry> entries;
    std::int32_t island = -1;
    float cost = 0.0f;
};

} // namespace ai
