// Merging generator triangles into convex polygons and filling the island's
// mesh tree from them.

#include "AI/AIPathFinding/NavMesh/NavMeshBuilder.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

using Point = std::array<double, 3>;

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A zero-length vector comes back as zeros instead of NaN, so a repeated corner gives a zero
// direction rather than poisoning later dot products.
Point unit(const Point& v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0.0 ? Point{v[0] / l, v[1] / l, v[2] / l} : Point{0.0, 0.0, 0.0};
}

double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Brings an index one step or more outside a ring of n back into 0..n-1, negatives included:
// wrap(-1, 4) is (-1 + 4) % 4 = 3.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// A neighbour that still stands (merged polygons are kept, marked, until the
// builder ends, so that a stale reference never reaches freed memory).
bool live(const BuilderPolygon* p) { return p != nullptr && !p->merged; }

// The cluster bookkeeping's view of the builder's polygons: by original
// triangle number while merging (the live polygon holding it), by new
// number afterwards.
class BuilderClusterPolygons : public ClusterPolygons {
public:
    // Holds the list by reference, so it sees later changes to the entries and must not outlive
    // the list.
    explicit BuilderClusterPolygons(const std::vector<BuilderPolygon*>& polygons) : m_polygons(polygons) {}
    // A number whose polygon was absorbed by a merge has a null entry and answers cluster -1.
    int getCluster(int p) const override { return m_polygons[p] ? m_polygons[p]->cluster : -1; }
    void setCluster(int p, int cluster) override { m_polygons[p]->cluster = static_cast<std::uint16_t>(cluster); }
    int getEdgeCount(int p) const override { return m_polygons[p] ? m_polygons[p]->vertexCount() : 0; }
    int getNeighbour(int p, int e) const override
    {
        // The answer is the neighbour's own index, so it fits the list only while each polygon's
        // index is its position there. tryMerge keeps that for m_byIndex, finish for the new
        // numbers.
        const BuilderPolygon* n = m_polygons[p]->neighbours[e];
        return live(n) ? n->index : -1;
    }

private:
    const std::vector<BuilderPolygon*>& m_polygons;
};

} // namespace

// Computed once and cached, so code that changes the corners must clear hasNormal. The chosen
// corners i, j, k keep their order round the ring, so the cross product's side follows the
// winding.
const double* BuilderPolygon::getNormal()
{
    if (hasNormal)
        return normal;
    // Over every corner and pair of other corners, the two edge directions
    // nearest to perpendicular.
    const int n = vertexCount();
    int bi = 0, bj = 1, bk = 2;
    // Above any possible |cosine|, so the first pair tried is taken.
    double best = 999.0;
    // The directions from corner i to every other corner, worked once per
    // corner rather than once per pair.
    std::vector<Point> towards(n);
    for (int i = 0; i < n; ++i) {
        // The entry for corner i itself is left stale; the pair loops below run over the other n -
        // 1 corners and don't read it.
        for (int m = 0; m < n; ++m)
            if (m != i)
                towards[m] = unit(sub(corners[m], corners[i]));
        for (int j = i + 1; j < i + n - 1; ++j)
            for (int k = j + 1; k < i + n; ++k) {
                // The absolute cosine between the two directions: 0 when perpendicular, 1 when
                // parallel. The smallest wins because a cross product of nearly parallel edges is
                // dominated by rounding.
                const double d = std::fabs(dot(towards[wrap(j, n)], towards[wrap(k, n)]));
                if (d < best) {
                    best = d;
                    bi = i;
                    bj = wrap(j, n);
                    bk = wrap(k, n);
                }
            }
    }
    const Point e1 = unit(sub(corners[bj], corners[bi]));
    const Point e2 = unit(sub(corners[bk], corners[bi]));
    const Point c = unit({e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]});
    normal[0] = c[0];
    normal[1] = c[1];
    normal[2] = c[2];
    hasNormal = true;
    return normal;
}

