#pragma once
// What the strategic map asks of path finding: the maps (one per vehicle
// class) and their class names, resolving a point onto a map (adjusted
// point and polygon) and the validity test of a point with a polygon. The
// path-finding side installs its implementation when it exists; while none
// is installed there are no maps: no class name names one, nothing resolves
// and nothing is valid.

#include "Core/Math/Vector.h"

#include <string>

namespace ai {

class IStrategicNavigation {
public:
    virtual ~IStrategicNavigation() = default;
    virtual int getMapCount() = 0;
    // The class name of map i; empty outside the maps.
    virtual std::string getClassName(int map) = 0;
    // The map index of a class name; -1 when none has it.
    virtual int getClassIndex(const std::string& name) = 0;
    // Whether the map holds navigation data in use.
    virtual bool isMapInUse(int map) = 0;
    // The map the debug view shows; -1 for none.
    virtual int getShownClass() = 0;
    // The point moved onto the map, and its polygon (-1 when none); false
    // when it lies on no polygon. mode is passed to the map's search.
    virtual bool resolvePosition(int map, const math::Vec3& point, math::Vec3& resolved, int& polygon, int mode) = 0;
    // The validity test of a point for a class, given the polygon it is
    // expected on (or -1).
    virtual bool isValidPosition(int map, const math::Vec3& point, int polygon) = 0;
};

namespace strategic {

// The installed navigation (null to remove it); the caller keeps it alive
// while installed.
void setNavigation(IStrategicNavigation* navigation);
IStrategicNavigation* navigation();

} // namespace strategic
} // namespace ai
