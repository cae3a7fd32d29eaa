/*
 * Sorts world objects by horizontal position into a tree of overlapping circles, so that sphere,
 * box, frustum and line queries can pass over branches they do not touch. init() must build the
 * tree before insert() accepts anything. An entry may be linked in several nodes, and its stamp,
 * compared with m_queryStamp, keeps a query from reporting it twice. Each query stores its
 * arguments in members that the recursive walk reads, so a filter must not start another query on
 * the same culler. Removed entries and emptied member arrays are kept for reuse.
 */
#include "Scene/Object/QuadTreeCuller.h"

#include "Core/Math/Bounds.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldAssert.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace world {

// One membership of an entry in a node: what a query tests of the entry.
struct QuadTreeCuller::Member {
    IObject* object;
    Entry* entry;
    float radius;
    int index; // the entry's stamp index
};

struct QuadTreeCuller::Node {
    // Memberships in this node and in all nodes below it, not objects; walks skip a child whose
    // count is 0.
    int count = 0;
    Node* parent = nullptr;
    Node* children[4] = {};
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float radius = 0.0f;
    // Oldest first: walks read from the back. The arrays come from the
    // culler's spare blocks and go back there when the node empties.
    Member* members = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0; // 0 or a power of two
};

// A spare block of member room, linked through its first bytes.
struct QuadTreeCuller::SpareBlock {
    SpareBlock* next;
};

// The handle for an object's place in the tree. Its calls go back to the culler, which recycles or
// deletes it on removal, so it must not be used after remove() or after update() has returned
// null.
struct QuadTreeCuller::Entry final : ICullerObject {
    QuadTreeCuller* culler = nullptr;
    math::Vec3 position;
    IObject* object = nullptr;
    float radius = 0.0f;
    int index = 0;             // of its stamp in the culler's stamp table
    std::vector<Node*> nodes; // the nodes that hold it

    ICuller* getCuller() override { return culler; }
    ICullerObject* self() override { return this; }
    void remove() override { culler->remove(this); }
    ICullerObject* update(const math::Vec3& p, float r) override { return culler->update(this, p, r); }
};

namespace {

math::Vec3 currentPosition(IObject* object)
{
    return object->getAbsoluteTransformation().getTranslation();
}

bool isFinite(const math::Vec3& v)
{
    // A NaN coordinate makes distance comparisons false, so insertWalk would reject no node and
    // link the entry all over the tree; hence this check before placing.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float horizontalDistanceSquared(float ax, float az, float bx, float bz)
{
    const float dx = ax - bx;
    const float dz = az - bz;
    return dx * dx + dz * dz;
}

// Sum of the squared excesses of (x, z) over the box in x and z.
float boxMeasure(const math::Vec3& min, const math::Vec3& max, float x, float z)
{
    // Height plays no part. For a box from 0 to 10 in x and z, the point (13, 14) gives 3*3 + 4*4
    // = 25 and a point inside gives 0, so the result compares directly with a squared radius.
    float m = 0.0f;
    if (x < min.x)
        m += (min.x - x) * (min.x - x);
    else if (x > max.x)
        m += (x - max.x) * (x - max.x);
    if (z < min.z)
        m += (min.z - z) * (min.z - z);
    else if (z > max.z)
        m += (z - max.z) * (z - max.z);
    return m;
}

// Levels below the root at the most. A level 8192 units wide needs 8 at the
// minimum node radius 32; the bound keeps a grid asked for by a script line
// with a huge or non-finite size from building millions of nodes.
constexpr int kMaxNodeDepth = 8;

void buildNodes(std::deque<QuadTreeCuller::Node>& nodes, QuadTreeCuller::Node* node, float x, float z, float r,
                float h, float minNodeRadius, int depth)
{
    node->x = x;
    node->y = 0.0f;
    node->z = z;
    node->radius = r;
    // Depth 8 limits the tree to 1 + 4 + ... + 65536 = 87381 nodes. With r 100 and a minimum of
    // 32, the splits give 50 and then 25, where they stop.
    if (r <= minNodeRadius || depth >= kMaxNodeDepth)
        return;
    const float offsets[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i) {
        // Nodes point at each other, which works because a deque does not move its elements when
        // it grows at the end.
        QuadTreeCuller::Node& child = nodes.emplace_back();
        child.parent = node;
        node->children[i] = &child;
        buildNodes(nodes, &child, x + offsets[i][0], z + offsets[i][1], r * 0.5f, h * 0.5f, minNodeRadius, depth + 1);
    }
}

} // namespace

QuadTreeCuller::QuadTreeCuller() = default;

QuadTreeCuller::~QuadTreeCuller()
{
    clear();
}

void* QuadTreeCuller::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdCuller)
        return static_cast<ICuller*>(this);
    return nullptr;
}

