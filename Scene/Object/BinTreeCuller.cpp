/*
 * Keeps objects in a binary tree of bounding spheres: a leaf holds one object, an inner node a
 * sphere around its two children, so a query drops a whole branch with one test. Inserting,
 * removing and moving go through linkBelow and unlink, which change the links and then climb,
 * recounting, turning and refitting. optimize reshapes the tree by leaf counts instead of heights.
 * Queries put their arguments into members and walk down from the root, so a filter must not start
 * another query on the same culler.
 */
#include "Scene/Object/BinTreeCuller.h"

#include "Core/DebugMessage.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFilters.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace world {

// One record for inner nodes and leaves; the leaves are the entries handed
// to objects.
struct BinTreeCuller::Node final : ICullerObject {
    BinTreeCuller* culler = nullptr;
    Node* left = nullptr;
    Node* right = nullptr;
    // In a spare record this links to the next spare instead.
    Node* parent = nullptr;
    math::Vec3 centre;
    float radius = 0.0f;
    IObject* object = nullptr; // leaves only
    // Kept up to date on every change (32 bits: a level may hold more than
    // 65,535 objects).
    std::uint32_t leafCount = 0;
    std::uint32_t height = 0;

    // One side is enough to test: an inner node gets both children together, and unlink removes
    // the inner node rather than leave it with one.
    bool isLeaf() const { return left == nullptr; }

    ICuller* getCuller() override { return culler; }
    ICullerObject* self() override { return this; }
    void remove() override { culler->remove(this); }
    ICullerObject* update(const math::Vec3& p, float r) override { return culler->update(this, p, r); }
};

namespace {

using Node = BinTreeCuller::Node;

bool isFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool sameVector(const math::Vec3& a, const math::Vec3& b)
{
    constexpr float kEpsilon = 1.1920929e-7f;
    return std::fabs(a.x - b.x) <= kEpsilon && std::fabs(a.y - b.y) <= kEpsilon && std::fabs(a.z - b.z) <= kEpsilon;
}

// Fits the node's sphere around its children's; true when it changed.
bool refit(Node* node)
{
    const Node* l = node->left;
    const Node* r = node->right;
    const math::Vec3 lr = math::Vec3::vectorTo(l->centre, r->centre);
    const float d2 = lr.lengthSquared();
    const float f = r->radius - l->radius;
    math::Vec3 centre;
    float radius;
    // The radii differ by more than the centres are apart, so the larger sphere already holds the
    // smaller and is taken as it is.
    if (f * f > d2) {
        centre = f >= 0.0f ? r->centre : l->centre;
        radius = f >= 0.0f ? r->radius : l->radius;
    } else if (d2 < 1.4210855e-14f) {
        // The centres all but coincide; this branch keeps the division by d below away from zero.
        centre = l->centre;
        radius = std::max(l->radius, r->radius);
    } else {
        // Worked in double; the float sphere then grows by the rounding of
        // its centre and a few units in the last place, so it still holds
        // both children when one lies very far (1e9) from the other.
        const double dx = double(r->centre.x) - l->centre.x;
        const double dy = double(r->centre.y) - l->centre.y;
        const double dz = double(r->centre.z) - l->centre.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Shifts the centre towards the larger sphere. Centres at x = 0 and x = 10 with radii 1
        // and 3 give k = 0.2, a centre at x = 6 and a radius of 7 before the padding, which spans
        // -1 to 13.
        const double k = (double(r->radius) - l->radius) / d;
        const double cx = (double(l->centre.x) + r->centre.x + dx * k) * 0.5;
        const double cy = (double(l->centre.y) + r->centre.y + dy * k) * 0.5;
        const double cz = (double(l->centre.z) + r->centre.z + dz * k) * 0.5;
        centre = math::Vec3(float(cx), float(cy), float(cz));
        const double ex = cx - centre.x, ey = cy - centre.y, ez = cz - centre.z;
        const double exact = (d + double(l->radius) + r->radius) * 0.5;
        radius = float(exact * (1.0 + 1e-6) + std::sqrt(ex * ex + ey * ey + ez * ez));
    }
    // The answer decides whether refitUpward goes on to the parent.
    const bool changed = radius != node->radius || !sameVector(centre, node->centre);
    node->centre = centre;
    node->radius = radius;
    return changed;
}

int highestBit(unsigned value)
{
    // The position of the top set bit: 4 to 7 give 2, 8 gives 3. rebalance compares sizes by it.
    return value == 0 ? -1 : std::bit_width(value) - 1;
}

unsigned leafCountOf(const Node* node)
{
    // A leaf's stored count stays 0, so counts must be read through this helper; heightOf does the
    // same for heights.
    return node->isLeaf() ? 1u : node->leafCount;
}

unsigned heightOf(const Node* node)
{
    return node->isLeaf() ? 1u : node->height;
}

bool insideSphere(const Node* node, const math::Vec3& p)
{
    return math::Vec3::vectorTo(node->centre, p).lengthSquared() <= node->radius * node->radius;
}

float boxMeasure(const math::Vec3& min, const math::Vec3& max, const math::Vec3& p)
{
    // The squared distance from p to the box in x and z only, 0 when p is over it. Height plays no
    // part, so the box acts as an endless column.
    float m = 0.0f;
    if (p.x < min.x)
        m += (min.x - p.x) * (min.x - p.x);
    else if (p.x > max.x)
        m += (p.x - max.x) * (p.x - max.x);
    if (p.z < min.z)
        m += (min.z - p.z) * (min.z - p.z);
    else if (p.z > max.z)
        m += (p.z - max.z) * (p.z - max.z);
    return m;
}

} // namespace