// Works in two passes, because a triangle's neighbour may have a higher number and needs its
// polygon to exist before it can be pointed at. The polygons are held by unique_ptr, so these raw
// pointers survive the list being rebuilt.
void NavMeshBuilder::loadTriangles(const NavToolRecord& record)
{
    const int T = record.getTriangleCount();
    m_polygons.clear();
    m_polygons.reserve(T);
    m_byIndex.assign(T, nullptr);
    const std::vector<std::vector<int>> covering = record.obstaclesByTriangle();
    for (int t = 0; t < T; ++t) {
        auto p = std::make_unique<BuilderPolygon>();
        for (int k = 0; k < 3; ++k)
            p->corners.push_back(record.vertices[record.vertexIndex[3 * t + k]]);
        p->neighbours.assign(3, nullptr);
        std::copy(record.polygons[t].normal, record.polygons[t].normal + 3, p->normal);
        p->hasNormal = true;
        p->index = t;
        p->cluster = record.polygons[t].cluster;
        p->material = record.polygons[t].material;
        // Only the merge material becomes 8 under an obstacle; the real material is kept for the
        // finished mesh.
        p->mergeMaterial = !covering[t].empty() ? kObstacleMaterial : p->material;
        m_byIndex[t] = p.get();
        m_polygons.push_back(std::move(p));
    }
    for (int t = 0; t < T; ++t)
        for (int k = 0; k < 3; ++k) {
            const std::int32_t n = record.neighbour[3 * t + k];
            // A negative number or a triangle naming itself becomes null, an open border.
            m_polygons[t]->neighbours[k] = n >= 0 && n != t ? m_polygons[n].get() : nullptr;
        }
}

// Terminates because every merge replaces two polygons with one. The cluster sizes are saved
// before the first pass since tryMerge consults them throughout.
bool NavMeshBuilder::mergeAll(const NavToolRecord& record)
{
    m_graph.saveClusterSizes();
    while (mergePass()) {
    }
    m_graph.dropClusterSizes();
    return finish(record);
}

// Each polygon takes part in at most one merge per pass. In a strip A B C D where all tests
// succeed, the first pass makes AB and CD and the second makes ABCD, so polygons grow evenly
// instead of one swallowing its surroundings.
bool NavMeshBuilder::mergePass()
{
    bool any = false;
    m_created.clear();
    // New polygons wait in m_created, since adding them to m_polygons here would invalidate this
    // loop.
    for (const auto& owned : m_polygons) {
        BuilderPolygon& g = *owned;
        if (g.merged)
            continue;
        for (int k = 0; k < g.vertexCount(); ++k)
            if (tryMerge(g, k)) {
                any = true;
                break;
            }
    }
    std::vector<std::unique_ptr<BuilderPolygon>> kept;
    kept.reserve(m_polygons.size());
    // Survivors keep their order and merged polygons move to m_dead, which keeps their addresses
    // valid.
    for (auto& p : m_polygons)
        (p->merged ? m_dead : kept).push_back(std::move(p));
    for (auto& p : m_created) {
        // From the next pass on it may be merged like the others.
        p->created = false;
        kept.push_back(std::move(p));
    }
    m_created.clear();
    m_polygons = std::move(kept);
    return any;
}