int QuadTreeCuller::getCullerClassId()
{
    return kClassIdQuadTreeCuller;
}

int QuadTreeCuller::getNumberOfObjects()
{
    return m_entryCount;
}

void QuadTreeCuller::init(const math::Vec3& centre, float, float minNodeRadius, float radius)
{
    WORLD_ASSERT(!m_rootNode, "!m_rootNode") << "can't initialize quadTreeCuller twice";
    // The entries in the tree keep their nodes: a second tree is not built.
    if (m_rootNode)
        return;
    const float r = radius + 2.0f;
    Node& root = m_nodes.emplace_back();
    m_rootNode = &root;
    m_initialised = true;
    // Child centres lie r / sqrt(8) away on each axis. A radius of 98 gives r 100 and an offset of
    // 35.36; the four children of radius 50 set there cover the square inscribed in the parent's
    // circle, but not the whole circle.
    buildNodes(m_nodes, m_rootNode, centre.x, centre.z, r, std::sqrt(r * r * 0.5f) * 0.5f, minNodeRadius, 0);
    // Widened only after the children were derived from it, so that objects well outside the
    // covered area still reach the root: with r 100, they are taken up to 10000 units away plus
    // their own radius.
    m_rootNode->radius *= 100.0f;
}

QuadTreeCuller::Member* QuadTreeCuller::takeBlock(std::uint32_t capacityClass)
{
    // The class is the capacity's power of two: class 3 is room for 8 members. Blocks are only
    // reused within their class, so a spare one fits without a size check.
    if (SpareBlock* block = m_spareBlocks[capacityClass]) {
        m_spareBlocks[capacityClass] = block->next;
        return reinterpret_cast<Member*>(block);
    }
    return static_cast<Member*>(::operator new(sizeof(Member) << capacityClass));
}

void QuadTreeCuller::giveBlock(Member* members, std::uint32_t capacity)
{
    const std::uint32_t capacityClass = static_cast<std::uint32_t>(std::countr_zero(capacity));
    auto* block = reinterpret_cast<SpareBlock*>(members);
    block->next = m_spareBlocks[capacityClass];
    m_spareBlocks[capacityClass] = block;
}

void QuadTreeCuller::link(Node* node, Entry* entry)
{
    if (node->size == node->capacity) {
        const std::uint32_t capacity = node->capacity ? node->capacity * 2 : 2;
        Member* grown = takeBlock(static_cast<std::uint32_t>(std::countr_zero(capacity)));
        if (node->members) {
            std::memcpy(static_cast<void*>(grown), node->members, sizeof(Member) * node->size);
            giveBlock(node->members, node->capacity);
        }
        node->members = grown;
        node->capacity = capacity;
    }
    node->members[node->size++] = Member{entry->object, entry, entry->radius, entry->index};
    entry->nodes.push_back(node);
    node->count += 1;
}

bool QuadTreeCuller::stampFirstMeeting(const Member& member)
{
    // True only at the first meeting under the current stamp. The sphere and box walks ask this
    // before the filter, so a filter sees an entry at most once per query even when several nodes
    // hold it.
    int& stamp = m_stamps[static_cast<std::size_t>(member.index)];
    if (stamp == m_queryStamp)
        return false;
    stamp = m_queryStamp;
    return true;
}

int QuadTreeCuller::insertWalk(Node* node, Entry* entry)
{
    const float reach = entry->radius + node->radius;
    if (reach * reach < horizontalDistanceSquared(node->x, node->z, entry->position.x, entry->position.z))
        return 0;
    // On each path an entry stops at the first node that is a leaf or no larger than itself. With
    // radius 60 at the centre of a tree whose children have radius 50, it is linked in all four:
    // each lies 50 away and the reach is 110.
    if (!node->children[0] || node->radius <= entry->radius) {
        link(node, entry);
        return 1;
    }
    int sum = 0;
    for (Node* child : node->children)
        sum += insertWalk(child, entry);
    // The children leave gaps near the rim. In a tree with r 100 around the origin, an entry of
    // radius 1 at (80, 0) is about 57 from the nearest child centre but the reach is 51, so the
    // root holds it. link() has already counted it, so no sum is added.
    if (sum == 0 && node == m_rootNode) {
        link(node, entry);
        return 1;
    }
    node->count += sum;
    return sum;
}