BinTreeCuller::BinTreeCuller() = default;

BinTreeCuller::~BinTreeCuller()
{
    clear();
}

void* BinTreeCuller::queryInterface(int interfaceId)
{
    // The pointer given out is that of the ICuller base for both ids, and no reference is added
    // here.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdCuller)
        return static_cast<ICuller*>(this);
    return nullptr;
}

int BinTreeCuller::getCullerClassId()
{
    // Both culler kinds answer the quad tree's class id.
    return kClassIdQuadTreeCuller;
}

int BinTreeCuller::getNumberOfObjects()
{
    return 0;
}

// Nothing to prepare: the tree takes its shape from the objects, not from given bounds.
void BinTreeCuller::init(const math::Vec3&, float, float, float) {}

// A leaf hangs in one place, so a walk meets it at most once and needs no stamp to skip repeats.
void BinTreeCuller::nextQueryStamp() {}

int BinTreeCuller::getHeight() const
{
    struct Walk {
        static int height(const Node* n) { return n ? (n->isLeaf() ? 1 : 1 + std::max(height(n->left), height(n->right))) : 0; }
    };
    // Counted afresh from the links, not from the stored heights: 0 for an empty tree, 1 for a
    // lone leaf.
    return Walk::height(m_root);
}

void BinTreeCuller::refitUpward(Node* node)
{
    // Stops at the first sphere that did not change, since the ones above were fitted around that
    // same sphere.
    while (node && refit(node))
        node = node->parent;
}

void BinTreeCuller::replaceChild(Node* parent, Node* from, Node* to)
{
    // Only the new child's links are set; from keeps its old parent until the caller changes it.
    to->parent = parent;
    if (!parent)
        m_root = to;
    else if (parent->left == from)
        parent->left = to;
    else
        parent->right = to;
}

namespace {

void recount(Node* node)
{
    node->leafCount = leafCountOf(node->left) + leafCountOf(node->right);
    node->height = std::max(heightOf(node->left), heightOf(node->right)) + 1;
}

} // namespace

Node* BinTreeCuller::turn(Node* a)
{
    const int lh = static_cast<int>(heightOf(a->left));
    const int rh = static_cast<int>(heightOf(a->right));
    // A difference of two or more means the taller child has a height of at least 3, so it has
    // children of its own to hand over.
    if (lh - rh <= 1 && rh - lh <= 1)
        return a;
    // c, the taller child, takes a's place; a keeps its shorter child and
    // takes c's shorter child; c keeps its taller child beside a.
    const bool rightTaller = rh > lh;
    Node* c = rightTaller ? a->right : a->left;
    Node* f = c->left;
    Node* g = c->right;
    // Left and right carry no order here, so either grandchild may move and one turn is enough.
    // With heights 1 and 3, where c holds 2 and 1, a takes the 1 and becomes 2, and c ends at 3
    // with two sides of 2.
    Node* keep = heightOf(f) > heightOf(g) ? f : g;
    Node* give = keep == f ? g : f;
    replaceChild(a->parent, a, c);
    if (rightTaller) {
        a->right = give;
        c->left = a;
        c->right = keep;
    } else {
        a->left = give;
        c->right = a;
        c->left = keep;
    }
    give->parent = a;
    a->parent = c;
    keep->parent = c;
    // a before c: it is now c's child, and c's height and sphere are worked out from it.
    recount(a);
    refit(a);
    recount(c);
    refit(c);
    return c;
}

