#pragma once
// "IAIMineManager": the AI library's record of the mines in the level, which
// its path finding avoids. The game reports each mine it places (a circular
// mine as kind 1 with its radius, a directional mine as kind 0 with its
// reach) and each mine that goes. Map 0 is the infantry's navigation map,
// map 1 every other.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class IAIMineManager {
public:
    virtual ~IAIMineManager() = default;
    virtual void initMap(int map, int areaCount) = 0;
    // The next update runs at once.
    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void removeMine(int mineId) = 0;
    virtual void addMine(int kind, int mineId, const math::Mat4& transform, float size) = 0;
    virtual const std::vector<int>& getMarkedPolygons(int map, int area) = 0;
    // The area and polygon where a placed mine was found and the point;
    // -1, -1 and the zero vector for a mine it does not hold.
    virtual const math::Vec3& getMineLocation(int mineId, int& area, int& polygon) = 0;
};

} // namespace ai
