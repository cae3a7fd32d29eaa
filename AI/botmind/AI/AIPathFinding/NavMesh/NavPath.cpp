// Reading a found path record's points, and the point-to-segment distance.

#include "AI/AIPathFinding/NavMesh/NavPath.h"

#include "AI/AIPathFinding/NavMesh/IPathFinding.h"

namespace ai {

// Without a path-finding manager the reference falls back to 0; the points and the island are left
// as they were.
void NavPath::setMap(int vehicleClassIndex, int vehicleKind, IPathFinding* pathFinding)
{
    vehicleClass = vehicleClassIndex;
    mapRef = pathFinding ? pathFinding->getCostClass(vehicleClassIndex, vehicleKind) : 0;
}

bool NavPath::getPoint(int i, math::Vec3& position, int& value, IPathFinding* pathFinding) const
{
    // The order matters: the range tests must pass before points[i] is read.
    if (points.empty() || i < 0 || i >= size() || points[i].point == kUnset || !pathFinding)
        return false;
    // The lookup fills locals, so a failed one leaves the caller's outputs untouched.
    math::Vec3 found;
    int polygon = -1;
    if (!pathFinding->getPortalPoint(vehicleClass, island, mapRef, points[i].polygon, points[i].point, found, polygon))
        return false;
    position = found;
    value = polygon;
    return true;
}

math::Vec3 NavPath::pointAtOffset(int i, IPathFinding* pathFinding) const
{
    math::Vec3 position;
    int value = 0;
    if (!getPoint(firstPoint + i, position, value, pathFinding))
        return math::Vec3();
    return position;
}

float pointToSegmentDistance(const math::Vec3& p, const math::Vec3& a, const math::Vec3& b)
{
    const math::Vec3 d = b - a;
    const float length = d.length();
    if (length < 0.001f)
        return 0.0f;
    const math::Vec3 ap = p - a;
    // t is a length along the segment, not a fraction. With a = (0, 0, 0), b = (10, 0, 0) and p =
    // (3, 0, 4), t is 30 / 10 = 3.
    const float t = math::Vec3::dot(ap, d) / length;
    if (t < 0.0f)
        return ap.length();
    if (t > length)
        return (p - b).length();
    // d is not normalised, hence t / length: in that example the foot is 3 / 10 of d and the
    // distance 4.
    return (ap - d * (t / length)).length();
}

} // namespace ai
