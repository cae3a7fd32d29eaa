// Working out the walkable surface of a map from its span field.

#include "Tools/NavGen/WalkableSurface.h"

#include "Tools/NavGen/SpanField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace navgen {

namespace {

// The four directions are -x, +z, +x, -z, the order that SurfaceCell::link promises its readers.
// Direction d and (d + 2) % 4 are opposites, which kOpposite spells out. The corner joining in
// buildWalkableSurface also uses the numbers 1 and 2 directly, so a new order has to be carried
// there too.
constexpr int kDx[4] = {-1, 0, 1, 0};
constexpr int kDz[4] = {0, 1, 0, -1};
constexpr int kOpposite[4] = {2, 3, 0, 1};
constexpr int kMaxClusters = 65535;
// Water shallower than this is no water (rounding of coplanar surfaces).
constexpr double kMinWaterDepth = 1e-3;

// One span as the surface steps need it. floor is the plane's height at the column centre, which
// may differ from top, the highest point of the span. ceiling is the bottom of the next span up,
// or infinity for the topmost one.
struct Column {
    float floor;
    float bottom;
    float top;
    float gradX;
    float gradZ;
    float ceiling;
};

// The arrays shared by all steps. Except for start, which is indexed by column, they are indexed
// by span number. Spans are numbered column by column (x fastest, then z) and bottom to top within
// a column, so a lower number means an earlier column or a lower span. The sweeps in erode depend
// on that order.
struct Work {
    int width = 0;
    int depth = 0;
    double cell = 0.0;
    std::vector<std::int32_t> start; // first span of each column, then the total
    std::vector<Column> spans;
    std::vector<std::uint8_t> walk;
    std::vector<std::uint8_t> material;
    std::vector<std::array<std::int32_t, 4>> link;
    std::vector<std::int32_t> columnOf;

    int columnX(std::int32_t s) const { return columnOf[s] % width; }
    int columnZ(std::int32_t s) const { return columnOf[s] / width; }
    // The surface's plane taken to the point (dx, dz) half cells off the
    // centre, kept within the span.
    float heightAt(std::int32_t s, double dx, double dz) const
    {
        // dx and dz are -1, 0 or 1, so an edge or a corner is half a cell away. With a cell of 0.5
        // and gradX 0.4, the +x edge lies 0.4 * 0.5 * 0.5 = 0.1 above floor. The clamp stops a
        // steep plane from leaving the solid it belongs to.
        const Column& c = spans[s];
        const double h = c.floor + (c.gradX * dx + c.gradZ * dz) * cell * 0.5;
        return static_cast<float>(std::clamp(h, static_cast<double>(c.bottom), static_cast<double>(c.top)));
    }
};

// Flattens the field's linked columns into arrays and decides walkability and material for each
// span. Solid spans that cannot be walked are kept too, so that the numbering covers the whole
// field.
void compact(const SpanField& field, const SurfaceOptions& options, Work& w)
{
    w.width = field.width();
    w.depth = field.depth();
    w.cell = field.cell();
    const std::size_t columns = static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.depth);
    // The extra last entry lets start[col] to start[col + 1] bound every column without a special
    // case. An empty column has both values equal.
    w.start.assign(columns + 1, 0);
    w.spans.reserve(field.spanCount());
    w.columnOf.reserve(field.spanCount());
    for (std::size_t col = 0; col < columns; ++col) {
        w.start[col] = static_cast<std::int32_t>(w.spans.size());
        for (std::int32_t s = field.head(static_cast<int>(col)); s >= 0; s = field.span(s).next) {
            const FieldSpan& f = field.span(s);
            const float ceiling = f.next >= 0 ? field.span(f.next).bottom : std::numeric_limits<float>::infinity();
            w.spans.push_back(Column{f.surface, f.bottom, f.top, f.gradX, f.gradZ, ceiling});
            w.columnOf.push_back(static_cast<std::int32_t>(col));
            // The headroom is measured from the surface at the column centre, not from the top of
            // the span. The topmost span has infinite headroom and passes on its slope alone.
            w.walk.push_back(f.walkable && ceiling - f.surface >= options.mover.headClearance ? 1 : 0);
            // Water over the floor: the higher of the level's water and
            // the column's water meshes.
            const double waterTop = std::max(options.waterLevel, static_cast<double>(field.water(static_cast<int>(col))));
            // Negative when the water lies below the floor, and hugely negative for a column
            // without water if the level's water is also low, so both come out as ground. With
            // maxWaterDepth 0.5, a depth of 0.3 or exactly 0.5 is shallow and 0.8 is deep.
            const double waterDepth = waterTop - f.surface;
            w.material.push_back(waterDepth <= kMinWaterDepth           ? kMaterialGround
                                 : waterDepth <= options.maxWaterDepth ? kMaterialShallowWater
                                                                       : kMaterialDeepWater);
        }
    }
    w.start[columns] = static_cast<std::int32_t>(w.spans.size());
}

