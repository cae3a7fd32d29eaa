#pragma once
// The face tree: a kd-tree over the faces of one collision level of detail,
// with axis-aligned split planes, 16-byte nodes and a list of 16-bit face
// indices. It answers the nearest hit of a segment and collects the faces a
// segment, a thick segment or a sphere can touch.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {
class ByteReader;
class ByteWriter;
} // namespace core

namespace physics {

using math::Vec3;

// One face of a collision level of detail.
struct CollisionFace {
    std::uint16_t v[3] = {0, 0, 0};
    std::uint16_t material = 0;
};

// A face as the tree queries see it.
struct CollisionTriangle {
    std::int32_t stamp = 0;
    Vec3 normal;
    std::uint16_t material = 0;
    std::uint16_t v[3] = {0, 0, 0};
    std::uint8_t flags = 0;
};

struct FaceTreeNode {
    float split = 0.0f;
    // Bits 0-1 axis, bit 2/3 child 0/1 is a leaf, bits 16-23/24-31 leaf counts.
    std::uint32_t info = 0;
    std::uint32_t child[2] = {0, 0};

    int axis() const { return static_cast<int>(info & 3u); }
    bool isLeaf(int side) const { return (info >> (2 + side)) & 1u; }
    int leafCount(int side) const { return static_cast<int>((info >> (16 + 8 * side)) & 0xffu); }
};

class FaceTree {
public:
    // Reads the stored block. False with a reason (the field) when the block
    // is cut short or a node or face index points outside its list.
    bool read(core::ByteReader& in, const std::vector<Vec3>& vertices, const std::vector<CollisionFace>& faces,
              const std::vector<std::uint8_t>& faceFlags, std::string& error);
    void write(core::ByteWriter& out) const;

    // Fills the tree from built parts (the builder).
    void assign(const Vec3& min, const Vec3& max, std::vector<FaceTreeNode> nodes, std::vector<std::uint16_t> indices,
                const std::vector<Vec3>& vertices, const std::vector<CollisionFace>& faces,
                const std::vector<std::uint8_t>& faceFlags);

    // Nearest hit of origin .. origin + segment. distance: |segment| (t - 1);
    // depth: the end point's signed distance to the face's plane.
    const CollisionTriangle* raycast(const Vec3& origin, const Vec3& segment, bool twoSided, bool backFace,
                                     bool stopAtFirst, Vec3& hit, float& distance, float& depth) const;
    // Appends every face the thick segment start .. end (or the sphere, for a
    // segment of no length) can touch, each once. True when out is not empty.
    bool collect(const Vec3& start, const Vec3& end, float radius, bool backFace,
                 std::vector<const CollisionTriangle*>& out);

    const std::vector<CollisionTriangle>& triangles() const { return m_triangles; }
    const std::vector<FaceTreeNode>& nodes() const { return m_nodes; }
    const std::vector<std::uint16_t>& faceIndices() const { return m_faceIndices; }
    const Vec3& getMin() const { return m_min; }
    const Vec3& getMax() const { return m_max; }
    const std::vector<Vec3>& vertices() const { return *m_vertices; }
    int indexOf(const CollisionTriangle* triangle) const { return static_cast<int>(triangle - m_triangles.data()); }
    // The three corners of a triangle.
    void corners(const CollisionTriangle& triangle, Vec3 (&out)[3]) const;

private:
    struct Query;
    void deriveTriangles(const std::vector<CollisionFace>& faces, const std::vector<std::uint8_t>& faceFlags);
    void traverseSegment(std::uint32_t node, float tmin, float tmax, Query& q) const;
    void traversePoint(std::uint32_t node, const Vec3& p, float r, Query& q) const;
    void leafTest(const FaceTreeNode& node, int side, Query& q) const;

    mutable std::vector<CollisionTriangle> m_triangles; // collect stamps them
    Vec3 m_min;
    Vec3 m_max;
    std::vector<FaceTreeNode> m_nodes;
    std::vector<std::uint16_t> m_faceIndices;
    const std::vector<Vec3>* m_vertices = nullptr;
    std::int32_t m_stamp = 0;
};

} // namespace physics
