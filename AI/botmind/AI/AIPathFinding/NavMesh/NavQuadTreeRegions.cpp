// Region queries of an island mesh (the polygons near a point or under a
// triangle, found by flooding over neighbours) and the edge-exit query
// that tells where a straight move leaves a polygon.

#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

#include <cmath>

namespace ai {

namespace {

// Floods from the start polygon in depth-first edge order: a polygon is
// visited once, taken when `take` accepts it, and only taken polygons
// pass the flood on. Kept iterative: a region may span a whole island.
template <class Take>
void floodRegion(const NavQuadTree& tree, std::vector<int>& list, int start, Take take)
{
    if (tree.getPolygon(start) == nullptr)
        return;
    // Polygons the caller already has in the list are marked too. They are not appended again, and
    // the flood does not pass through them.
    std::vector<char> inList(static_cast<std::size_t>(tree.getPolygonCount()), 0);
    for (int p : list)
        if (p >= 0 && p < tree.getPolygonCount())
            inList[p] = 1;
    // The start is taken without asking `take`, so the flood has a place to begin even if the
    // start itself would be refused.
    list.push_back(start);
    inList[start] = 1;
    struct Frame {
        int polygon;
        int edge;
    };
    std::vector<Frame> stack{{start, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.edge >= tree.getPolygons()[frame.polygon].vertexCount) {
            stack.pop_back();
            continue;
        }
        // The edge is advanced before the push below, because push_back may move the frames and
        // leave this reference dangling. When the flood comes back to this polygon, it goes on
        // with the next edge.
        const int q = tree.getNeighbour(frame.polygon, frame.edge++);
        // The range is tested before inList is indexed, and `take` comes last as the costliest
        // test. A refused polygon is not marked, so it may be tested again from another neighbour.
        if (q < 0 || q >= tree.getPolygonCount() || inList[q] || !take(q))
            continue;
        list.push_back(q);
        inList[q] = 1;
        stack.push_back(Frame{q, 0});
    }
}

float crossXZ(float ax, float az, float bx, float bz) { return ax * bz - az * bx; }

// In x-z, whichever way round the corners go.
bool insideTriangle(const math::Vec3& p, const math::Vec3 t[3])
{
    bool negative = false, positive = false;
    for (int i = 0; i < 3; ++i) {
        const math::Vec3& a = t[i];
        const math::Vec3& b = t[(i + 1) % 3];
        // The sign tells on which side of edge a-b the point lies; 0 means on its line and sets
        // neither flag, so border points count as inside. For the x-z triangle (0,0), (4,0),
        // (0,4), the point (1,1) gives -4, -8, -4 and is inside, while (5,1) gives -4 and then 8
        // and is outside.
        const float side = (b.z - a.z) * (p.x - a.x) - (b.x - a.x) * (p.z - a.z);
        negative |= side < 0.0f;
        positive |= side > 0.0f;
    }
    return !(negative && positive);
}

// Segments a-b and c-d in x-z meet with both parameters within [0, 1].
bool segmentsMeet(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d)
{
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float fx = d.x - c.x, fz = d.z - c.z;
    const float denominator = crossXZ(ex, ez, fx, fz);
    // Parallel segments never meet here, even when they overlap on one line.
    if (denominator == 0.0f)
        return false;
    const float gx = c.x - a.x, gz = c.z - a.z;
    // Solves a + u * e = c + v * f. Crossing both sides with f removes v, and crossing them with e
    // removes u.
    const float u = crossXZ(gx, gz, fx, fz) / denominator;
    const float v = crossXZ(gx, gz, ex, ez) / denominator;
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}

} // namespace

void NavQuadTree::collectPolygonsInSphere(std::vector<int>& list, int start, const math::Vec3& centre,
                                          float radius) const
{
    const float radiusSquared = radius * radius;
    floodRegion(*this, list, start, [&](int q) {
        const int n = m_polygons[q].vertexCount;
        for (int i = 0; i < n; ++i)
            if ((getPolygonVertex(q, i) - centre).lengthSquared() < radiusSquared)
                return true;
        for (int i = 0; i < n; ++i) {
            const math::Vec3 o = getPolygonVertex(q, i);
            const math::Vec3 t = getPolygonVertex(q, (i + 1) % n);
            const math::Vec3 edge = t - o;
            const float length = edge.length();
            // A zero length would divide by zero below, and the edge's two ends have already been
            // tested as corners.
            if (!(length > 1e-8f))
                continue;
            const math::Vec3 w = centre - o;
            // s is how far along the edge the foot of the perpendicular from the centre lies. For
            // an edge from (0,0,0) to (10,0,0) and the centre (4,0,3), s is 4 and the squared
            // distance is 25 - 16 = 9, so a radius of 3 takes the polygon. With the foot beyond an
            // end, the nearest point is a corner, which the first loop has tested.
            const float s = math::Vec3::dot(w, edge) / length;
            if (s >= 0.0f && s <= length && w.lengthSquared() - s * s <= radiusSquared)
                return true;
        }
        return false;
    });
}

void NavQuadTree::collectPolygonsInTriangle(std::vector<int>& list, int start, const math::Vec3& p0,
                                            const math::Vec3& p1, const math::Vec3& p2) const
{
    const math::Vec3 triangle[3] = {p0, p1, p2};
    // The other tests look at x-z only, so this height limit keeps out floors above or below. It
    // is measured from p0 alone; the heights of p1 and p2 play no part.
    auto tooFar = [&](const math::Vec3& v) { return std::fabs(v.y - p0.y) > 2.0f; };
    floodRegion(*this, list, start, [&](int q) {
        const int n = m_polygons[q].vertexCount;
        const math::Vec3 first = getPolygonVertex(q, 0);
        if (tooFar(first))
            return false;
        if (insideTriangle(first, triangle))
            return true;
        for (int i = 0; i < n; ++i) {
            const math::Vec3 earlier = getPolygonVertex(q, (i + n - 1) % n);
            const math::Vec3 current = getPolygonVertex(q, i);
            if (tooFar(earlier))
                return false;
            if (insideTriangle(earlier, triangle))
                return true;
            // Finds polygons that cross the triangle although none of their corners lies in it.
            for (int k = 0; k < 3; ++k)
                if (segmentsMeet(earlier, current, triangle[k], triangle[(k + 1) % 3]))
                    return true;
        }
        return false;
    });
}

void NavQuadTree::collectPolygonVertices(std::vector<math::Vec3>& list, int polygon) const
{
    for (int i = 0; i < m_polygons[polygon].vertexCount; ++i)
        list.push_back(getPolygonVertex(polygon, i));
}

bool NavQuadTree::findEdgeExit(math::Vec3& point, int polygon, std::uint8_t& edge, int excluded,
                               const math::Vec3& start, const math::Vec3& direction, float* distance) const
{
    const int n = m_polygons[polygon].vertexCount;
    float best = 99999.0f;
    float bestU = 0.0f;
    int bestEdge = -1;
    for (int i = 0; i < n; ++i) {
        // -1 excludes nothing. Without that test, edges whose neighbour is -1 would be skipped.
        if (excluded != -1 && getNeighbour(polygon, i) == excluded)
            continue;
        const math::Vec3 a = getPolygonVertex(polygon, i);
        const math::Vec3 b = getPolygonVertex(polygon, (i + 1) % n);
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float denominator = crossXZ(direction.x, direction.z, ex, ez);
        // The move runs parallel to this edge, or has no x-z part at all; in the latter case every
        // edge is skipped and the result is false.
        if (denominator == 0.0f)
            continue;
        const float sx = a.x - start.x, sz = a.z - start.z;
        // t counts in lengths of `direction`, and u runs from 0 at a to 1 at b. From (0,0) along
        // (1,0), the edge (3,-1) to (3,3) gives the denominator 4, t = 3 and u = 0.25.
        const float t = crossXZ(sx, sz, ex, ez) / denominator;
        const float u = crossXZ(sx, sz, direction.x, direction.z) / denominator;
        if (t >= 0.0f && u >= 0.0f && u <= 1.0f) {
            const bool clear = u > 0.001f && u < 0.999f;
            // Near a corner only a move heading out across the edge leaves.
            if (clear || ez * direction.x - ex * direction.z < 0.0f) {
                // Blending all three coordinates also gives the point its height on the edge.
                point = b * u + a * (1.0f - u);
                edge = static_cast<std::uint8_t>(i);
                // This is the x-z distance from the exit point to the nearer end of the edge, not
                // the length of the move: an edge of length 4 with u = 0.25 gives 1.
                if (distance != nullptr)
                    *distance = std::sqrt(ex * ex + ez * ez) * std::fmin(u, 1.0f - u);
                return true;
            }
            continue;
        }
        // Rounding can put a crossing just outside the ranges of t and u. `miss` is the smaller of
        // the two overshoots, so t = 2 with u = 1.0004 gives about 0.0004. The closest miss below
        // 0.001 is kept in case no edge is hit properly.
        float miss = t < 0.0f ? std::fabs(t) : 9999.0f;
        if (u < 0.0f && -u < miss)
            miss = -u;
        else if (u > 1.0f && u - 1.0f < miss)
            miss = u - 1.0f;
        if (miss < 0.001f && miss < best) {
            best = miss;
            bestU = u;
            bestEdge = i;
        }
    }
    if (bestEdge < 0)
        return false;
    const math::Vec3 a = getPolygonVertex(polygon, bestEdge);
    const math::Vec3 b = getPolygonVertex(polygon, (bestEdge + 1) % n);
    point = b * bestU + a * (1.0f - bestU);
    // An edge number equal to the vertex count marks a point found from a near miss; it is no
    // valid edge index. `distance` is left unwritten on this path.
    edge = static_cast<std::uint8_t>(n);
    return true;
}

} // namespace ai