// Links each walkable span to at most one span in each neighbouring column, the one whose surface
// meets it most closely at the shared edge.
void joinNeighbours(const SurfaceOptions& options, Work& w)
{
    const std::int32_t count = static_cast<std::int32_t>(w.spans.size());
    w.link.assign(count, {-1, -1, -1, -1});
    const double step = options.mover.stepHeight;
    const double clearance = options.mover.headClearance;
    for (std::int32_t s = 0; s < count; ++s) {
        if (!w.walk[s])
            continue;
        const int x = w.columnX(s);
        const int z = w.columnZ(s);
        for (int d = 0; d < 4; ++d) {
            const int nx = x + kDx[d];
            const int nz = z + kDz[d];
            if (nx < 0 || nz < 0 || nx >= w.width || nz >= w.depth)
                continue;
            const float edge = w.heightAt(s, kDx[d], kDz[d]);
            const std::size_t col = static_cast<std::size_t>(nx) + static_cast<std::size_t>(nz) * w.width;
            // Starting at the step height makes it the limit, and each accepted candidate tightens
            // it. With a step of 0.4, differences of 0.3 and then 0.1 link the second span. On a
            // tie the later span wins, which is the higher one.
            double best = step;
            for (std::int32_t n = w.start[col]; n < w.start[col + 1]; ++n) {
                if (!w.walk[n])
                    continue;
                // Comparing at the shared edge keeps slopes joined. On a plane of gradient 1 with
                // a cell of 0.5, the centres differ by 0.5, but both planes give the same height
                // at the edge as long as neither is clamped.
                const double diff = std::fabs(edge - w.heightAt(n, -kDx[d], -kDz[d]));
                // The opening common to both columns: the lower ceiling minus the higher floor.
                // Floors 0 and 0.3 under ceilings 2.0 and 2.5 leave 1.7, although each span alone
                // has at least 2.0.
                const double gap = std::min(w.spans[s].ceiling, w.spans[n].ceiling) -
                                   std::max(w.spans[s].floor, w.spans[n].floor);
                if (diff <= best && gap >= clearance) {
                    best = diff;
                    w.link[s][d] = n;
                }
            }
        }
    }
    // Joins are mutual or dropped.
    for (std::int32_t s = 0; s < count; ++s)
        for (int d = 0; d < 4; ++d) {
            // Two spans of one column can both pick the same neighbour, which picks only one of
            // them back. The other link is cut here. Later steps rely on links being mutual.
            const std::int32_t n = w.link[s][d];
            if (n >= 0 && w.link[n][kOpposite[d]] != s)
                w.link[s][d] = -1;
        }
    for (std::int32_t s = 0; s < count; ++s)
        for (int d = 0; d < 4; ++d) {
            const std::int32_t n = w.link[s][d];
            if (n >= 0 && w.link[n][kOpposite[d]] != s)
                w.link[s][d] = -1;
        }
}

