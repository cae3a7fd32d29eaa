#pragma once
// The generator's outputs as the tests read them back: a map's `.qti`,
// `.cls` and `.vbf` files with every count checked against the bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace navgen::test {

struct ToolIsland {
    std::array<double, 4> bounds{}; // minX, minZ, maxX, maxZ
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<std::int32_t, 3>> triangles;
    std::vector<std::array<double, 3>> normals;
    std::vector<std::uint8_t> materials;
    std::vector<std::array<std::int32_t, 3>> neighbours;
    std::vector<std::vector<std::int32_t>> clusters;
    // The debug mesh of the island.
    std::vector<std::array<float, 3>> debugVertices;
    std::vector<std::array<std::int32_t, 3>> debugTriangles;
    std::vector<std::uint8_t> debugMaterials;

    std::array<double, 3> centroid(int t) const;
    // The triangle's area seen from above.
    double areaXZ(int t) const;
};

// Reads <folder>/<map>.qti, .cls and .vbf; false with error on a fault.
bool readToolMap(const std::string& folder, const std::string& map, std::vector<ToolIsland>& islands,
                 std::string& error);

} // namespace navgen::test