// Tries to join g with the neighbour across its edge k. All tests come before the first change, so
// a false answer leaves both polygons, the graph and the lists as they were.
bool NavMeshBuilder::tryMerge(BuilderPolygon& g, int k)
{
    const int gn = g.vertexCount();
    BuilderPolygon* hp = g.neighbours[k];
    // When the previous edge borders the same neighbour, k lies inside the shared boundary; the
    // merge is attempted only from the boundary's first edge.
    if (!live(hp) || hp == g.neighbours[wrap(k - 1, gn)] || hp->created || hp == &g)
        return false;
    BuilderPolygon& h = *hp;
    if (g.mergeMaterial != h.mergeMaterial || g.mergeMaterial == kObstacleMaterial)
        return false;
    const double* ng = g.getNormal();
    const double* nh = h.getNormal();
    // Rounding can push the dot product just past 1, where acos gives NaN; the comparison below
    // would then be false and let the pair through.
    const double cosine = std::clamp(ng[0] * nh[0] + ng[1] * nh[1] + ng[2] * nh[2], -1.0, 1.0);
    if (std::acos(cosine) > 5.0 * 0.0174532924)
        return false;
    // H's corner at the start of the shared boundary (G's corner k), the
    // edge before it bordering G.
    const int hn = h.vertexCount();
    // Neighbours run along their shared boundary in opposite directions, so G's edge k, leaving
    // corner k, is H's edge arriving at d0. Corners are compared exactly.
    int d0 = -1;
    for (int i = 0; i < hn && d0 < 0; ++i)
        if (h.corners[i] == g.corners[k] && h.neighbours[wrap(i - 1, hn)] == &g)
            d0 = i;
    if (d0 < 0)
        return false;
    // Convexity is judged in the x-z plane, ignoring height. With the previous corner at (1, 0)
    // and the next at (0, 1) from the joint, the result is 1 and passes; swapped, it is -1 and
    // refuses the merge. A straight joint gives 0 and passes.
    auto cross = [](const Point& a, const Point& b) { return a[0] * b[2] - a[2] * b[0]; };
    if (cross(sub(g.corners[wrap(k - 1, gn)], g.corners[k]), sub(h.corners[wrap(d0 + 1, hn)], h.corners[d0])) < 0.0)
        return false;
    // Walks the boundary forwards on G and backwards on H until it ends at corner n of G, which is
    // corner d of H. Two triangles sharing one edge, with k = 0 and d0 = 1, stop at n = 1, d = 0,
    // shared = 1.
    int n = k;
    int d = d0;
    int shared = 0;
    while (g.neighbours[wrap(n, gn)] == &h) {
        // H's matching edge must border G too.
        if (h.neighbours[wrap(d - 1, hn)] != &g)
            return false;
        n = wrap(n + 1, gn);
        d = wrap(d - 1, hn);
        // A boundary using up all the edges of the smaller polygon would leave it nothing to
        // contribute.
        if (++shared >= std::min(gn, hn))
            return false;
    }
    // The joint at the far end. The vectors are in swapped order and the second points into the
    // joint, two sign changes that cancel, so negative again means a reflex corner.
    if (cross(sub(g.corners[wrap(n + 1, gn)], g.corners[n]), sub(h.corners[d], h.corners[wrap(d - 1, hn)])) < 0.0)
        return false;
    // Each side contributes its unshared edges: a triangle and a quad with one common edge give 2
    // + 3 = 5.
    const int corners = (hn - shared) + (gn - shared);
    if (corners > kMaxCorners || corners < 3)
        return false;

    // The cluster rule: the polygon of the smaller cluster keeps its number.
    const bool gSmaller = m_graph.getClusterSize(g.cluster) <= m_graph.getClusterSize(h.cluster);
    BuilderPolygon& m = gSmaller ? g : h;
    BuilderPolygon& u = gSmaller ? h : g;
    // The larger cluster loses u, so what remains of it must still hang together. With fewer than
    // two polygons left there is nothing to split: size 3 is checked, size 2 is not.
    if (m.cluster != u.cluster && m_graph.getClusterSize(u.cluster) - 1 >= 2 &&
        !m_graph.isConnectedWithout(BuilderClusterPolygons(m_byIndex), u.index))
        return false;

    auto merged = std::make_unique<BuilderPolygon>();
    BuilderPolygon& p = *merged;
    // H from the start of the boundary round to its end, then G from the
    // end of the boundary round to its start.
    for (int i = d0; i != d; i = wrap(i + 1, hn)) {
        p.corners.push_back(h.corners[i]);
        p.neighbours.push_back(h.neighbours[i]);
    }
    for (int i = n; i != k; i = wrap(i + 1, gn)) {
        p.corners.push_back(g.corners[i]);
        p.neighbours.push_back(g.neighbours[i]);
    }
    // G and H may also touch along a separate stretch; those edges become open borders. Other
    // neighbours have their links to G or H turned to the new polygon.
    for (BuilderPolygon*& q : p.neighbours) {
        if (q == &g || q == &h) {
            q = nullptr;
            continue;
        }
        if (q != nullptr)
            for (BuilderPolygon*& back : q->neighbours)
                if (back == &g || back == &h)
                    back = &p;
    }
    p.mergeMaterial = g.mergeMaterial;
    p.material = g.material;
    // The new polygon takes over m's number and cluster, while u's number is retired in the graph
    // and in m_byIndex.
    p.index = m.index;
    p.cluster = m.cluster;
    p.created = true;
    m_graph.addRemovedPolygon(u.index);
    m_graph.decreaseClusterSize(u.cluster);
    m_byIndex[u.index] = nullptr;
    m_byIndex[m.index] = &p;
    g.merged = true;
    h.merged = true;
    // Must follow the relinking above, because it finds the matching corner in a neighbour by that
    // neighbour's link to p.
    removeCollinearVertices(p);
    m_created.push_back(std::move(merged));
    return true;
}