// Removes the walkable spans nearer than the radius to an edge of the
// surface: a chamfer distance over the joins (2 per straight step, 3 per
// diagonal step), the spans next to an edge at 2. A span k cells from the
// edge keeps (k - 1) cells between its near side and the edge.
void erode(const SurfaceOptions& options, Work& w)
{
    if (options.mover.radius <= 0.0)
        return;
    const std::int32_t count = static_cast<std::int32_t>(w.spans.size());
    // 0xFFFF means not reached yet. A surface without any edge keeps it throughout and so is not
    // eroded.
    std::vector<std::uint16_t> dist(count, 0xFFFF);
    // The grid's outer border holds all the geometry, so nothing lies
    // beyond it to keep clear of: only a missing join inside the grid is an
    // edge.
    for (std::int32_t s = 0; s < count; ++s) {
        if (!w.walk[s])
            continue;
        const int x = w.columnX(s);
        const int z = w.columnZ(s);
        for (int d = 0; d < 4; ++d) {
            const int nx = x + kDx[d];
            const int nz = z + kDz[d];
            const bool inside = nx >= 0 && nz >= 0 && nx < w.width && nz < w.depth;
            // A link is missing towards a wall, a drop, an empty column or a span that cannot be
            // walked. All of them count as an edge.
            if (inside && w.link[s][d] < 0)
                dist[s] = 2;
        }
    }
    // Lowers the distance of s through its neighbour in direction d1, then through the diagonal
    // span reached from there in direction d2. The sums are made in int, so 0xFFFF + 2 does not
    // wrap and the minimum keeps 0xFFFF.
    auto relax = [&](std::int32_t s, int d1, int d2) {
        const std::int32_t a = w.link[s][d1];
        if (a < 0)
            return;
        dist[s] = static_cast<std::uint16_t>(std::min<int>(dist[s], dist[a] + 2));
        const std::int32_t b = w.link[a][d2];
        if (b >= 0)
            dist[s] = static_cast<std::uint16_t>(std::min<int>(dist[s], dist[b] + 3));
    };
    // The forward sweep looks only at columns with lower numbers: -x, (-x, -z), -z and (+x, -z).
    // Their distances are already updated when s is visited.
    for (std::int32_t s = 0; s < count; ++s)
        if (w.walk[s]) {
            relax(s, 0, 3);
            relax(s, 3, 2);
        }
    // The backward sweep mirrors it with +x, (+x, +z), +z and (-x, +z). It must run after the
    // forward one and in falling order, so that distances travel back from the far edges.
    for (std::int32_t s = count - 1; s >= 0; --s)
        if (w.walk[s]) {
            relax(s, 2, 1);
            relax(s, 1, 0);
        }
    // A radius of 0.6 with a cell of 0.3 gives 2 * (2 + 1) = 6: spans at 2, 4 or 5 go, and those
    // at 6 stay with two whole cells, 0.6, in between. The small tolerance below keeps a span that
    // is exactly on the limit despite rounding.
    const double keep = 2.0 * (options.mover.radius / w.cell + 1.0);
    for (std::int32_t s = 0; s < count; ++s)
        if (w.walk[s] && dist[s] < keep - 1e-9)
            w.walk[s] = 0;
    // Cuts the links of removed spans from both sides, so that the links stay mutual and the
    // labelling and corner steps meet walkable spans only.
    for (std::int32_t s = 0; s < count; ++s)
        for (int d = 0; d < 4; ++d) {
            const std::int32_t n = w.link[s][d];
            if (n >= 0 && (!w.walk[s] || !w.walk[n]))
                w.link[s][d] = -1;
        }
}