ICullerObject* QuadTreeCuller::insert(const math::Vec3& position, float radius, IObject* object)
{
    if (!isFinite(position)) {
        QV_WARNING << "culler: refused an object at a position that is not finite";
        return nullptr;
    }
    // (An object standing at height 0 is as real as any other: a flat
    // level's ground is there.)
    if (!m_rootNode)
        return nullptr;
    Entry* entry = m_spareEntries.empty() ? makeEntry() : takeSpareEntry();
    entry->culler = this;
    return placeEntry(entry, position, radius, object);
}

QuadTreeCuller::Entry* QuadTreeCuller::makeEntry()
{
    auto* entry = new Entry();
    if (m_freeIndices.empty()) {
        entry->index = static_cast<int>(m_stamps.size());
        m_stamps.push_back(0);
    } else {
        entry->index = m_freeIndices.back();
        m_freeIndices.pop_back();
    }
    return entry;
}

void QuadTreeCuller::freeEntry(Entry* entry)
{
    m_freeIndices.push_back(entry->index);
    delete entry;
}

QuadTreeCuller::Entry* QuadTreeCuller::takeSpareEntry()
{
    Entry* entry = m_spareEntries.back();
    m_spareEntries.pop_back();
    return entry;
}

QuadTreeCuller::Entry* QuadTreeCuller::placeEntry(Entry* entry, const math::Vec3& position, float radius,
                                                  IObject* object)
{
    entry->position = position;
    entry->object = object;
    // Zero, negative and NaN radii fail the comparison and become 1.
    entry->radius = radius > 0.0f ? radius : 1.0f;
    // Clears the meeting noted for the entry's earlier place, so that a same-stamp query can still
    // report it where it is now.
    m_stamps[static_cast<std::size_t>(entry->index)] = 0;
    ++m_entryCount;
    if (insertWalk(m_rootNode, entry) == 0) {
        --m_entryCount;
        keepEntry(entry);
        return nullptr;
    }
    return entry;
}

void QuadTreeCuller::keepEntry(Entry* entry)
{
    entry->object = nullptr;
    if (m_spareEntries.size() >= kSpareLimit) {
        freeEntry(entry);
        return;
    }
    m_spareEntries.push_back(entry);
}

void QuadTreeCuller::unlinkEntry(Entry* entry)
{
    for (Node* node : entry->nodes) {
        // The rest keep their order: the newest stays last.
        Member* members = node->members;
        // An entry is linked once per node, so the search ends at the first match; memmove closes
        // the gap because source and target overlap.
        for (std::uint32_t i = node->size; i-- > 0;) {
            if (members[i].entry == entry) {
                std::memmove(static_cast<void*>(members + i), members + i + 1, sizeof(Member) * (node->size - i - 1));
                --node->size;
                break;
            }
        }
        if (node->size == 0 && node->members) {
            giveBlock(node->members, node->capacity);
            node->members = nullptr;
            node->capacity = 0;
        }
        // Undoes what link() and insertWalk added: one per membership, on the node itself and on
        // every ancestor.
        for (Node* n = node; n; n = n->parent)
            n->count -= 1;
    }
    entry->nodes.clear();
}

void QuadTreeCuller::remove(ICullerObject* cullerObject)
{
    if (!cullerObject)
        return;
    auto* entry = static_cast<Entry*>(cullerObject->self());
    unlinkEntry(entry);
    --m_entryCount;
    keepEntry(entry);
}

ICullerObject* QuadTreeCuller::update(ICullerObject* cullerObject, const math::Vec3& position, float radius)
{
    if (!cullerObject)
        return nullptr;
    auto* entry = static_cast<Entry*>(cullerObject->self());
    IObject* object = entry->object;
    const math::Vec3 now = currentPosition(object);
    const math::Vec3 d = math::Vec3::vectorTo(entry->position, now);
    // Measured from the last placement, so small moves add up until they count. A move of 0.3
    // gives 0.09 and leaves the entry as it is; 0.32 gives 0.1024 and goes on to link it anew.
    if (d.lengthSquared() < 0.1f)
        return entry;
    if (!(radius > 0.0f))
        radius = std::min(object->getBoundingRadius(), 1.0f);
    // The entry is placed again where the object is now (a position that
    // is not finite or off the tree takes it out).
    unlinkEntry(entry);
    --m_entryCount;
    if (!isFinite(position) || !m_rootNode) {
        if (!isFinite(position))
            QV_WARNING << "culler: refused an object at a position that is not finite";
        keepEntry(entry);
        return nullptr;
    }
    return placeEntry(entry, position, radius, object);
}