// Drops a corner only where both its edges face the same neighbour, or both are open, so no
// junction between three polygons is lost.
void NavMeshBuilder::removeCollinearVertices(BuilderPolygon& polygon)
{
    const int n = polygon.vertexCount();
    std::vector<char> drop(n, 0);
    int dropped = 0;
    for (int o = 0; o < n; ++o) {
        BuilderPolygon* before = polygon.neighbours[wrap(o - 1, n)];
        BuilderPolygon* after = polygon.neighbours[o];
        if (before != after || (after != nullptr && after->vertexCount() < 4))
            continue;
        const Point u1 = unit(sub(polygon.corners[wrap(o + 1, n)], polygon.corners[o]));
        const Point u2 = unit(sub(polygon.corners[wrap(o - 1, n)], polygon.corners[o]));
        // The sum is 0 for a perfectly straight corner; below 0.01 means an angle above about 172
        // degrees. At least three corners stay.
        if (dot(u1, u2) + 1.0 < 0.01 && n - dropped > 3) {
            drop[o] = 1;
            ++dropped;
        }
    }
    if (dropped == 0)
        return;
    std::vector<Point> corners;
    std::vector<BuilderPolygon*> neighbours;
    for (int o = 0; o < n; ++o) {
        if (!drop[o]) {
            corners.push_back(polygon.corners[o]);
            neighbours.push_back(polygon.neighbours[o]);
            continue;
        }
        // The same corner goes from the neighbour along that border.
        BuilderPolygon* other = polygon.neighbours[o];
        if (!live(other) || other->vertexCount() <= 3)
            continue;
        const Point& removed = polygon.corners[o];
        for (int i = 0; i < other->vertexCount(); ++i) {
            // Matched by distance, within 2^-26 (about 1.5e-8), since the limit of 2^-52 applies
            // to the squared length.
            const Point d = sub(other->corners[i], removed);
            // Only the edge along this polygon goes with the corner.
            if (dot(d, d) < 1.0 / 4503599627370496.0 && other->neighbours[i] == &polygon) {
                other->corners.erase(other->corners.begin() + i);
                other->neighbours.erase(other->neighbours.begin() + i);
                // Its corners changed, so the cached normal no longer holds.
                other->hasNormal = false;
                break;
            }
        }
    }
    polygon.corners = std::move(corners);
    polygon.neighbours = std::move(neighbours);
    polygon.hasNormal = false;
}

