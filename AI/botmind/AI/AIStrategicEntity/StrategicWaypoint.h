#pragma once
// The waypoints between two neighbouring strategic areas: one waypoint (a
// point, the control-point positions of the two areas, its vehicle class
// and its path-finding polygon once resolved) and the link of an area pair
// that holds them, infantry (class 0) and vehicle lists apart.

#include "Core/Math/Vector.h"

#include <memory>
#include <utility>
#include <vector>

namespace ai {

struct StrategicWaypoint {
    math::Vec3 position;
    // The control-point positions of the lower-index and the higher-index
    // area; zero for an area without control point.
    math::Vec3 lowerControlPoint;
    math::Vec3 higherControlPoint;
    int vehicleClass = 0;
    // -1 until resolved on the class's map.
    int polygon = -1;
    // Debug-drawing handles; 0 when nothing is drawn.
    int drawHandleA = 0;
    int drawHandleB = 0;

    void releaseDrawing()
    {
        drawHandleA = 0;
        drawHandleB = 0;
    }
};

using WaypointList = std::vector<std::unique_ptr<StrategicWaypoint>>;

struct AreaLink {
    WaypointList infantry;
    WaypointList vehicle;

    WaypointList& listFor(int vehicleClass) { return vehicleClass == 0 ? infantry : vehicle; }
};

// (lower area index, higher area index).
using AreaPair = std::pair<int, int>;

inline AreaPair areaPair(int a, int b)
{
    return a < b ? AreaPair(a, b) : AreaPair(b, a);
}

} // namespace ai