void QuadTreeCuller::optimize() {}

void QuadTreeCuller::clear()
{
    // The entries belong to their objects; only the memberships go.
    for (Node& node : m_nodes) {
        // Entries held by objects outlive the tree with an empty node list, so a later remove()
        // finds nothing to unlink and still lowers the entry count.
        for (std::uint32_t i = 0; i < node.size; ++i)
            node.members[i].entry->nodes.clear();
        if (node.members)
            giveBlock(node.members, node.capacity);
    }
    m_nodes.clear();
    for (SpareBlock*& head : m_spareBlocks) {
        while (SpareBlock* block = head) {
            head = block->next;
            ::operator delete(block);
        }
    }
    m_rootNode = nullptr;
    for (Entry* entry : m_spareEntries)
        freeEntry(entry);
    m_spareEntries.clear();
}

void QuadTreeCuller::collectAll(CullerObjectList&) {}

void QuadTreeCuller::nextQueryStamp()
{
    // Starts a new group: the querySphereSameStamp calls that follow share one stamp, so an object
    // met by several of the spheres is listed at most once.
    ++m_queryStamp;
}

// --- sphere ---------------------------------------------------------------------

void QuadTreeCuller::sphereWalk(Node* node)
{
    const float reach = m_queryRadius + node->radius;
    if (reach * reach < horizontalDistanceSquared(node->x, node->z, m_queryPosition.x, m_queryPosition.z))
        return;
    const Member* members = node->members;
    for (std::uint32_t i = node->size; i-- > 0;) {
        const Member& m = members[i];
        if (!stampFirstMeeting(m))
            continue;
        if (m_filter && !m_filter->test(m.object))
            continue;
        const float r = m.radius + m_queryRadius;
        // Nodes are tested in the plane, but the object itself in space and at its present
        // position. The comparison is strict: spheres that only touch do not match.
        if (r * r > math::Vec3::vectorTo(m_queryPosition, currentPosition(m.object)).lengthSquared())
            m_list->push_back(m.object);
    }
    if (node->children[0])
        for (Node* child : node->children)
            if (child->count > 0)
                sphereWalk(child);
}

void QuadTreeCuller::querySphere(const math::Vec3& centre, float radius, CullerObjectList& list, ObjectFilter* filter)
{
    ++m_queryStamp;
    querySphereSameStamp(centre, radius, list, filter);
}

void QuadTreeCuller::querySphereSameStamp(const math::Vec3& centre, float radius, CullerObjectList& list,
                                          ObjectFilter* filter)
{
    if (!m_rootNode)
        return;
    m_queryPosition = centre;
    m_queryRadius = radius;
    m_list = &list;
    m_filter = filter;
    sphereWalk(m_rootNode);
}

// --- box ------------------------------------------------------------------------

void QuadTreeCuller::boxWalk(Node* node)
{
    if (boxMeasure(m_boxMin, m_boxMax, node->x, node->z) > node->radius * node->radius)
        return;
    const Member* members = node->members;
    for (std::uint32_t i = node->size; i-- > 0;) {
        const Member& m = members[i];
        if (!stampFirstMeeting(m))
            continue;
        if (m_filter && !m_filter->test(m.object))
            continue;
        const math::Vec3 p = currentPosition(m.object);
        // The object's physics radius is used here instead of the member's, and touching counts: a
        // measure of 25 matches a radius of 5.
        const float r = m.object->getPhysicBoundingRadius();
        if (boxMeasure(m_boxMin, m_boxMax, p.x, p.z) <= r * r)
            m_list->push_back(m.object);
    }
    if (node->children[0])
        for (Node* child : node->children)
            if (child->count > 0)
                boxWalk(child);
}

void QuadTreeCuller::queryBox(const math::Vec3& min, const math::Vec3& max, CullerObjectList& list,
                              ObjectFilter* filter)
{
    if (!m_rootNode)
        return;
    ++m_queryStamp;
    // boxMeasure reads only x and z of these corners, so the box reaches through all heights.
    m_boxMin = min;
    m_boxMax = max;
    m_list = &list;
    m_filter = filter;
    boxWalk(m_rootNode);
}

// --- frustum --------------------------------------------------------------------