// Connected parts over the joins that `same` allows, numbered from `first`
// in span order; label -1 for spans not walked.
template <typename Same>
std::int32_t label(const Work& w, std::vector<std::int32_t>& labels, const std::vector<std::int32_t>& order,
                   Same same)
{
    // Numbering starts at 0 on each call and follows the first appearance in `order`. The labels
    // of the spans in `order` must be -1 on entry, because a span with a label counts as done.
    std::int32_t next = 0;
    std::vector<std::int32_t> open;
    for (std::int32_t s : order) {
        if (labels[s] >= 0)
            continue;
        labels[s] = next;
        open.push_back(s);
        while (!open.empty()) {
            const std::int32_t p = open.back();
            open.pop_back();
            for (int d = 0; d < 4; ++d) {
                const std::int32_t n = w.link[p][d];
                if (n >= 0 && labels[n] < 0 && same(p, n)) {
                    // Labelled when pushed, not when popped, so that no span enters the stack
                    // twice. The explicit stack keeps large surfaces from exhausting the call
                    // stack.
                    labels[n] = next;
                    open.push_back(n);
                }
            }
        }
        ++next;
    }
    return next;
}

// Disjoint sets of corner numbers. parent must first hold each corner's own index. A root is the
// smallest index of its set and parents never exceed their children, so find comes to an end.
struct CornerSets {
    std::vector<std::int32_t> parent;
    std::int32_t find(std::int32_t i)
    {
        while (parent[i] != i) {
            // Points the entry at its grandparent on the way up, which shortens the path for later
            // calls.
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    }
    void join(std::int32_t a, std::int32_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
};

} // namespace

// Runs the steps in a fixed order: compact, join, erode, label the islands, pick those to keep,
// cut clusters, then build the shared vertices. fieldOwner must not be null. islands is replaced
// in either case and is left empty on failure.
bool buildWalkableSurface(std::unique_ptr<SpanField> fieldOwner, const SurfaceOptions& options,
                          std::vector<SurfaceIsland>& islands, std::string& error)
{
    islands.clear();
    Work w;
    compact(*fieldOwner, options, w);
    const double fieldMinX = fieldOwner->minX();
    const double fieldMinZ = fieldOwner->minZ();
    // The field is not needed any more: its memory goes before the
    // surface's arrays grow.
    fieldOwner.reset();
    joinNeighbours(options, w);
    erode(options, w);
    const std::int32_t count = static_cast<std::int32_t>(w.spans.size());

    // Ascending span numbers, so islands, cells and vertices all come out in column order and the
    // result is repeatable.
    std::vector<std::int32_t> walkable;
    for (std::int32_t s = 0; s < count; ++s)
        if (w.walk[s])
            walkable.push_back(s);
    std::vector<std::int32_t> islandOf(count, -1);
    const std::int32_t islandCount = label(w, islandOf, walkable, [](std::int32_t, std::int32_t) { return true; });

    // Key points keep the islands they stand on: a walkable span of the
    // key point's column or one within the radius and a cell, whose floor
    // lies from 1 m above the point down to the head clearance plus 1 m
    // (at least 2 m) below it.
    std::vector<std::uint8_t> keepIsland(islandCount, options.keyPoints.empty() ? 1 : 0);
    // Erosion may have removed the floor right under a key point near a wall, so the search widens
    // by the radius in cells, rounded up, plus one. A radius of 0.6 and a cell of 0.3 give 3
    // columns to each side.
    const int reach = static_cast<int>(std::ceil(options.mover.radius / w.cell)) + 1;
    // With a head clearance of 1.8, a key point at height 10 accepts floors from 7.2 to 11. With a
    // clearance of 0.8 the minimum of 2 applies and the range is 8 to 11.
    const double below = std::max(2.0, options.mover.headClearance + 1.0);
    for (const auto& p : options.keyPoints) {
        // floor rather than a plain cast, which would round a point just outside the low side of
        // the grid into column 0.
        const int px = static_cast<int>(std::floor((p[0] - fieldMinX) / w.cell));
        const int pz = static_cast<int>(std::floor((p[2] - fieldMinZ) / w.cell));
        for (int z = pz - reach; z <= pz + reach; ++z)
            for (int x = px - reach; x <= px + reach; ++x) {
                if (x < 0 || z < 0 || x >= w.width || z >= w.depth)
                    continue;
                const std::size_t col = static_cast<std::size_t>(x) + static_cast<std::size_t>(z) * w.width;
                for (std::int32_t s = w.start[col]; s < w.start[col + 1]; ++s)
                    if (islandOf[s] >= 0 && w.spans[s].floor <= p[1] + 1.0 && w.spans[s].floor >= p[1] - below)
                        keepIsland[islandOf[s]] = 1;
            }
    }
    // Renumbers the kept islands without gaps: if islands 1 and 3 of four are kept, the table
    // reads -1, 0, -1, 1.
    std::vector<std::int32_t> newIsland(islandCount, -1);
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < islandCount; ++i)
        if (keepIsland[i])
            newIsland[i] = kept++;
    islands.resize(kept);
    std::vector<std::int32_t> cellOf(count, -1);
    for (std::int32_t s : walkable) {
        const std::int32_t i = newIsland[islandOf[s]];
        // From here on islandOf holds the new number, and -1 also stands for a span of a dropped
        // island. Later loops skip those spans by this test.
        islandOf[s] = i;
        if (i < 0)
            continue;
        cellOf[s] = static_cast<std::int32_t>(islands[i].cells.size());
        SurfaceCell cell;
        cell.x = w.columnX(s);
        cell.z = w.columnZ(s);
        islands[i].cells.push_back(cell);
    }

