/*
 * Keeps collision triangles in a binary tree of axis-aligned planes and answers two queries:
 * raycast finds a triangle hit by a segment, and collect gathers the triangles near a swept
 * sphere. read or assign must fill the tree first; both derive the triangles and keep a pointer to
 * the caller's vertices. A query puts its settings and results in a Query, clips its segment to
 * the tree's bounds and descends from node 0, near side first, until leafTest examines the
 * triangles. collect marks triangles with m_stamp, so two collect calls must not run on one tree
 * at the same time.
 */
#include "Physics/FaceTree.h"

#include "Core/Math/Bounds.h"
#include "Core/ByteStream.h"
#include "Physics/GeometricQueries.h"

#include <cmath>

namespace physics {

namespace {

// A squared length: segments up to about 1.2e-7 long count as having no direction.
constexpr float kShortSq = 1.4210855e-14f;
constexpr float kFar = 3.4028235e38f;
// Deeper trees are refused: no builder makes them, and the traversal
// recurses once per level.
constexpr int kMaxDepth = 1024;

} // namespace

struct FaceTree::Query {
    bool collect = false;
    Vec3 origin;
    Vec3 segment;
    float radius = 0.0f;
    // Slack in the segment's parameter, which runs from 0 to 1, not in world units.
    float eps = 0.0f;
    bool twoSided = false;
    bool backFace = false;
    bool stopAtFirst = false;
    bool done = false;
    // Nearest mode.
    const CollisionTriangle* best = nullptr;
    // Starts at the largest float so that the first hit wins the comparison.
    float bestDistance = kFar;
    float bestDepth = 0.0f;
    Vec3 bestHit;
    // Collect mode.
    std::vector<const CollisionTriangle*>* out = nullptr;
    // The leaf's parent plane, for the half-space check.
    int axis = 0;
    float split = 0.0f;
};

void FaceTree::corners(const CollisionTriangle& triangle, Vec3 (&out)[3]) const
{
    const std::vector<Vec3>& v = *m_vertices;
    out[0] = v[triangle.v[0]];
    out[1] = v[triangle.v[1]];
    out[2] = v[triangle.v[2]];
}

// Normals are computed once here, so they go stale if the vertices change later. The faces' vertex
// indices must be in range before this runs. Faces beyond the end of faceFlags get flags 0.
void FaceTree::deriveTriangles(const std::vector<CollisionFace>& faces, const std::vector<std::uint8_t>& faceFlags)
{
    const std::vector<Vec3>& v = *m_vertices;
    m_triangles.assign(faces.size(), CollisionTriangle());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        CollisionTriangle& t = m_triangles[i];
        const CollisionFace& f = faces[i];
        t.material = f.material;
        for (int c = 0; c < 3; ++c)
            t.v[c] = f.v[c];
        t.flags = i < faceFlags.size() ? faceFlags[i] : 0;
        const Vec3& a = v[f.v[0]];
        const Vec3& b = v[f.v[1]];
        const Vec3& c = v[f.v[2]];
        // The order of the edges sets the facing: corners (0,0,0), (1,0,0), (0,1,0) give the
        // normal (0,0,-1). Swapping the operands would turn every front face into a back face.
        t.normal = Vec3::cross(c - b, b - a);
        t.normal.normalize();
    }
}

// The nodes and indices are replaced while reading and checked afterwards, so after a false return
// the tree must not be queried.
bool FaceTree::read(core::ByteReader& in, const std::vector<Vec3>& vertices, const std::vector<CollisionFace>& faces,
                    const std::vector<std::uint8_t>& faceFlags, std::string& error)
{
    std::uint32_t nodeCount = 0;
    if (!in.vec3(m_min) || !in.vec3(m_max)) {
        error = "face tree bounds";
        return false;
    }
    if (!core::ByteReader::finite(m_min) || !core::ByteReader::finite(m_max)) {
        error = "face tree bounds that are not a finite number";
        return false;
    }
    // 16 is the stored size of a node: one float and three 32-bit words. The face indices below
    // take 2 bytes each.
    if (!in.count(nodeCount, 16)) {
        error = "face tree node count";
        return false;
    }
    m_nodes.resize(nodeCount);
    for (FaceTreeNode& node : m_nodes) {
        in.f32(node.split);
        in.u32(node.info);
        in.u32(node.child[0]);
        in.u32(node.child[1]);
        if (!core::ByteReader::finite(node.split)) {
            error = "face tree plane that is not a finite number";
            return false;
        }
    }
    std::uint32_t indexCount = 0;
    if (!in.count(indexCount, 2)) {
        error = "face tree face index count";
        return false;
    }
    m_faceIndices.resize(indexCount);
    for (std::uint16_t& index : m_faceIndices) {
        in.u16(index);
        if (index >= faces.size()) {
            error = "face tree face index";
            return false;
        }
    }
    // Every inner child comes after its parent and is referenced once, so
    // the nodes form a tree whose depth is known before any query runs.
    std::vector<int> depth(nodeCount, 0);
    for (std::uint32_t i = 0; i < nodeCount; ++i) {
        const FaceTreeNode& node = m_nodes[i];
        if (node.axis() > 2) {
            error = "face tree node axis";
            return false;
        }
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t child = node.child[side];
            if (node.isLeaf(side)) {
                // Added in 64 bits because a 32-bit sum could wrap: 4294967295 + 2 would become 1
                // and pass the check.
                if (static_cast<std::uint64_t>(child) + node.leafCount(side) > indexCount) {
                    error = "face tree leaf";
                    return false;
                }
                continue;
            }
            // A nonzero depth means the node already has a parent. Node 0 cannot be a child, as a
            // child's index must exceed its parent's, and the same rule makes one forward pass
            // enough to know each depth.
            if (child <= i || child >= nodeCount || depth[child] != 0) {
                error = "face tree node child";
                return false;
            }
            depth[child] = depth[i] + 1;
            if (depth[child] > kMaxDepth) {
                error = "face tree depth";
                return false;
            }
        }
    }
    // Only the address is kept and corners reads through it during queries, so the vector must
    // outlive the tree.
    m_vertices = &vertices;
    deriveTriangles(faces, faceFlags);
    return true;
}