namespace {

// The edges of the frustum's faces, as corner pairs.
constexpr int kFaceEdges[6][4][2] = {
    {{1, 0}, {0, 4}, {4, 5}, {5, 1}}, {{2, 3}, {3, 7}, {7, 6}, {6, 2}}, {{0, 2}, {2, 6}, {6, 4}, {4, 0}},
    {{3, 1}, {1, 5}, {5, 7}, {7, 3}}, {{1, 3}, {3, 2}, {2, 0}, {0, 1}}, {{4, 6}, {6, 7}, {7, 5}, {5, 4}},
};

} // namespace

bool QuadTreeCuller::frustumAccepts(IObject* object) const
{
    // A filter replaces the visibility test rather than adding to it, so a filter that wants only
    // visible objects must check the flag itself.
    if (m_filter)
        return m_filter->test(object);
    return (object->getFlags() & OFIsVisible) != 0;
}

void QuadTreeCuller::reportToFrustumList(const Member& m, CullerObjectList& list)
{
    m_stamps[static_cast<std::size_t>(m.index)] = m_queryStamp;
    if (frustumAccepts(m.object))
        list.push_back(m.object);
}

void QuadTreeCuller::frustumReportSubtree(Node* node, const Node* top)
{
    const Member* members = node->members;
    for (std::uint32_t i = node->size; i-- > 0;) {
        const Member& m = members[i];
        if (m_stamps[static_cast<std::size_t>(m.index)] == m_queryStamp)
            continue;
        // An entry held by this node alone counts as inside with it. One that spans several nodes
        // must overlap the circle of top, which is known to be inside: with radii 5 and 50 a
        // distance of 54 passes, while 56 sends it to the list to test.
        bool inside = m.entry->nodes.size() == 1;
        if (!inside) {
            const math::Vec3 p = currentPosition(m.object);
            const float r = m.radius + top->radius;
            inside = r * r > horizontalDistanceSquared(top->x, top->z, p.x, p.z);
        }
        reportToFrustumList(m, inside ? *m_list : *m_toTest);
    }
    if (node->children[0])
        for (Node* child : node->children)
            if (child->count > 0)
                frustumReportSubtree(child, top);
}

void QuadTreeCuller::frustumWalk(Node* node)
{
    bool entirelyInside = true;
    for (int i = 0; i < m_planeCount; ++i) {
        const math::Vec4& p = m_planes[i];
        const float d = p.x * node->x + p.y * node->y + p.z * node->z + p.w;
        // The positive side of a plane is outside. A node whose centre is more than its radius out
        // is dropped with its whole branch; one that is not at least its radius within each plane
        // is not entirely inside.
        if (d > node->radius)
            return;
        if (d > -node->radius)
            entirelyInside = false;
    }
    if (entirelyInside) {
        frustumReportSubtree(node, node);
        return;
    }
    const Member* members = node->members;
    for (std::uint32_t i = node->size; i-- > 0;)
        if (m_stamps[static_cast<std::size_t>(members[i].index)] != m_queryStamp)
            reportToFrustumList(members[i], *m_toTest);
    if (node->children[0])
        for (Node* child : node->children)
            if (child->count > 0)
                frustumWalk(child);
}

void QuadTreeCuller::queryFrustum(const math::Frustum& frustum, CullerObjectList& inside, CullerObjectList& toTest,
                                  ObjectFilter* filter)
{
    if (!m_rootNode)
        return;
    ++m_queryStamp;
    // The outline of the frustum seen along y: the edges of its upward faces
    // that no other upward face shares.
    int edges[24][2];
    int edgeCount = 0;
    for (int face = 0; face < 6; ++face) {
        if (frustum.getPlane(face).y <= 0.0f)
            continue;
        for (const auto& edge : kFaceEdges[face]) {
            // An edge met a second time, in either direction, is shared by two upward faces and
            // lies within the outline, so it is taken out. Two adjoining faces bring 8 edges, lose
            // the shared one from both and leave 6.
            int found = -1;
            for (int i = 0; i < edgeCount && found < 0; ++i)
                if ((edges[i][0] == edge[0] && edges[i][1] == edge[1]) ||
                    (edges[i][0] == edge[1] && edges[i][1] == edge[0]))
                    found = i;
            if (found >= 0) {
                for (int i = found; i + 1 < edgeCount; ++i) {
                    edges[i][0] = edges[i + 1][0];
                    edges[i][1] = edges[i + 1][1];
                }
                --edgeCount;
            } else {
                edges[edgeCount][0] = edge[0];
                edges[edgeCount][1] = edge[1];
                ++edgeCount;
            }
        }
    }
    if (edgeCount > 10)
        edgeCount = 10;
    m_planeCount = 0;
    for (int i = edgeCount - 1; i >= 0 && m_planeCount < 6; --i) {
        const math::Vec3& a = frustum.getCorner(edges[i][0]);
        math::Vec3 u = math::Vec3::vectorTo(a, frustum.getCorner(edges[i][1]));
        u.normalize();
        // Normal of a vertical plane through the edge. u got its unit length before y is dropped,
        // so a steep edge yields a short normal that understates distances; the walk then rejects
        // less and sends more to the list to test.
        const math::Vec3 n(u.z, 0.0f, -u.x);
        m_planes[m_planeCount++] = math::Vec4(n.x, n.y, n.z, -math::Vec3::dot(n, a));
    }
    m_list = &inside;
    m_toTest = &toTest;
    m_filter = filter;
    frustumWalk(m_rootNode);
}

