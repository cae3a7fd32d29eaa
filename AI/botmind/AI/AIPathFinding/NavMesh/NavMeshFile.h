#pragma once
// The navigation mesh files of a path-finding map, in memory: `.qtr` (a
// tree count, then one tree record per island, version 3) and `.clb` (one
// cluster graph record per island in the same order, version 5), all
// numbers little-endian. The files are mod content, so the reader trusts
// nothing: every count is checked against the bytes left and its cap
// before anything is allocated, every index against its array and every
// float for finiteness, and the first fault refuses the pair whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ai {

class ClusterGraph;
class NavQuadTree;

struct NavIsland {
    std::unique_ptr<NavQuadTree> tree;
    std::unique_ptr<ClusterGraph> graph;
};

class NavMeshFile {
public:
    static constexpr std::int32_t kTreeVersion = 3;
    static constexpr std::int32_t kClusterVersion = 5;
    // No navigation file may be larger.
    static constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;

    static void writeTree(std::vector<std::uint8_t>& out, const NavQuadTree& tree);
    static void writeClusterGraph(std::vector<std::uint8_t>& out, const ClusterGraph& graph);
    // Both files of the islands.
    static void writePair(const std::vector<NavIsland>& islands, std::vector<std::uint8_t>& qtr,
                          std::vector<std::uint8_t>& clb);

    // Reads the pair into islands (emptied first). On a fault: false,
    // islands empty, and error names the file and the field
    // ("qtr island 0: node count exceeds the bytes left").
    static bool readPair(const std::uint8_t* qtr, std::size_t qtrSize, const std::uint8_t* clb,
                         std::size_t clbSize, std::vector<NavIsland>& islands, std::int32_t& treeCount,
                         std::string& error);
};

} // namespace ai