// Writes the fields in the order in which read takes them; the two must change together.
void FaceTree::write(core::ByteWriter& out) const
{
    out.vec3(m_min);
    out.vec3(m_max);
    out.i32(static_cast<std::int32_t>(m_nodes.size()));
    for (const FaceTreeNode& node : m_nodes) {
        out.f32(node.split);
        out.u32(node.info);
        out.u32(node.child[0]);
        out.u32(node.child[1]);
    }
    out.i32(static_cast<std::int32_t>(m_faceIndices.size()));
    for (std::uint16_t index : m_faceIndices)
        out.u16(index);
}

// Runs none of the checks of read: the caller must supply nodes whose children follow their
// parents, leaves within the indices, and indices within the faces.
void FaceTree::assign(const Vec3& min, const Vec3& max, std::vector<FaceTreeNode> nodes,
                      std::vector<std::uint16_t> indices, const std::vector<Vec3>& vertices,
                      const std::vector<CollisionFace>& faces, const std::vector<std::uint8_t>& faceFlags)
{
    m_min = min;
    m_max = max;
    m_nodes = std::move(nodes);
    m_faceIndices = std::move(indices);
    m_vertices = &vertices;
    deriveTriangles(faces, faceFlags);
}

void FaceTree::leafTest(const FaceTreeNode& node, int side, Query& q) const
{
    const std::uint32_t first = node.child[side];
    const int count = node.leafCount(side);
    for (int i = 0; i < count; ++i) {
        CollisionTriangle& tri = m_triangles[m_faceIndices[first + i]];
        if (q.collect) {
            // A triangle may be listed in several leaves; the stamp lets each collect call examine
            // it once.
            if (tri.stamp == m_stamp)
                continue;
            tri.stamp = m_stamp;
            // A dot product of 0 or more means the segment runs along with the normal and meets
            // the back. For segment (0,-1,0) and normal (0,1,0) it is -1, so the triangle is kept
            // when backFace is false.
            if (q.twoSided || ((Vec3::dot(q.segment, tri.normal) >= 0.0f) == q.backFace))
                q.out->push_back(&tri);
            continue;
        }
        if (!q.twoSided && ((Vec3::dot(q.segment, tri.normal) >= 0.0f) != q.backFace))
            continue;
        const Vec3 n = q.backFace ? -tri.normal : tri.normal;
        Vec3 c[3];
        corners(tri, c);
        Vec3 hit;
        float depth, distance;
        if (!segmentTriangle(c[0], c[1], c[2], n, q.origin, q.origin + q.segment, hit, depth, distance,
                             q.twoSided))
            continue;
        // Of two equal distances the first found stays, and a distance that is not a number is
        // refused.
        if (!(distance < q.bestDistance))
            continue;
        const float coordinate = math::axisComponent(hit, node.axis());
        // A hit counts only on this leaf's side of the plane, with 0.0001 tolerance. With split 5,
        // side 0 refuses a hit at 5.3, because the triangle reaches across the plane but the hit
        // belongs to the other side.
        if (side == 1 ? !(coordinate > node.split - 0.0001f) : !(coordinate < node.split + 0.0001f))
            continue;
        q.best = &tri;
        q.bestDistance = distance;
        q.bestDepth = depth;
        q.bestHit = hit;
        // Ends the whole traversal at the first accepted hit, which need not be the nearest one.
        if (q.stopAtFirst) {
            q.done = true;
            return;
        }
    }
}