void BinTreeCuller::balanceUpward(Node* node)
{
    // Climbs to the root without an early stop, because counts and heights can change where the
    // spheres do not. turn returns whichever node now holds the place, so the climb goes on from
    // there.
    while (node) {
        recount(node);
        node = turn(node);
        refit(node);
        node = node->parent;
    }
}

void BinTreeCuller::linkBelow(Node* start, Node* node, bool balance)
{
    Node* at = start;
    // Goes down to the child with the nearer centre, right on a tie. The node to link may be a
    // whole subtree, as in rebalance; it ends up beside the leaf found.
    while (!at->isLeaf()) {
        const float dl = math::Vec3::vectorTo(at->left->centre, node->centre).lengthSquared();
        const float dr = math::Vec3::vectorTo(at->right->centre, node->centre).lengthSquared();
        at = dl < dr ? at->left : at->right;
    }
    Node* inner = makeNode();
    // Differs from any fit around spheres of radius 0 or more, so the first refit reports a change
    // and refitUpward goes on to the parents.
    inner->radius = -1.0f;
    Node* parent = at->parent;
    inner->parent = parent;
    if (!parent)
        m_root = inner;
    else if (parent->left == at)
        parent->left = inner;
    else
        parent->right = inner;
    inner->left = at;
    inner->right = node;
    at->parent = inner;
    node->parent = inner;
    // Without balancing, only spheres are updated; the new node's counts stay 0 until the caller
    // recounts them.
    if (balance)
        balanceUpward(inner);
    else
        refitUpward(inner);
}

void BinTreeCuller::linkLeaf(Node* leaf)
{
    if (!m_root) {
        m_root = leaf;
        return;
    }
    linkBelow(m_root, leaf, true);
}

void BinTreeCuller::unlink(Node* node, bool balance)
{
    if (node == m_root) {
        m_root = nullptr;
        node->parent = nullptr;
        return;
    }
    Node* parent = node->parent;
    Node* sibling = parent->left == node ? parent->right : parent->left;
    // Read before keepNode, which reuses the parent field for the spare list or deletes the
    // record.
    Node* grand = parent->parent;
    // The sibling moves up into the parent's place, so no inner node is left with one child.
    sibling->parent = grand;
    if (!grand)
        m_root = sibling;
    else if (grand->left == parent)
        grand->left = sibling;
    else
        grand->right = sibling;
    keepNode(parent);
    node->parent = nullptr;
    if (balance)
        balanceUpward(grand);
    else
        refitUpward(grand);
}

ICullerObject* BinTreeCuller::insert(const math::Vec3& position, float radius, IObject* object)
{
    // A NaN or infinity would spread into the spheres of the nodes above and upset the comparisons
    // of every walk through them. A null answer means the object is not in the tree.
    if (!isFinite(position) || !std::isfinite(radius)) {
        QV_WARNING << "culler: refused an object at a position or radius that is not finite";
        return nullptr;
    }
    Node* leaf = makeNode();
    leaf->centre = position;
    leaf->radius = radius;
    leaf->object = object;
    linkLeaf(leaf);
    return leaf;
}

void BinTreeCuller::remove(ICullerObject* entry)
{
    if (!entry)
        return;
    auto* leaf = static_cast<Node*>(entry->self());
    unlink(leaf, true);
    // The entry ends here: its record may be deleted or handed out again for another node.
    keepNode(leaf);
}

ICullerObject* BinTreeCuller::update(ICullerObject* entry, const math::Vec3& position, float radius)
{
    if (!entry)
        return nullptr;
    auto* leaf = static_cast<Node*>(entry->self());
    if (!isFinite(position) || !std::isfinite(radius)) {
        QV_WARNING << "culler: refused an object at a position or radius that is not finite";
        // The old entry is gone in this case, so the caller must replace the one it holds with the
        // null returned.
        remove(leaf);
        return nullptr;
    }
    // Moving takes the leaf out and links the same record again, so the entry the object holds
    // stays valid.
    unlink(leaf, true);
    leaf->centre = position;
    leaf->radius = radius;
    linkLeaf(leaf);
    return leaf;
}

BinTreeCuller::Node* BinTreeCuller::makeNode()
{
    Node* node = m_spareNodes;
    if (!node)
        node = new Node();
    else {
        // A spare record is brought back to the state of a new one: isLeaf tests left, and
        // linkLeaf relies on the parent being null when the leaf becomes the root.
        m_spareNodes = node->parent;
        --m_spareNodeCount;
        node->left = nullptr;
        node->right = nullptr;
        node->parent = nullptr;
        node->centre = math::Vec3();
        node->radius = 0.0f;
        node->object = nullptr;
        node->leafCount = 0;
        node->height = 0;
    }
    node->culler = this;
    return node;
}

