/*
 * Grows a temporary tree of heap nodes from the root down, then packs it into flat nodes. A split
 * normally tries the ends of the face boxes on all three axes, takes the plane of lowest cost and
 * hands the faces to two children; a face that crosses the plane goes to both. The inner nodes are
 * then numbered from the root, while leaves are folded into their parents as a start and a count
 * in one shared index list. That count has 8 bits, so much of the splitting logic serves to bring
 * leaves down to 255 faces.
 */
#include "Physics/FaceTreeBuilder.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace physics {

namespace {

// Tolerance, in length units, for calling a face flat along an axis or lying in a split plane.
constexpr float kEps = 0.00001f;
// A node with this many faces or fewer is never split.
constexpr std::size_t kAlwaysLeaf = 6;
// Up to this size a split must beat the cost of a leaf; larger nodes may split without a gain in
// cost.
constexpr std::size_t kSmallNode = 16;
// The packed node stores a leaf's count in 8 bits; a larger count would spill into the
// neighbouring bits.
constexpr std::size_t kLeafCapacity = 255;
// Stands in for an unbounded box side, so coordinates must stay well inside it.
constexpr float kOpen = 1e9f;
// Past the depth limit a node too big for a leaf goes on splitting; this
// many levels further it is split at its middle instead.
constexpr int kRunawayDepth = 16;

float& coord(Vec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
float coord(const Vec3& v, int axis)
{
    return math::axisComponent(v, axis);
}

struct Box {
    Vec3 min;
    Vec3 max;
};

// Half the surface area.
float halfArea(const Box& b)
{
    const float dx = b.max.x - b.min.x;
    const float dy = b.max.y - b.min.y;
    const float dz = b.max.z - b.min.z;
    return dz * (dx + dy) + dx * dy;
}

// A face with its full bounding box. The box is not clipped as the face moves down the tree, so it
// can reach outside the node that holds it.
struct Item {
    Box box;
    std::uint16_t face = 0;
};

// Either a leaf with items, or an inner node with two children, an axis and no items. isLeaf looks
// at child[0] alone, so the children must be set and cleared together.
struct Node {
    Box box;
    std::vector<int> items;
    std::unique_ptr<Node> child[2];
    int axis = -1;
    float split = 0.0f;
    std::uint32_t number = 0; // pre-order position once flattened
    bool isLeaf() const { return !child[0]; }
};

// Bits rather than plain values, because a face that crosses the plane is on both sides.
enum Side { Left = 1, Right = 2 };

// Keeps references to the vertices and faces, which must outlive it. Nodes hold positions in
// m_items, not copies of the items.
class Builder {
public:
    Builder(const std::vector<Vec3>& vertices, const std::vector<CollisionFace>& faces, int lodSlot)
        : m_vertices(vertices), m_faces(faces)
    {
        m_leafFactor = lodSlot == 0 ? 0.1f : 0.05f;
        m_depthLimit = faceTreeDepthLimit(faces.size(), lodSlot);
    }

    std::unique_ptr<Node> build()
    {
        // The root box covers all the vertices, including those no face uses.
        auto root = std::make_unique<Node>();
        Box all;
        for (std::size_t i = 0; i < m_vertices.size(); ++i) {
            if (i == 0) {
                all.min = all.max = m_vertices[0];
                continue;
            }
            grow(all, m_vertices[i]);
        }
        root->box = all;
        m_items.resize(m_faces.size());
        for (std::size_t i = 0; i < m_faces.size(); ++i) {
            Item& item = m_items[i];
            // Face numbers are kept in 16 bits, so a mesh may have at most 65536 faces.
            item.face = static_cast<std::uint16_t>(i);
            item.box.min = item.box.max = m_vertices[m_faces[i].v[0]];
            grow(item.box, m_vertices[m_faces[i].v[1]]);
            grow(item.box, m_vertices[m_faces[i].v[2]]);
            root->items.push_back(static_cast<int>(i));
        }
        split(*root, 1);
        // The packed format has no place for a leaf without a parent. A root that stayed a leaf
        // becomes child 0 of a new node split at the box's upper x end, beside an empty leaf, so
        // there is always an inner node to number. The boxes are read before root is moved away.
        if (root->isLeaf()) {
            auto wrapper = std::make_unique<Node>();
            wrapper->box = root->box;
            wrapper->axis = 0;
            wrapper->split = root->box.max.x;
            auto empty = std::make_unique<Node>();
            empty->box.min = Vec3(root->box.max.x, root->box.min.y, root->box.min.z);
            empty->box.max = root->box.max;
            wrapper->child[0] = std::move(root);
            wrapper->child[1] = std::move(empty);
            root = std::move(wrapper);
        }
        return root;
    }

    std::size_t droppedFaces() const { return m_dropped; }

private:
    static void grow(Box& b, const Vec3& p)
    {
        b.min = Vec3(std::fmin(b.min.x, p.x), std::fmin(b.min.y, p.y), std::fmin(b.min.z, p.z));
        b.max = Vec3(std::fmax(b.max.x, p.x), std::fmax(b.max.y, p.y), std::fmax(b.max.z, p.z));
    }

    // Tests the bounding boxes first, as the cheap way out, then the exact triangle. The
    // comparisons are strict: a face spanning x 0 to 2 does not touch a box that begins at x = 2,
    // so a face ending on the plane stays on one side.
    bool triangleTouches(const Item& item, const Box& box) const
    {
        for (int m = 0; m < 3; ++m)
            if (!(coord(item.box.max, m) > coord(box.min, m) && coord(item.box.min, m) < coord(box.max, m)))
                return false;
        const CollisionFace& f = m_faces[item.face];
        return math::triangleOverlapsMinMaxBox(box.min, box.max, m_vertices[f.v[0]], m_vertices[f.v[1]],
                                               m_vertices[f.v[2]]);
    }

    // Left, Right (either or both), or 0; planar is set for an item lying in
    // the plane.
    int classify(const Item& item, int axis, float v, const Box& left, const Box& right, bool& planar) const
    {
        planar = std::fabs(coord(item.box.min, axis) - v) <= kEps && std::fabs(coord(item.box.max, axis) - v) <= kEps;
        if (planar)
            return 0;
        Box b0 = left;
        Box b1 = right;
        // A face flat along an axis has no extent there, so when it lies on a wall of the box the
        // strict test would reject it: a floor at y = 0 in a box starting at y = 0 would be lost.
        // Where its coordinate is within the box, the box is opened along that axis and the other
        // two axes decide.
        for (int m = 0; m < 3; ++m) {
            if (coord(item.box.max, m) - coord(item.box.min, m) >= kEps)
                continue;
            const float c = coord(item.box.min, m);
            for (Box* b : {&b0, &b1}) {
                if (c >= coord(b->min, m) - kEps && c <= coord(b->max, m) + kEps) {
                    coord(b->min, m) = -kOpen;
                    coord(b->max, m) = kOpen;
                }
            }
        }
        int sides = 0;
        if (triangleTouches(item, b0))
            sides |= Left;
        if (triangleTouches(item, b1))
            sides |= Right;
        return sides;
    }

    // The cheapest plane so far. option is the child that takes the faces lying in the plane; nl
    // and nr are the face counts the cost was worked out with.
    struct Best {
        bool found = false;
        float cost = 0.0f;
        int axis = 0;
        float position = 0.0f;
        int option = 0;
        std::size_t nl = 0;
        std::size_t nr = 0;
        Box left;
        Box right;
    };

    // Sweeps the candidate planes of an axis in ascending order. Faces enter active when their
    // lower end is reached and leave when their upper end is passed, so the exact test runs just
    // for faces near or across the plane; the rest are counted by subtraction.
    Best findBest(const Node& node) const
    {
        Best best;
        const std::size_t n = node.items.size();
        std::vector<int> order(node.items);
        std::vector<float> candidates;
        std::vector<int> active;
        for (int a = 0; a < 3; ++a) {
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
                return coord(m_items[x].box.min, a) < coord(m_items[y].box.min, a);
            });
            candidates.clear();
            for (int i : order) {
                candidates.push_back(coord(m_items[i].box.min, a));
                candidates.push_back(coord(m_items[i].box.max, a));
            }
            std::sort(candidates.begin(), candidates.end());
            active.clear();
            std::size_t j = 0;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const float v = candidates[c];
                if (c > 0 && v == candidates[c - 1])
                    continue;
                // Boxes are not clipped to the node, so a large face can offer a plane outside it.
                if (v < coord(node.box.min, a) || v > coord(node.box.max, a))
                    continue;
                Box left = node.box;
                Box right = node.box;
                coord(left.max, a) = v;
                coord(right.min, a) = v;
                // j only moves forward, which relies on both order and candidates being sorted
                // along this axis.
                while (j < n && coord(m_items[order[j]].box.min, a) - kEps < v)
                    active.push_back(order[j++]);
                active.erase(std::remove_if(active.begin(), active.end(),
                                            [&](int i) { return coord(m_items[i].box.max, a) + kEps < v; }),
                             active.end());
                std::size_t nL = 0, nR = 0, nP = 0;
                for (int i : active) {
                    bool planar;
                    const int sides = classify(m_items[i], a, v, left, right, planar);
                    if (planar)
                        ++nP;
                    if (sides & Left)
                        ++nL;
                    if (sides & Right)
                        ++nR;
                }
                // Faces that entered and left lie wholly to the left; those not yet entered lie to
                // the right. With n = 10, j = 7 and 3 active, that is 4 left and 3 right.
                const std::size_t leftOnly = j - active.size();
                const std::size_t rightOnly = n - j;
                for (int option = 0; option < 2; ++option) {
                    // Without faces in the plane both options give the same counts.
                    if (option == 1 && nP == 0)
                        break;
                    const std::size_t NL = nL + leftOnly + (option == 0 ? nP : 0);
                    const std::size_t NR = nR + rightOnly + (option == 1 ? nP : 0);
                    const float cost = halfArea(left) * static_cast<float>(NL) + halfArea(right) * static_cast<float>(NR);
                    // The strict comparison keeps the first of equal planes, so the result does
                    // not depend on anything but the input order.
                    if (!best.found || cost < best.cost) {
                        best.found = true;
                        best.cost = cost;
                        best.axis = a;
                        best.position = v;
                        best.option = option;
                        best.nl = NL;
                        best.nr = NR;
                        best.left = left;
                        best.right = right;
                    }
                }
            }
        }
        return best;
    }

    // Uses the same classify call as the cost search. A crossing face is added to both children,
    // so the final index list can be longer than the face list.
    void distribute(Node& node, int axis, float v, const Box& left, const Box& right, int option)
    {
        node.axis = axis;
        node.split = v;
        node.child[0] = std::make_unique<Node>();
        node.child[1] = std::make_unique<Node>();
        node.child[0]->box = left;
        node.child[1]->box = right;
        for (int i : node.items) {
            bool planar;
            const int sides = classify(m_items[i], axis, v, left, right, planar);
            if (planar) {
                node.child[option]->items.push_back(i);
                continue;
            }
            if (sides & Left)
                node.child[0]->items.push_back(i);
            if (sides & Right)
                node.child[1]->items.push_back(i);
        }
        node.items.clear();
        node.items.shrink_to_fit();
    }

    // A node too big for a leaf that the heuristic will not split usefully:
    // halve its box along its longest side. Coincident faces cannot be parted
    // by any plane; a leaf keeps the first 255 of them and the rest are
    // reported as dropped.
    void forceSplit(Node& node, int depth)
    {
        const Vec3 size = node.box.max - node.box.min;
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
        const float v = 0.5f * (coord(node.box.min, axis) + coord(node.box.max, axis));
        Box left = node.box;
        Box right = node.box;
        coord(left.max, axis) = v;
        coord(right.min, axis) = v;
        const std::size_t n = node.items.size();
        // distribute empties the node's list, so a copy is needed to turn the node back into a
        // leaf.
        std::vector<int> keep = node.items;
        distribute(node, axis, v, left, right, 0);
        // Recursing only when both children shrank guarantees an end to a chain of forced splits.
        if (node.child[0]->items.size() < n && node.child[1]->items.size() < n) {
            split(*node.child[0], depth + 1);
            split(*node.child[1], depth + 1);
            return;
        }
        node.child[0].reset();
        node.child[1].reset();
        node.axis = -1;
        node.items = std::move(keep);
        // Both callers have more than 255 faces here, so the unsigned subtraction cannot wrap. For
        // 300 faces, 45 are dropped.
        m_dropped += node.items.size() - kLeafCapacity;
        node.items.resize(kLeafCapacity);
    }

    void split(Node& node, int depth)
    {
        const std::size_t n = node.items.size();
        if (n <= kAlwaysLeaf)
            return;
        if (depth >= m_depthLimit) {
            if (n <= kLeafCapacity)
                return;
            std::printf("Attempting to terminate recursion but leaf can't hold all the elements. "
                        "Recursing again, current depth: %d\n",
                        depth);
            if (depth >= m_depthLimit + kRunawayDepth) {
                forceSplit(node, depth);
                return;
            }
        }
        // Both costs are half area times face count, left undivided by the node's area. The leaf
        // gets a discount that a split must beat: half area 100 with 10 faces at slot 0 gives 900,
        // not 1000.
        const float leafCost = halfArea(node.box) * static_cast<float>(n) * (1.0f - m_leafFactor);
        const Best best = findBest(node);
        bool leaf = !best.found;
        if (best.found) {
            const bool cheaper = best.cost < leafCost;
            // From 17 to 255 faces, a costlier split is still taken if it shrinks both children or
            // its plane lies strictly inside the box.
            const bool reduces = best.nl < n && best.nr < n;
            const bool inside =
                coord(node.box.min, best.axis) < best.position && best.position < coord(node.box.max, best.axis);
            if (n <= kSmallNode && !cheaper)
                leaf = true;
            else if (n <= kLeafCapacity && !cheaper && !reduces && !inside)
                leaf = true;
        }
        if (leaf) {
            if (n > kLeafCapacity)
                forceSplit(node, depth);
            return;
        }
        distribute(node, best.axis, best.position, best.left, best.right, best.option);
        split(*node.child[0], depth + 1);
        split(*node.child[1], depth + 1);
    }

    const std::vector<Vec3>& m_vertices;
    const std::vector<CollisionFace>& m_faces;
    std::vector<Item> m_items;
    float m_leafFactor = 0.1f;
    int m_depthLimit = 1;
    std::size_t m_dropped = 0;
};

