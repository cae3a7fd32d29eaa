#pragma once
// The found path record of a cluster-level search: the clusters from the
// start to the goal on one island of one path-finding map, each with the
// portal through which the path enters it, held as compact references
// (cluster, portal column) into the map's cluster graph. The record's
// reference (mapRef) is the map's cost class the portals belong to.
// Points are read through the path-finding manager. The same file provides
// the distance from a point to a segment.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class IPathFinding;

struct NavPathPoint {
    std::uint16_t polygon = 0;    // cluster id
    std::uint16_t point = 0xFFFF; // portal column in the cluster; 0xFFFF: unset
};

class NavPath {
public:
    static constexpr std::uint16_t kUnset = 0xFFFF;

    // firstPoint 0, no points.
    void initialise()
    {
        firstPoint = 0;
        points.clear();
    }
    // Removes the points and frees their storage; firstPoint becomes 0.
    void clear()
    {
        firstPoint = 0;
        std::vector<NavPathPoint>().swap(points);
    }
    // Stores the map and asks the path-finding manager for the reference of
    // (map, vehicle kind): the map's cost class of the kind.
    void setMap(int vehicleClassIndex, int vehicleKind, IPathFinding* pathFinding);

    int size() const { return static_cast<int>(points.size()); }

    // Point i: the entry portal's position and the polygon under it. False,
    // the outputs untouched, when there are no points, i is out of range,
    // entry i is unset or the map does not resolve it.
    bool getPoint(int i, math::Vec3& position, int& value, IPathFinding* pathFinding) const;
    // Point firstPoint + i; zero when it does not resolve.
    math::Vec3 pointAtOffset(int i, IPathFinding* pathFinding) const;

    std::int32_t firstPoint = 0;
    std::int32_t vehicleClass = 0;
    std::int32_t mapRef = 0;
    std::int32_t island = -1;
    std::vector<NavPathPoint> points;
};

// The distance from p to the segment a-b; 0 for a segment shorter than
// 0.001.
float pointToSegmentDistance(const math::Vec3& p, const math::Vec3& a, const math::Vec3& b);

} // namespace ai