void BinTreeCuller::keepNode(Node* node)
{
    // Caps the spare list, so a large removal gives memory back instead of hoarding it.
    if (m_spareNodeCount >= kSpareNodeLimit) {
        delete node;
        return;
    }
    node->object = nullptr;
    node->parent = m_spareNodes;
    m_spareNodes = node;
    ++m_spareNodeCount;
}

void BinTreeCuller::freeSubtree(Node* node)
{
    if (!node)
        return;
    // Children first, since their links are read from the node about to be deleted.
    freeSubtree(node->left);
    freeSubtree(node->right);
    delete node;
}

void BinTreeCuller::clear()
{
    // Frees the leaves too, so entries still held by objects must not be used after this.
    freeSubtree(m_root);
    m_root = nullptr;
    while (Node* node = m_spareNodes) {
        m_spareNodes = node->parent;
        delete node;
    }
    m_spareNodeCount = 0;
}

void BinTreeCuller::appendLeaves(Node* node, CullerObjectList& list, ObjectFilter* filter)
{
    if (node->isLeaf()) {
        if (!filter || filter->test(node->object))
            list.push_back(node->object);
        return;
    }
    appendLeaves(node->left, list, filter);
    appendLeaves(node->right, list, filter);
}

void BinTreeCuller::collectAll(CullerObjectList& list)
{
    // No filter: the one of the last query may be gone.
    if (m_root)
        appendLeaves(m_root, list, nullptr);
}

// --- rebalancing ------------------------------------------------------------------

void BinTreeCuller::computeCounts(Node* node)
{
    if (node->isLeaf())
        return;
    // Both children come first, as a node's numbers are sums and maxima of theirs.
    computeCounts(node->left);
    computeCounts(node->right);
    recount(node);
}

void BinTreeCuller::recountUpward(Node* node)
{
    for (; node; node = node->parent)
        recount(node);
}

void BinTreeCuller::rebalance(Node* node)
{
    if (node->isLeaf())
        return;
    // An upper limit on the rounds, so the loop ends even if the two sides do not even out.
    const unsigned rounds = node->leafCount + 1u;
    for (unsigned round = 0; round < rounds; ++round) {
        // Sides count as even when their leaf counts share the top bit. With 5 and 3 leaves the
        // bits are 2 and 1, so the side of 3 moves in below the other; a split of 4 and 7 would
        // then stop the loop.
        const int bitLeft = highestBit(leafCountOf(node->left));
        const int bitRight = highestBit(leafCountOf(node->right));
        Node* moved;
        if (bitRight > bitLeft)
            moved = node->left;
        else if (bitLeft > bitRight)
            moved = node->right;
        else
            break;
        Node* sibling = moved == node->left ? node->right : node->left;
        // Where the node sits, so that its successor there is found again.
        Node* grand = node->parent;
        const bool wasLeft = grand && grand->left == node;
        // The moves keep the tree's shape as the rounds expect it: no turns.
        unlink(moved, false);
        recountUpward(grand);
        linkBelow(sibling, moved, false);
        // Gives the new inner node its counts and corrects those above it; the next round compares
        // them.
        recountUpward(moved->parent);
        // unlink gave back the old record, and linkBelow may already use it lower down, so the
        // node is looked up again by its place.
        node = !grand ? m_root : (wasLeft ? grand->left : grand->right);
    }
    rebalance(node->left);
    rebalance(node->right);
}

void BinTreeCuller::optimize()
{
    if (!m_root)
        return;
    // Leaves keep their records throughout and only inner nodes are replaced, so entries held by
    // objects stay valid.
    computeCounts(m_root);
    rebalance(m_root);
}

// --- queries ----------------------------------------------------------------------

void BinTreeCuller::sphereWalk(Node* node)
{
    const float reach = node->radius + m_radius;
    // Compared as squares to save a root; spheres that just touch count as a hit.
    if (reach * reach < math::Vec3::vectorTo(m_centre, node->centre).lengthSquared())
        return;
    if (node->isLeaf()) {
        if (!m_filter || m_filter->test(node->object))
            m_list->push_back(node->object);
        return;
    }
    sphereWalk(node->left);
    sphereWalk(node->right);
}

void BinTreeCuller::querySphere(const math::Vec3& centre, float radius, CullerObjectList& list, ObjectFilter* filter)
{
    if (!m_root)
        return;
    // Held in members so the recursion passes only the node. Results are added behind whatever the
    // list already holds.
    m_centre = centre;
    m_radius = radius;
    m_list = &list;
    m_filter = filter;
    sphereWalk(m_root);
}