    // Clusters: the joined parts of an island within one square.
    const double square = options.clusterSize;
    auto squareOf = [&](std::int32_t s) {
        const double cx = (w.columnX(s) + 0.5) * w.cell;
        const double cz = (w.columnZ(s) + 0.5) * w.cell;
        return std::make_pair(static_cast<std::int64_t>(std::floor(cx / square)),
                              static_cast<std::int64_t>(std::floor(cz / square)));
    };
    std::vector<std::int32_t> clusterOf(count, -1);
    std::vector<std::vector<std::int32_t>> members(kept);
    for (std::int32_t s : walkable)
        if (islandOf[s] >= 0)
            members[islandOf[s]].push_back(s);
    for (std::int32_t i = 0; i < kept; ++i) {
        // Labelled island by island, so cluster numbers restart at 0 in each. Two parts within one
        // square that are joined only by a way outside it become two clusters.
        const std::int32_t clusters = label(w, clusterOf, members[i], [&](std::int32_t a, std::int32_t b) {
            return islandOf[b] == islandOf[a] && squareOf(a) == squareOf(b);
        });
        if (clusters > kMaxClusters) {
            error = "island " + std::to_string(i) + " needs " + std::to_string(clusters) + " clusters, more than " +
                    std::to_string(kMaxClusters);
            islands.clear();
            return false;
        }
        islands[i].clusterCount = clusters;
    }

    // Swapping with an empty vector gives the memory back, which clear() would not do. After this
    // columnX, columnZ and squareOf must not be called; the cells already hold their x and z.
    std::vector<std::vector<std::int32_t>>().swap(members);
    std::vector<std::int32_t>().swap(w.start);
    std::vector<std::int32_t>().swap(w.columnOf);