// Recurses into the side where the segment starts and loops on into the other. Only tmin is raised
// on the way; tmax stays as given, and leafTest picks the nearest hit by distance.
void FaceTree::traverseSegment(std::uint32_t index, float tmin, float tmax, Query& q) const
{
    for (;;) {
        const FaceTreeNode& node = m_nodes[index];
        const int k = node.axis();
        const float p = node.split;
        const float a = std::fmax(tmin - q.eps, 0.0f);
        const float b = std::fmin(tmax + q.eps, 1.0f);
        if (!(a < b))
            return;
        const Vec3 P = q.origin + q.segment * a;
        const Vec3 Q = q.segment * (b - a);
        const float pk = math::axisComponent(P, k);
        const float dk = math::axisComponent(q.segment, k);
        const int s = pk >= p ? 1 : 0;
        if (node.isLeaf(s))
            leafTest(node, s, q);
        else
            traverseSegment(node.child[s], tmin, tmax, q);
        if (q.done)
            return;
        if (s == 1) {
            // Where the sphere first touches the plane. With p 5, radius 0.5, origin 10 and dk -8,
            // L is 5.5 and tmin becomes (5.5 - 10) / -8 = 0.5625. A segment that moves away or
            // stops short returns first, which also rules out division by zero. A start already
            // within the radius keeps its tmin.
            const float L = p + q.radius;
            if (pk >= L) {
                if (dk >= 0.0f || L - pk <= math::axisComponent(Q, k))
                    return;
                tmin = math::clamp01((L - math::axisComponent(q.origin, k)) / dk);
            }
        } else {
            const float L = p - q.radius;
            if (pk < L) {
                if (dk <= 0.0f || L - pk > math::axisComponent(Q, k))
                    return;
                tmin = math::clamp01((L - math::axisComponent(q.origin, k)) / dk);
            }
        }
        const int far = 1 - s;
        if (node.isLeaf(far)) {
            leafTest(node, far, q);
            return;
        }
        index = node.child[far];
    }
}

// The counterpart for a sphere at rest. The far side is visited when the plane is within r: with p
// 5 and r 1, a point at 6 still reaches it and one at 3.9 does not. No check of done is needed,
// since collect mode does not set it.
void FaceTree::traversePoint(std::uint32_t index, const Vec3& point, float r, Query& q) const
{
    for (;;) {
        const FaceTreeNode& node = m_nodes[index];
        const float pk = math::axisComponent(point, node.axis());
        const float p = node.split;
        const int s = pk >= p ? 1 : 0;
        if (node.isLeaf(s))
            leafTest(node, s, q);
        else
            traversePoint(node.child[s], point, r, q);
        const bool reach = s == 1 ? pk <= p + r : pk >= p - r;
        if (!reach)
            return;
        const int far = 1 - s;
        if (node.isLeaf(far)) {
            leafTest(node, far, q);
            return;
        }
        index = node.child[far];
    }
}

// Returns null when nothing is hit and then leaves hit, distance and depth untouched. The result
// points into the tree's own triangles, so it is valid only until the tree is filled again.
const CollisionTriangle* FaceTree::raycast(const Vec3& origin, const Vec3& segment, bool twoSided, bool backFace,
                                           bool stopAtFirst, Vec3& hit, float& distance, float& depth) const
{
    const float lengthSq = segment.lengthSquared();
    if (m_nodes.empty() || !(lengthSq > kShortSq))
        return nullptr;
    Query q;
    q.origin = origin;
    q.segment = segment;
    // Converts a slack of 0.0001 world units into the segment's parameter: a segment of length 2
    // gets 0.00005.
    q.eps = 0.0001f / std::sqrt(lengthSq);
    q.twoSided = twoSided;
    q.backFace = backFace;
    q.stopAtFirst = stopAtFirst;
    float enter, exit;
    if (!math::intersectSegmentWithBox(origin, segment, 0.0f, m_min, m_max, enter, exit))
        return nullptr;
    traverseSegment(0, math::clamp01(enter), math::clamp01(exit), q);
    if (!q.best)
        return nullptr;
    hit = q.bestHit;
    distance = q.bestDistance;
    depth = q.bestDepth;
    return q.best;
}

// Appends to out without clearing it, and the result tells whether out holds anything, including
// what was there before the call.
bool FaceTree::collect(const Vec3& start, const Vec3& end, float radius, bool backFace,
                       std::vector<const CollisionTriangle*>& out)
{
    // Counts in unsigned arithmetic because overflowing a signed integer is undefined.
    m_stamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_stamp) + 1u);
    if (m_stamp == 0) { // wrapped: no triangle may carry the new stamp already
        for (CollisionTriangle& t : m_triangles)
            t.stamp = 0;
        m_stamp = 1;
    }
    if (m_nodes.empty())
        return !out.empty();
    Query q;
    q.collect = true;
    q.out = &out;
    q.radius = radius;
    q.backFace = backFace;
    const Vec3 segment = end - start;
    const float lengthSq = segment.lengthSquared();
    if (lengthSq > kShortSq) {
        q.origin = start;
        q.segment = segment;
        q.eps = 0.0001f / std::sqrt(lengthSq);
        float enter, exit;
        if (math::intersectSegmentWithBox(start, segment, radius, m_min, m_max, enter, exit))
            traverseSegment(0, math::clamp01(enter), math::clamp01(exit), q);
    } else {
        // Without a direction the dot product with each normal is 0, so the facing test would mean
        // nothing and is switched off.
        q.twoSided = true;
        q.eps = 0.001f;
        if (math::sphereIntersectsBox(start, m_min, radius, m_max))
            traversePoint(0, start, radius, q);
    }
    return !out.empty();
}

} // namespace physics