void BinTreeCuller::querySphereSameStamp(const math::Vec3& centre, float radius, CullerObjectList& list,
                                         ObjectFilter* filter)
{
    querySphere(centre, radius, list, filter);
}

void BinTreeCuller::boxWalk(Node* node)
{
    // Tested against the node's squared radius, as boxMeasure gives a squared distance.
    if (boxMeasure(m_boxMin, m_boxMax, node->centre) > node->radius * node->radius)
        return;
    if (node->isLeaf()) {
        if (!m_filter || m_filter->test(node->object))
            m_list->push_back(node->object);
        return;
    }
    boxWalk(node->left);
    boxWalk(node->right);
}

void BinTreeCuller::queryBox(const math::Vec3& min, const math::Vec3& max, CullerObjectList& list,
                             ObjectFilter* filter)
{
    if (!m_root)
        return;
    m_boxMin = min;
    m_boxMax = max;
    m_list = &list;
    m_filter = filter;
    boxWalk(m_root);
}

void BinTreeCuller::frustumWalk(Node* node)
{
    bool fullyInside = false;
    if (!m_frustum.classifySphere(node->centre, node->radius, fullyInside))
        return;
    if (node->isLeaf()) {
        if (!m_filter || m_filter->test(node->object))
            (fullyInside ? m_list : m_toTest)->push_back(node->object);
        return;
    }
    if (fullyInside) {
        // A node's sphere holds those of its children, so the whole branch is taken with no
        // further frustum tests; the filter still applies.
        appendLeaves(node, *m_list, m_filter);
        return;
    }
    frustumWalk(node->left);
    frustumWalk(node->right);
}

void BinTreeCuller::queryFrustum(const math::Frustum& frustum, CullerObjectList& inside, CullerObjectList& toTest,
                                 ObjectFilter* filter)
{
    if (!m_root)
        return;
    m_frustum = frustum;
    m_list = &inside;
    m_toTest = &toTest;
    m_filter = filter;
    frustumWalk(m_root);
}

void BinTreeCuller::lineWalk(Node* node)
{
    const float reach = node->radius + m_lineHalfLength;
    // A cheap first test with the sphere around the whole segment.
    if (reach * reach < math::Vec3::vectorTo(m_lineMid, node->centre).lengthSquared())
        return;
    if (!insideSphere(node, m_lineStart) && !insideSphere(node, m_lineEnd)) {
        const float w = math::Vec3::dot(math::Vec3::vectorTo(m_lineStart, node->centre), m_lineDelta);
        // With both ends outside and the centre behind the start, the segment only leads away from
        // the sphere.
        if (w < 0.0f)
            return;
        // Dividing by the squared length turns w into a fraction of the segment. For a delta of
        // (0, 0, 10) and a centre 4 ahead, w is 40 and the scaled delta 0.1, which puts the point
        // 4 ahead of the start.
        const math::Vec3 closest(m_lineStart.x + m_lineDeltaScaled.x * w, m_lineStart.y + m_lineDeltaScaled.y * w,
                                 m_lineStart.z + m_lineDeltaScaled.z * w);
        if (!insideSphere(node, closest))
            return;
    }
    if (node->isLeaf()) {
        // The key grows along the line but is the distance times the segment's length, 40 in the
        // case above, and is negative for a centre behind the start. Pairs are added in tree
        // order, not sorted.
        m_pairs->push_back({math::Vec3::dot(math::Vec3::vectorTo(m_lineStart, node->centre), m_lineDelta), node->object});
        return;
    }
    lineWalk(node->left);
    lineWalk(node->right);
}

void BinTreeCuller::queryLine(const math::Vec3& start, const math::Vec3& delta, CullerLinePairList& pairs)
{
    if (!m_root || !isFinite(start) || !isFinite(delta))
        return;
    const float length2 = delta.lengthSquared();
    m_lineHalfLength = std::sqrt(length2) * 0.5f;
    // Refuses segments shorter than 0.002, and a NaN length through the negation, before the
    // division by the squared length.
    if (!(m_lineHalfLength >= 0.001f))
        return;
    m_lineStart = start;
    m_lineDelta = delta;
    m_lineEnd = math::Vec3(start.x + delta.x, start.y + delta.y, start.z + delta.z);
    m_lineMid = math::Vec3(start.x + delta.x * 0.5f, start.y + delta.y * 0.5f, start.z + delta.z * 0.5f);
    m_lineDeltaScaled = math::Vec3(delta.x / length2, delta.y / length2, delta.z / length2);
    m_pairs = &pairs;
    lineWalk(m_root);
}

} // namespace world