// Numbers inner nodes parent first, so the root is 0 and each number equals the node's place in
// order. It must start at an inner node, which build ensures.
void numberNodes(Node& node, std::vector<Node*>& order)
{
    node.number = static_cast<std::uint32_t>(order.size());
    order.push_back(&node);
    for (int c = 0; c < 2; ++c)
        if (!node.child[c]->isLeaf())
            numberNodes(*node.child[c], order);
}

} // namespace

// Grows with the logarithm of the face count. For 1000 faces the logarithm is about 7.27: slot 0
// gives 10.7, cut to 10, plus 1 = 11; other slots give 15.4, so 16.
int faceTreeDepthLimit(std::size_t faceCount, int lodSlot)
{
    if (faceCount == 0)
        return 1;
    const double x = std::log(static_cast<double>(static_cast<float>(faceCount) / 0.6931472f));
    if (lodSlot == 0)
        return static_cast<int>(1.2 * x + 2.0) + 1;
    return static_cast<int>(1.7 * x + 3.0) + 1;
}

void buildFaceTree(const std::vector<Vec3>& vertices, const std::vector<CollisionFace>& faces,
                   const std::vector<std::uint8_t>& faceFlags, int lodSlot, FaceTree& tree)
{
    Builder builder(vertices, faces, lodSlot);
    std::unique_ptr<Node> root = builder.build();
    if (builder.droppedFaces() > 0)
        QV_LOG << "Face tree: " << builder.droppedFaces()
               << " coincident faces did not fit their leaf and were left out";

    std::vector<Node*> order;
    numberNodes(*root, order);
    std::vector<FaceTreeNode> nodes(order.size());
    std::vector<std::uint16_t> indices;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Node& node = *order[i];
        FaceTreeNode& out = nodes[i];
        out.split = node.split;
        // Inner nodes have axis 0 to 2; the -1 of a leaf does not get here because only inner
        // nodes are in order.
        out.info = static_cast<std::uint32_t>(node.axis) & 3u;
        for (int c = 0; c < 2; ++c) {
            const Node& child = *node.child[c];
            if (!child.isLeaf()) {
                out.child[c] = child.number;
                continue;
            }
            out.info |= 1u << (2 + c);
            out.info |= static_cast<std::uint32_t>(child.items.size()) << (16 + 8 * c);
            // For a leaf, child holds the first entry in indices instead of a node number, so it
            // is taken before the faces are appended. Axis 1 with a left leaf of 5 faces and an
            // inner right child gives info 0x00050005.
            out.child[c] = static_cast<std::uint32_t>(indices.size());
            for (int item : child.items)
                indices.push_back(static_cast<std::uint16_t>(item));
        }
    }
    tree.assign(root->box.min, root->box.max, std::move(nodes), std::move(indices), vertices, faces, faceFlags);
}

} // namespace physics
