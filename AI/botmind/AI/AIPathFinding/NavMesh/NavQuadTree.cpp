// The island mesh: polygon access, the quad tree build and query, the
// projection onto a polygon and vertex welding.

#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

#include "AI/Main/MaterialCostTable.h"

#include <cmath>
#include <utility>

namespace ai {

namespace {

struct DVec {
    double x, y, z;
};

// The unit direction between two points; coincident points give the zero vector instead of a
// division by zero.
DVec unitTo(const math::Vec3& from, const math::Vec3& to)
{
    DVec d{static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y,
           static_cast<double>(to.z) - from.z};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0) {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    return d;
}

// Segment intersection in x-z, touching included.
bool segmentsIntersect(float ax, float az, float bx, float bz, float cx, float cz, float dx, float dz)
{
    // The side of line p-q on which r lies, as 1, 0 or -1. The products are taken in double so
    // that float coordinates lose less before the sign is read.
    auto orient = [](float px, float pz, float qx, float qz, float rx, float rz) {
        const double v = (static_cast<double>(qx) - px) * (static_cast<double>(rz) - pz) -
                         (static_cast<double>(qz) - pz) * (static_cast<double>(rx) - px);
        return (v > 0.0) - (v < 0.0);
    };
    auto onSegment = [](float px, float pz, float qx, float qz, float rx, float rz) {
        return std::fmin(px, qx) <= rx && rx <= std::fmax(px, qx) && std::fmin(pz, qz) <= rz &&
               rz <= std::fmax(pz, qz);
    };
    const int o1 = orient(ax, az, bx, bz, cx, cz);
    const int o2 = orient(ax, az, bx, bz, dx, dz);
    const int o3 = orient(cx, cz, dx, dz, ax, az);
    const int o4 = orient(cx, cz, dx, dz, bx, bz);
    // Each segment's ends lie on different sides of the other, or one end lies exactly on it.
    if (o1 != o2 && o3 != o4)
        return true;
    // An orientation of 0 already puts the point on the line, so a bounding box test is enough to
    // tell whether it lies on the segment. This catches collinear overlaps, where all four signs
    // are 0.
    return (o1 == 0 && onSegment(ax, az, bx, bz, cx, cz)) || (o2 == 0 && onSegment(ax, az, bx, bz, dx, dz)) ||
           (o3 == 0 && onSegment(cx, cz, dx, dz, ax, az)) || (o4 == 0 && onSegment(cx, cz, dx, dz, bx, bz));
}

} // namespace

math::Vec3 computePolygonNormal(const std::vector<math::Vec3>& corners)
{
    const int n = static_cast<int>(corners.size());
    if (n < 3)
        return math::Vec3();
    // Above the cosine of any pair of unit vectors, so the first pair tried replaces it.
    double best = 999.0;
    int bi = 0, bj = 1, bk = 2;
    // The directions from corner i to every other corner, worked once per
    // corner rather than once per pair.
    std::vector<DVec> towards(n);
    // j and k follow i in cyclic order, so the cross product at the end takes its sign from the
    // polygon's winding whichever triple wins. The work grows with the cube of the corner count.
    for (int i = 0; i < n; ++i) {
        for (int m = 0; m < n; ++m)
            if (m != i)
                towards[m] = unitTo(corners[i], corners[m]);
        // j from i + 1 to i - 2, k from j + 1 to i - 1, cyclically.
        for (int jStep = 1; jStep <= n - 2; ++jStep) {
            const int j = (i + jStep) % n;
            for (int kStep = jStep + 1; kStep <= n - 1; ++kStep) {
                const int k = (i + kStep) % n;
                const DVec& e1 = towards[j];
                const DVec& e2 = towards[k];
                // The absolute cosine of the angle at corner i, 0 being perpendicular. In a
                // square, corner 0 with corners 1 and 2 gives 0.707, then with 1 and 3 gives 0;
                // nothing later is strictly smaller, so that triple stays.
                const double d = std::fabs(e1.x * e2.x + e1.y * e2.y + e1.z * e2.z);
                if (d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                    bk = k;
                }
            }
        }
    }
    const DVec e1 = unitTo(corners[bi], corners[bj]);
    const DVec e2 = unitTo(corners[bi], corners[bk]);
    DVec c{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const double length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // Written as a negation so that a NaN length also ends in the zero normal.
    if (!(length > 0.0))
        return math::Vec3();
    return math::Vec3(static_cast<float>(c.x / length), static_cast<float>(c.y / length),
                      static_cast<float>(c.z / length));
}

NavQuadTree::NavQuadTree(int island) : m_island(island) {}

NavQuadTree::~NavQuadTree() { clear(); }

// Swapping with empty temporaries releases the storage, which vector::clear need not do. The
// island number and the build parameters survive.
void NavQuadTree::clear()
{
    m_minX = m_minZ = m_maxX = m_maxZ = m_extent = 0.0f;
    std::vector<NavQuadTreeNode>().swap(m_nodes);
    std::vector<NavPolygon>().swap(m_polygons);
    std::vector<std::int32_t>().swap(m_leafIndex);
    std::vector<math::Vec3>().swap(m_vertices);
    std::vector<std::int32_t>().swap(m_vertexIndex);
    std::vector<std::int32_t>().swap(m_neighbour);
    std::vector<NavObstacle>().swap(m_obstacles);
}

void NavQuadTree::setMesh(float minX, float minZ, float maxX, float maxZ, std::vector<math::Vec3> vertices,
                          std::vector<NavPolygon> polygons, std::vector<std::int32_t> vertexIndex,
                          std::vector<std::int32_t> neighbour, bool computeNormals)
{
    // Old nodes and obstacles hold indices into the old polygons, so they must go before the new
    // arrays come in.
    clear();
    m_minX = minX;
    m_minZ = minZ;
    m_maxX = maxX;
    m_maxZ = maxZ;
    // The quad tree covers a square with this side, anchored at the minimum corner, so it can
    // reach past the bounds on the shorter axis.
    m_extent = std::fmax(maxX - minX, maxZ - minZ);
    m_vertices = std::move(vertices);
    m_polygons = std::move(polygons);
    m_vertexIndex = std::move(vertexIndex);
    m_neighbour = std::move(neighbour);
    // Corner entries must be packed in polygon order, because each start is the sum of the counts
    // before it: counts of 4, 3 and 5 give starts 0, 4 and 7. The neighbour array uses the same
    // positions.
    std::int32_t first = 0;
    for (NavPolygon& polygon : m_polygons) {
        polygon.firstIndex = first;
        first += polygon.vertexCount;
        if (!computeNormals)
            continue;
        std::vector<math::Vec3> corners;
        // Vertex numbers are used unchecked here, so the caller must pass ones within the vertex
        // array.
        for (int i = 0; i < polygon.vertexCount; ++i)
            corners.push_back(m_vertices[m_vertexIndex[polygon.firstIndex + i]]);
        const math::Vec3 normal = computePolygonNormal(corners);
        polygon.normal[0] = normal.x;
        polygon.normal[1] = normal.y;
        polygon.normal[2] = normal.z;
    }
}

// Takes effect at the next buildQuadTree; an existing tree is not rebuilt.
void NavQuadTree::setBuildParameters(int maxDepthInTree, int minPolygonsInLeaf, int depthFloor)
{
    m_maxDepthInTree = maxDepthInTree;
    m_minPolygonsInLeaf = minPolygonsInLeaf;
    m_depthFloor = depthFloor;
}

const NavPolygon* NavQuadTree::getPolygon(int p) const
{
    if (p < 0 || p >= getPolygonCount())
        return nullptr;
    return &m_polygons[p];
}

int NavQuadTree::getNeighbour(int p, int i) const
{
    // Only the edge number is checked; p must be a valid polygon.
    const NavPolygon& polygon = m_polygons[p];
    if (i < 0 || i >= polygon.vertexCount)
        return -1;
    return m_neighbour[polygon.firstIndex + i];
}

math::Vec3 NavQuadTree::getPolygonVertex(int p, int i) const
{
    return m_vertices[m_vertexIndex[m_polygons[p].firstIndex + i]];
}

// Lets a caller ask for corner i + 1 of the last edge and get corner 0. The polygon must have
// corners and i must not be negative.
math::Vec3 NavQuadTree::getPolygonVertexWrapped(int p, int i) const
{
    return getPolygonVertex(p, i % m_polygons[p].vertexCount);
}

// The mean of the corners, which is not the area centroid of an uneven polygon.
math::Vec3 NavQuadTree::getPolygonCentre(int p) const
{
    const int n = m_polygons[p].vertexCount;
    math::Vec3 sum;
    for (int i = 0; i < n; ++i)
        sum += getPolygonVertex(p, i);
    return n > 0 ? sum / static_cast<float>(n) : sum;
}

math::Vec3 NavQuadTree::getPolygonNormal(int p) const
{
    const float* n = m_polygons[p].normal;
    return math::Vec3(n[0], n[1], n[2]);
}

// On false, edge keeps the caller's value.
bool NavQuadTree::findEdgeTo(int p, int q, int& edge) const
{
    const NavPolygon& polygon = m_polygons[p];
    for (int i = 0; i < polygon.vertexCount; ++i) {
        if (m_neighbour[polygon.firstIndex + i] == q) {
            edge = i;
            return true;
        }
    }
    return false;
}

// --- quad tree --------------------------------------------------------------

struct NavQuadTree::BuildState {
    // The tree is built here and copied into the members only when the whole build succeeds.
    std::vector<NavQuadTreeNode> nodes;
    std::vector<std::int32_t> leaves;
    // Polygon references made so far (one per polygon in each node's list)
    // and how many the mesh may make.
    std::int64_t references = 0;
    std::int64_t referenceLimit = 0;
};

// Tests the polygon against the closed square in x-z in three steps: a polygon corner in the
// square, a square corner in the polygon, then crossing edges. Touching counts, so a polygon on a
// split line is listed in the quarters on both sides, and a query on the line can descend into
// either.
bool NavQuadTree::overlapsSquare(int p, float x, float z, float side) const
{
    const NavPolygon& polygon = m_polygons[p];
    const int n = polygon.vertexCount;
    for (int i = 0; i < n; ++i) {
        const math::Vec3 v = getPolygonVertex(p, i);
        if (v.x >= x && v.x <= x + side && v.z >= z && v.z <= z + side)
            return true;
    }
    // The corners run round the square, so that c and c + 1 are the ends of one side in the
    // crossing test below.
    const float squareX[4] = {x, x, x + side, x + side};
    const float squareZ[4] = {z, z + side, z + side, z};
    for (int c = 0; c < 4; ++c) {
        bool inside = true;
        for (int i = 0; i < n && inside; ++i) {
            const math::Vec3 a = getPolygonVertex(p, i);
            const math::Vec3 b = getPolygonVertex(p, (i + 1) % n);
            const float ex = b.x - a.x, ez = b.z - a.z;
            const float dx = squareX[c] - a.x, dz = squareZ[c] - a.z;
            // Multiplying by the normal's y makes the test independent of winding. A square corner
            // exactly on an edge fails here and is left to the crossing test, as is a vertical
            // polygon, whose product is 0.
            if (!((ex * dz - ez * dx) * polygon.normal[1] < 0.0f))
                inside = false;
        }
        if (inside)
            return true;
    }
    // Needed for a long polygon that passes through the square with no corner of either inside the
    // other.
    for (int i = 0; i < n; ++i) {
        const math::Vec3 a = getPolygonVertex(p, i);
        const math::Vec3 b = getPolygonVertex(p, (i + 1) % n);
        for (int c = 0; c < 4; ++c) {
            if (segmentsIntersect(a.x, a.z, b.x, b.z, squareX[c], squareZ[c], squareX[(c + 1) % 4],
                                  squareZ[(c + 1) % 4]))
                return true;
        }
    }
    return false;
}

// Nodes are stored parent first, so the root takes index 0 and no child can have it; that frees 0
// to mean an empty quarter.
int NavQuadTree::buildNode(BuildState& state, float x, float z, float side, int depth,
                           const std::vector<int>& polygons)
{
    const int n = static_cast<int>(polygons.size());
    // Counted on entry, before any splitting, so heavily overlapping polygons stop the recursion
    // early.
    state.references += n;
    if (state.references > state.referenceLimit)
        return -1;
    bool leaf = (depth >= m_depthFloor && depth == m_maxDepthInTree) || n <= m_minPolygonsInLeaf;
    std::vector<int> quarters[4];
    const float h = side * 0.5f;
    // This quarter order is the child order that findPolygon computes from the point; the two must
    // change together.
    const float qx[4] = {x, x, x + h, x + h};
    const float qz[4] = {z, z + h, z, z + h};
    // Past the deepest level the split cannot help any more.
    if (depth >= kMaxBuildDepth)
        leaf = true;
    // The quarters are also worked out for a leaf that is too full, since it will have to be split
    // after all.
    if (!leaf || n > kMaxLeafPolygons) {
        if (depth < kMaxBuildDepth) {
            std::size_t sum = 0;
            for (int q = 0; q < 4; ++q) {
                for (int p : polygons)
                    if (overlapsSquare(p, qx[q], qz[q], h))
                        quarters[q].push_back(p);
                sum += quarters[q].size();
            }
            // Gives up on a split that more than doubles the references of a small node: 10
            // polygons spreading to 24 entries give 0.42, so the node stays a leaf. With 20 or
            // more polygons the split goes ahead regardless.
            if (!leaf && static_cast<double>(n) / static_cast<double>(sum) < 0.5 && n < 20)
                leaf = true;
            // A leaf may hold at most 255 polygons: split further instead.
            if (leaf && n > kMaxLeafPolygons)
                leaf = false;
        }
    }
    if (leaf) {
        if (n == 0)
            return 0;
        // Reached only at the deepest level, where no quarters were made; the count would not fit
        // the leaf's byte.
        if (n > kMaxLeafPolygons)
            return -1;
        const int index = static_cast<int>(state.nodes.size());
        NavQuadTreeNode node;
        node.isLeaf = 1;
        node.leafPolygonCount = static_cast<std::uint8_t>(n);
        // A leaf's polygons are one consecutive run in the shared leaf array, starting at its
        // present end.
        node.firstLeafIndex = static_cast<std::int32_t>(state.leaves.size());
        state.nodes.push_back(node);
        state.leaves.insert(state.leaves.end(), polygons.begin(), polygons.end());
        return index;
    }
    // The slot is taken before the children are built, which keeps the parent ahead of them.
    const int index = static_cast<int>(state.nodes.size());
    state.nodes.emplace_back();
    for (int q = 0; q < 4; ++q) {
        const int child = buildNode(state, qx[q], qz[q], h, depth + 1, quarters[q]);
        if (child < 0)
            return -1;
        // The node is looked up again by index because the recursion appends to the vector and may
        // move its storage, which would leave a held reference dangling.
        state.nodes[index].child[q] = child;
    }
    return index;
}

bool NavQuadTree::buildQuadTree(const std::vector<int>& polygons)
{
    // The old tree goes first, so a refused build leaves no nodes and findPolygon then answers
    // false.
    std::vector<NavQuadTreeNode>().swap(m_nodes);
    std::vector<std::int32_t>().swap(m_leafIndex);
    BuildState state;
    // The levels the split may use: down to maxDepthInTree when the build
    // can stop there, else down to the deepest level.
    const int deepest = m_maxDepthInTree >= m_depthFloor && m_maxDepthInTree < kMaxBuildDepth ? m_maxDepthInTree
                                                                                              : kMaxBuildDepth;
    // For 1000 polygons and a deepest level of 8 this is 64 * 9 * 1000 + 65536 = 641536
    // references.
    state.referenceLimit = kReferencesPerPolygonAndLevel * (deepest + 1) * static_cast<std::int64_t>(polygons.size()) +
                           kReferenceAllowance;
    // Only a negative answer is a refusal. An empty polygon list answers 0 without making a node,
    // and the build succeeds with an empty tree.
    if (buildNode(state, m_minX, m_minZ, m_extent, 0, polygons) < 0)
        return false;
    m_nodes.assign(state.nodes.begin(), state.nodes.end());
    m_leafIndex.assign(state.leaves.begin(), state.leaves.end());
    return true;
}

// Expects the winding that gives an upward normal; with the opposite winding, interior points come
// out negative and are rejected.
bool NavQuadTree::isInsidePolygon2D(int p, const math::Vec3& point) const
{
    const int n = m_polygons[p].vertexCount;
    for (int i = 0; i < n; ++i) {
        const math::Vec3 a = getPolygonVertex(p, i);
        const math::Vec3 b = getPolygonVertex(p, (i + 1) % n);
        // The slack applies to the cross product, not to a distance: along an edge of length 10 it
        // admits points about 0.0001 outside. It keeps a point on a shared edge from falling
        // between both polygons through rounding.
        if ((b.z - a.z) * (point.x - a.x) - (b.x - a.x) * (point.z - a.z) < -0.001f)
            return false;
    }
    return true;
}

// Drops the point vertically onto the polygon's plane, then checks that the foot is inside and
// near enough. squaredDistance is already written when the height limit rejects the point, so it
// means something only on true.
bool NavQuadTree::projectOntoPolygon(int p, const math::Vec3& point, float& squaredDistance, float maxAbove,
                                     float* heightDiff) const
{
    const math::Vec3 normal = getPolygonNormal(p);
    // A vertical plane has no single height under the point, and the division below needs a
    // non-zero y.
    if (normal.y == 0.0f)
        return false;
    const math::Vec3 corner = getPolygonVertex(p, 0);
    math::Vec3 foot = point;
    // The plane equation solved for y. With the corner at the origin, normal (-0.6, 0.8, 0) and
    // point (4, 5, 0), the foot is at 2.4 / 0.8 = 3, so dy is 2 and the squared distance 4.
    foot.y = corner.y - (normal.x * (point.x - corner.x) + normal.z * (point.z - corner.z)) / normal.y;
    if (!isInsidePolygon2D(p, foot))
        return false;
    const float dy = point.y - foot.y;
    squaredDistance = dy * dy;
    const float limit = point.y > foot.y ? maxAbove : 2.0f;
    if (squaredDistance > limit * limit)
        return false;
    // Positive when the surface lies above the point; the example above gives -2.
    if (heightDiff != nullptr)
        *heightDiff = foot.y - point.y;
    return true;
}

bool NavQuadTree::isPointOnPolygon(const math::Vec3& point, int polygon, float maxAbove, float* heightDiff,
                                   const MaterialCostTable* costs) const
{
    // Without a cost table the material is not considered.
    if (costs != nullptr && !costs->isPassable(m_polygons[polygon].material))
        return false;
    float squaredDistance = 0.0f;
    return projectOntoPolygon(polygon, point, squaredDistance, maxAbove, heightDiff);
}

// Follows a single path from the root to one leaf and compares only that leaf's polygons. The
// outputs are written only on success.
bool NavQuadTree::findPolygon(const math::Vec3& point, int& polygon, const MaterialCostTable& costs, float maxAbove,
                              float* heightDiff) const
{
    if (m_nodes.empty())
        return false;
    // The negated form also turns away NaN coordinates, which fail every comparison.
    if (!(point.x >= m_minX && point.x <= m_maxX && point.z >= m_minZ && point.z <= m_maxZ))
        return false;
    int index = 0;
    // x, z and side describe the square of the current node. They are not stored in the nodes, so
    // they are halved here with the same arithmetic as in buildNode, which keeps the split lines
    // identical.
    float x = m_minX, z = m_minZ, side = m_extent;
    while (!m_nodes[index].isLeaf) {
        const float h = side * 0.5f;
        const bool east = !(point.x < x + h);
        const bool upper = !(point.z < z + h);
        // With bounds starting at (0, 0) and an extent of 100, the point (60, 20) is east but not
        // upper, so child 2 is taken and the square becomes x 50 to 100, z 0 to 50.
        const int child = m_nodes[index].child[(east ? 2 : 0) + (upper ? 1 : 0)];
        // Index 0 marks an empty quarter here; following it would lead back to the root.
        if (child == 0)
            return false;
        if (east)
            x += h;
        if (upper)
            z += h;
        side = h;
        index = child;
    }
    const NavQuadTreeNode& leaf = m_nodes[index];
    float best = 1e8f;
    int found = -1;
    float foundDiff = 0.0f;
    for (int i = 0; i < leaf.leafPolygonCount; ++i) {
        const int p = m_leafIndex[leaf.firstLeafIndex + i];
        // Skips downward and vertical polygons as well as those this cost table closes.
        if (!(m_polygons[p].normal[1] > 0.0f) || !costs.isPassable(m_polygons[p].material))
            continue;
        float squaredDistance = 0.0f;
        float diff = 0.0f;
        // Chooses between stacked floors. For floors at heights 0 and 3 and a point at 3.2 with
        // maxAbove 5, the squares are 10.24 and 0.04, so the upper one wins. On a tie the polygon
        // listed first stays.
        if (projectOntoPolygon(p, point, squaredDistance, maxAbove, &diff) && squaredDistance < best) {
            best = squaredDistance;
            found = p;
            foundDiff = diff;
        }
    }
    if (found < 0)
        return false;
    polygon = found;
    if (heightDiff != nullptr)
        *heightDiff = foundDiff;
    return true;
}

// --- welding ----------------------------------------------------------------

namespace {

struct WeldCell {
    float minX, minZ, maxX, maxZ;
};

// The parts run round the cell, unlike the quad tree's child order. The order decides which part
// takes a vertex on a middle line and in what sequence vertices are numbered.
void splitCell(const WeldCell& cell, WeldCell out[4])
{
    const float midX = (cell.minX + cell.maxX) * 0.5f;
    const float midZ = (cell.minZ + cell.maxZ) * 0.5f;
    out[0] = {cell.minX, cell.minZ, midX, midZ};
    out[1] = {cell.minX, midZ, midX, cell.maxZ};
    out[2] = {midX, midZ, cell.maxX, cell.maxZ};
    out[3] = {midX, cell.minZ, cell.maxX, midZ};
}

bool cellContains(const WeldCell& cell, const math::Vec3& v)
{
    return v.x >= cell.minX && v.x <= cell.maxX && v.z >= cell.minZ && v.z <= cell.maxZ;
}

// Finds duplicates by sorting vertices into ever smaller cells and comparing only those that share
// a final list. A vertex that is resolved ends with either a duplicateOf link or a newNumber, not
// both.
struct Welder {
    const std::vector<math::Vec3>& vertices;
    std::vector<int> duplicateOf; // -1 = unique
    std::vector<int> newNumber;   // for unique vertices
    int next = 0;

    void distribute(const WeldCell& cell, const std::vector<int>& list, int depth)
    {
        WeldCell parts[4];
        splitCell(cell, parts);
        std::vector<int> lists[4];
        for (int v : list) {
            // The first part that contains the vertex takes it, so it is in one list only.
            // Vertices at equal positions pass the same tests and stay together. One outside every
            // part is dropped from the lists.
            for (int q = 0; q < 4; ++q) {
                if (cellContains(parts[q], vertices[v])) {
                    lists[q].push_back(v);
                    break;
                }
            }
        }
        for (int q = 0; q < 4; ++q)
            process(parts[q], lists[q], depth);
    }

    void process(const WeldCell& cell, const std::vector<int>& list, int depth)
    {
        // Depth 4 is reached after five halvings, 1/32 of the bounds' sides; this caps the
        // recursion when many vertices share a position. Short lists are cheaper to compare pair
        // by pair.
        if (depth >= 4 || list.size() < 10) {
            resolve(list);
            return;
        }
        distribute(cell, list, depth + 1);
    }

    // Links each vertex to the next later one that matches, and the last of a chain gets the
    // number. If 3, 7 and 9 coincide, 3 links to 7, 7 to 9, and 9 is numbered. Links point only
    // forward in the list, so a chain cannot loop.
    void resolve(const std::vector<int>& list)
    {
        // Compared with a squared length, so the distance itself is about 0.00035.
        constexpr float kLimit = 1.0f / 8388608.0f; // 2^-23
        for (std::size_t a = 0; a < list.size(); ++a) {
            const int i = list[a];
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                const int j = list[b];
                if ((vertices[j] - vertices[i]).lengthSquared() <= kLimit) {
                    duplicateOf[i] = j;
                    break;
                }
            }
            if (duplicateOf[i] < 0)
                newNumber[i] = next++;
        }
    }
};

} // namespace

// Needs the bounds and vertices from setMesh. Only vertex numbers and positions change; polygon
// order, corner counts, neighbours and the quad tree stay valid.
void NavQuadTree::weldVertices()
{
    const int count = getVertexCount();
    Welder welder{m_vertices, std::vector<int>(count, -1), std::vector<int>(count, -1), 0};
    std::vector<int> all(count);
    for (int i = 0; i < count; ++i)
        all[i] = i;
    welder.distribute(WeldCell{m_minX, m_minZ, m_maxX, m_maxZ}, all, 0);
    // A vertex outside the bounds keeps a number of its own.
    for (int i = 0; i < count; ++i)
        if (welder.duplicateOf[i] < 0 && welder.newNumber[i] < 0)
            welder.newNumber[i] = welder.next++;
    std::vector<math::Vec3> merged(welder.next);
    std::vector<int> final(count);
    for (int i = 0; i < count; ++i) {
        int v = i;
        // Walks to the end of the chain, the one vertex that has a number. Its position stands for
        // the whole chain, so every member writes the same value into merged.
        while (welder.duplicateOf[v] >= 0)
            v = welder.duplicateOf[v];
        final[i] = welder.newNumber[v];
        merged[final[i]] = m_vertices[v];
    }
    // Numbers outside the old vertex array are left alone, as final has no entry for them.
    for (std::int32_t& index : m_vertexIndex)
        if (index >= 0 && index < count)
            index = final[index];
    m_vertices = std::move(merged);
}

} // namespace ai
