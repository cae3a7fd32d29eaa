#pragma once
// The fixed-size records of a navigation mesh, laid out byte for byte as the
// `.qtr` and `.clb` files hold them (little-endian): the polygon and the
// quad tree node of an island's tree, the cluster and the portal of its
// cluster graph.

#include <cstdint>

namespace ai {

// One convex polygon of the mesh (20 bytes).
struct NavPolygon {
    std::uint8_t vertexCount = 0; // corners, 3 or more
    std::uint8_t material = 0;    // 0 = not walkable; cost tables are indexed by it
    std::uint16_t cluster = 0;    // cluster of the island's cluster graph
    std::int32_t firstIndex = 0;  // first entry in the vertex-index and neighbour arrays
    float normal[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(NavPolygon) == 20, "NavPolygon is a 20-byte file record");

// One quad tree node (24 bytes). Children are node indices, 0 for an empty
// quarter, in the order (x, z), (x, z + h), (x + h, z), (x + h, z + h).
struct NavQuadTreeNode {
    std::int32_t child[4] = {0, 0, 0, 0};
    std::uint8_t isLeaf = 0;
    std::uint8_t leafPolygonCount = 0;
    std::uint8_t padding[2] = {0, 0};
    std::int32_t firstLeafIndex = 0;
};
static_assert(sizeof(NavQuadTreeNode) == 24, "NavQuadTreeNode is a 24-byte file record");

// One cluster of a cluster graph (16 bytes).
struct NavCluster {
    std::int32_t firstPolygon = 0;     // first entry in the polygon-index array
    std::int32_t polygonCount = 0;
    std::uint16_t firstPortal = 0;     // first portal in the portal array
    std::uint16_t portalsPerClass = 0; // portals in each cost class
    std::uint16_t costOffset = 0;      // first entry in the cost array
    std::uint8_t open = 1;             // 0 = closed by an obstacle
    std::uint8_t padding = 0;
};
static_assert(sizeof(NavCluster) == 16, "NavCluster is a 16-byte file record");

// One portal between two clusters (20 bytes).
struct NavPortal {
    float position[3] = {0.0f, 0.0f, 0.0f};
    std::int16_t neighbour = -1; // cluster on the other side; -1 when not placed
    std::uint8_t padding[2] = {0, 0};
    std::int32_t polygon = -1;   // polygon under the portal point; -1 when not placed
};
static_assert(sizeof(NavPortal) == 20, "NavPortal is a 20-byte file record");

} // namespace ai