// --- line -----------------------------------------------------------------------

void QuadTreeCuller::lineWalk(Node* node)
{
    const float reach = m_horizontalHalfLength + node->radius;
    const float r2 = node->radius * node->radius;
    if (reach * reach < horizontalDistanceSquared(m_horizontalMidX, m_horizontalMidZ, node->x, node->z))
        return;
    const float cx = node->x - m_lineStart.x;
    const float cz = node->z - m_lineStart.z;
    const float t = cx * m_horizontalX + cz * m_horizontalZ;
    // t is how far the node's centre lies along the line in the plane, across how far it lies
    // beside it. A vertical line has no horizontal direction, so both are 0 and only the midpoint
    // test above can reject the node.
    const float across = cx * m_horizontalZ - cz * m_horizontalX;
    if (across * across > r2)
        return;
    if (t < 0.0f && cx * cx + cz * cz > r2)
        return;
    if (t > 2.0f * m_horizontalHalfLength &&
        horizontalDistanceSquared(node->x, node->z, m_lineEnd.x, m_lineEnd.z) > r2)
        return;
    const Member* members = node->members;
    for (std::uint32_t i = node->size; i-- > 0;) {
        const Member& m = members[i];
        if (!stampFirstMeeting(m))
            continue;
        const math::Vec3 c = currentPosition(m.object);
        const math::Vec3 sc = math::Vec3::vectorTo(m_lineStart, c);
        const float er2 = m.radius * m.radius;
        const float along = math::Vec3::dot(m_lineDirection, sc);
        if (sc.lengthSquared() < er2 || math::Vec3::vectorTo(m_lineEnd, c).lengthSquared() < er2) {
            // along is negative when the start lies in the sphere and the centre behind it: a
            // centre 1 unit back with radius 2 gives -1. Pairs stay in walk order, unsorted.
            m_pairs->push_back({along, m.object});
        } else if (along >= 0.0f) {
            const math::Vec3 closest(m_lineStart.x + m_lineDirection.x * along - c.x,
                                     m_lineStart.y + m_lineDirection.y * along - c.y,
                                     m_lineStart.z + m_lineDirection.z * along - c.z);
            if (closest.lengthSquared() < er2)
                m_pairs->push_back({along, m.object});
        }
    }
    if (node->children[0])
        for (Node* child : node->children)
            if (child->count > 0)
                lineWalk(child);
}

void QuadTreeCuller::queryLine(const math::Vec3& start, const math::Vec3& delta, CullerLinePairList& pairs)
{
    if (!m_rootNode || !isFinite(start) || !isFinite(delta))
        return;
    const float length = delta.length();
    // Written so that NaN fails too; it also keeps the division by length below away from values
    // near 0.
    if (!(length >= 0.001f))
        return;
    m_lineStart = start;
    m_lineEnd = math::Vec3(start.x + delta.x, start.y + delta.y, start.z + delta.z);
    m_lineDirection = delta / length;
    m_lineHalfLength = length * 0.5f;
    const float horizontal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    m_horizontalX = horizontal > 0.0f ? delta.x / horizontal : 0.0f;
    m_horizontalZ = horizontal > 0.0f ? delta.z / horizontal : 0.0f;
    m_horizontalHalfLength = std::max(horizontal, 0.1f) * 0.5f;
    m_horizontalMidX = start.x + m_horizontalHalfLength * m_horizontalX;
    m_horizontalMidZ = start.z + m_horizontalHalfLength * m_horizontalZ;
    m_pairs = &pairs;
    ++m_queryStamp;
    lineWalk(m_rootNode);
}

} // namespace world