    // Corners: each span's four corners, joined across every join.
    CornerSets corners;
    // Corner k of the n-th walkable span has the number 4n + k, with k in the order of
    // SurfaceCell::corner.
    corners.parent.resize(static_cast<std::size_t>(walkable.size()) * 4);
    std::iota(corners.parent.begin(), corners.parent.end(), 0);
    std::vector<std::int32_t> walkIndex(count, -1);
    for (std::size_t k = 0; k < walkable.size(); ++k)
        walkIndex[walkable[k]] = static_cast<std::int32_t>(k);
    for (std::int32_t s : walkable) {
        if (islandOf[s] < 0)
            continue;
        const std::int32_t a = walkIndex[s] * 4;
        // Only +x and +z are visited, since mutual links make the other two directions the same
        // pairs again. For walkable spans 0 and 1 joined along x, corners 1 and 4 merge, and so do
        // 2 and 7.
        const std::int32_t east = w.link[s][2];
        if (east >= 0) {
            const std::int32_t b = walkIndex[east] * 4;
            corners.join(a + 1, b + 0);
            corners.join(a + 2, b + 3);
        }
        const std::int32_t north = w.link[s][1];
        if (north >= 0) {
            const std::int32_t b = walkIndex[north] * 4;
            corners.join(a + 3, b + 0);
            corners.join(a + 2, b + 1);
        }
    }
    static const int kCornerDx[4] = {-1, 1, 1, -1};
    static const int kCornerDz[4] = {-1, -1, 1, 1};
    // Joined spans may disagree on the height of a shared corner, so it becomes the mean of their
    // planes there: 1.0 and 1.2 give 1.1. All sums must be complete before the first vertex is
    // written.
    std::vector<float> heightSum(corners.parent.size(), 0.0f);
    std::vector<std::uint8_t> heightCount(corners.parent.size(), 0);
    for (std::int32_t s : walkable) {
        if (islandOf[s] < 0)
            continue;
        for (int k = 0; k < 4; ++k) {
            const std::int32_t root = corners.find(walkIndex[s] * 4 + k);
            heightSum[root] += w.heightAt(s, kCornerDx[k], kCornerDz[k]);
            heightCount[root] = static_cast<std::uint8_t>(std::min(255, heightCount[root] + 1));
        }
    }
    std::vector<std::int32_t> vertexOf(corners.parent.size(), -1);
    for (std::int32_t s : walkable) {
        const std::int32_t i = islandOf[s];
        if (i < 0)
            continue;
        SurfaceIsland& island = islands[i];
        SurfaceCell& cell = island.cells[cellOf[s]];
        const double x0 = fieldMinX + cell.x * w.cell;
        const double z0 = fieldMinZ + cell.z * w.cell;
        for (int k = 0; k < 4; ++k) {
            const std::int32_t root = corners.find(walkIndex[s] * 4 + k);
            // The first span to meet a corner set creates its vertex and the others reuse the
            // index. Links stay within one island, so the index into that island's vertices holds
            // for the whole set.
            if (vertexOf[root] < 0) {
                vertexOf[root] = static_cast<std::int32_t>(island.vertices.size());
                const double vx = x0 + (kCornerDx[k] > 0 ? w.cell : 0.0);
                const double vz = z0 + (kCornerDz[k] > 0 ? w.cell : 0.0);
                island.vertices.push_back({vx, heightSum[root] / heightCount[root], vz});
            }
            cell.corner[k] = vertexOf[root];
        }
        // Turns span numbers into cell indices. A linked span lies in the same island, so its
        // cellOf entry refers to the same cells array.
        for (int d = 0; d < 4; ++d)
            cell.link[d] = w.link[s][d] >= 0 ? cellOf[w.link[s][d]] : -1;
        cell.cluster = clusterOf[s];
        cell.material = w.material[s];
    }
    for (SurfaceIsland& island : islands) {
        // The bounds start inside out so that the first vertex sets all four. An island has at
        // least one cell and therefore vertices.
        island.minX = island.minZ = std::numeric_limits<double>::max();
        island.maxX = island.maxZ = std::numeric_limits<double>::lowest();
        for (const auto& v : island.vertices) {
            island.minX = std::min(island.minX, v[0]);
            island.maxX = std::max(island.maxX, v[0]);
            island.minZ = std::min(island.minZ, v[2]);
            island.maxZ = std::max(island.maxZ, v[2]);
        }
    }
    return true;
}

} // namespace navgen