// Turns list positions into the final polygon numbers. It needs the record given to loadTriangles,
// as p.index still names one of its triangles until overwritten.
bool NavMeshBuilder::finish(const NavToolRecord& record)
{
    const int clusterCount = m_graph.getClusterCount();
    std::vector<std::vector<int>> lists(clusterCount);
    std::vector<ObstacleCluster> obstacles(record.obstacles.size());
    for (std::size_t o = 0; o < record.obstacles.size(); ++o)
        obstacles[o].passableWhenInactive = record.obstacles[o].passableWhenInactive;
    // A polygon takes the obstacles of the triangle whose number it kept.
    const std::vector<std::vector<int>> covering = record.obstaclesByTriangle();
    std::vector<BuilderPolygon*> byNumber;
    for (std::size_t i = 0; i < m_polygons.size(); ++i) {
        BuilderPolygon& p = *m_polygons[i];
        const int number = static_cast<int>(i);
        if (p.cluster < clusterCount)
            lists[p.cluster].push_back(number);
        if (p.index >= 0 && p.index < static_cast<int>(covering.size()))
            for (int o : covering[p.index])
                obstacles[o].polygons.push_back(number);
        // Done only after the obstacle lookup above, which needs the old triangle number.
        p.index = number;
        byNumber.push_back(&p);
    }
    BuilderClusterPolygons view(byNumber);
    // Runs after the loop because the view answers neighbours by index, which is right only once
    // every polygon is renumbered.
    return m_graph.rebuildClusters(lists, obstacles, view);
}

bool buildFromToolTriangles(NavQuadTree& tree, const NavToolRecord& record, ClusterGraph& graph)
{
    NavMeshBuilder builder(graph);
    builder.loadTriangles(record);
    if (!builder.mergeAll(record)) {
        tree.clear();
        return false;
    }
    const auto& polygons = builder.getPolygons();
    std::vector<math::Vec3> vertices;
    std::vector<NavPolygon> records(polygons.size());
    std::vector<std::int32_t> vertexIndex;
    std::vector<std::int32_t> neighbour;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        BuilderPolygon& p = *polygons[i];
        NavPolygon& r = records[i];
        // Fits in a byte because tryMerge refuses more than 255 corners.
        r.vertexCount = static_cast<std::uint8_t>(p.vertexCount());
        r.material = p.mergeMaterial != 0 ? p.material : 0;
        r.cluster = p.cluster;
        for (int k = 0; k < p.vertexCount(); ++k) {
            // Every corner gets a vertex of its own here, so a triangle followed by a quad uses 0
            // to 2 and 3 to 6; shared positions are left to weldVertices.
            vertexIndex.push_back(static_cast<std::int32_t>(vertices.size()));
            vertices.emplace_back(static_cast<float>(p.corners[k][0]), static_cast<float>(p.corners[k][1]),
                                  static_cast<float>(p.corners[k][2]));
            // These indices match the record positions because finish has renumbered the polygons.
            neighbour.push_back(live(p.neighbours[k]) ? p.neighbours[k]->index : -1);
        }
    }
    tree.setMesh(static_cast<float>(record.minX), static_cast<float>(record.minZ), static_cast<float>(record.maxX),
                 static_cast<float>(record.maxZ), std::move(vertices), std::move(records), std::move(vertexIndex),
                 std::move(neighbour), false);
    // Each polygon keeps the normal it has (the generator's for a triangle
    // that never merged), normalised again in single precision.
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const double* n = polygons[i]->getNormal();
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        float out[3] = {0.0f, 0.0f, 0.0f};
        // A degenerate polygon with a zero normal keeps zeros instead of dividing by zero.
        if (l > 0.0)
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<float>(n[k] / l);
        tree.setPolygonNormal(static_cast<int>(i), out);
    }
    tree.weldVertices();
    std::vector<int> all(polygons.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    // On failure the mesh set above is cleared too, so the caller gets no mesh without its quad
    // tree.
    if (!tree.buildQuadTree(all)) {
        tree.clear();
        return false;
    }
    return true;
}

} // namespace ai
