// Reading the generator's outputs back for the tests.

#include "ToolOutput.h"

#include "Core/ByteStream.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace navgen::test {

namespace {

bool slurp(const std::string& path, std::string& bytes)
{
    // Binary mode, so that no platform translates line endings or stops early inside the data.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

core::ByteReader reader(const std::string& bytes)
{
    return core::ByteReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Reads an item count and accepts it only if that many items of itemBytes still fit in the unread
// bytes, which keeps a corrupt count from driving a huge resize. With itemBytes 24, a count of 10
// needs 240 bytes left. The sign is tested before the cast, and the product is taken in 64 bits so
// it cannot wrap.
bool count(core::ByteReader& in, std::size_t itemBytes, std::int32_t& n)
{
    return in.i32(n) && n >= 0 && static_cast<std::uint64_t>(n) * itemBytes <= in.remaining();
}

} // namespace

std::array<double, 3> ToolIsland::centroid(int t) const
{
    std::array<double, 3> c{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            c[i] += vertices[triangles[t][k]][i] / 3.0;
    return c;
}

// Half the cross product of two edges, using x and z only. Corners (0,0), (4,0), (0,3) give 0.5 *
// |4*3 - 0*0| = 6; fabs makes the winding irrelevant.
double ToolIsland::areaXZ(int t) const
{
    const auto& a = vertices[triangles[t][0]];
    const auto& b = vertices[triangles[t][1]];
    const auto& c = vertices[triangles[t][2]];
    return 0.5 * std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]));
}

// The .qti pass creates the islands, and the other two passes fill in the same elements by
// position. After a false return, islands may hold a partly read map.
bool readToolMap(const std::string& folder, const std::string& map, std::vector<ToolIsland>& islands,
                 std::string& error)
{
    islands.clear();
    std::string qti, cls, vbf;
    if (!slurp(folder + "/" + map + ".qti", qti) || !slurp(folder + "/" + map + ".cls", cls) ||
        !slurp(folder + "/" + map + ".vbf", vbf)) {
        error = "a file is missing";
        return false;
    }
    core::ByteReader in = reader(qti);
    std::int32_t islandCount = 0;
    // 8 is the least an island can take: its two 4-byte counts.
    if (!count(in, 8, islandCount)) {
        error = "qti island count";
        return false;
    }
    islands.resize(islandCount);
    for (ToolIsland& island : islands) {
        std::int32_t V = 0, T = 0;
        // A vertex is three doubles, 24 bytes. A triangle's 49 are 12 of vertex indices, 24 of
        // normal, 1 of material and 12 of neighbours, each stored as its own run over all
        // triangles.
        if (!count(in, 24, V) || !count(in, 49, T)) {
            error = "qti counts";
            return false;
        }
        for (double& b : island.bounds)
            in.f64(b);
        island.vertices.resize(V);
        for (auto& v : island.vertices)
            for (double& c : v)
                in.f64(c);
        island.triangles.resize(T);
        // Indices must lie in 0..V-1, because centroid and areaXZ use them unchecked.
        for (auto& t : island.triangles)
            for (std::int32_t& i : t)
                if (!in.i32(i) || i < 0 || i >= V) {
                    error = "qti vertex index";
                    return false;
                }
        island.normals.resize(T);
        for (auto& n : island.normals)
            for (double& c : n)
                in.f64(c);
        island.materials.resize(T);
        for (auto& m : island.materials)
            in.u8(m);
        island.neighbours.resize(T);
        // -1 is accepted besides 0..T-1, so test for it before using a neighbour as an index.
        for (auto& t : island.neighbours)
            for (std::int32_t& i : t)
                if (!in.i32(i) || i < -1 || i >= T) {
                    error = "qti neighbour";
                    return false;
                }
    }
    if (in.remaining() != 0) {
        error = "qti trailing bytes";
        return false;
    }
    core::ByteReader c = reader(cls);
    // The .cls data carries no island count of its own; its cluster lists follow the island order
    // of the .qti.
    for (ToolIsland& island : islands) {
        std::int32_t C = 0;
        if (!count(c, 4, C)) {
            error = "cls cluster count";
            return false;
        }
        island.clusters.resize(C);
        for (auto& list : island.clusters) {
            std::int32_t n = 0;
            if (!count(c, 4, n)) {
                error = "cls list";
                return false;
            }
            list.resize(n);
            for (std::int32_t& t : list)
                c.i32(t);
        }
    }
    if (c.remaining() != 0) {
        error = "cls trailing bytes";
        return false;
    }
    core::ByteReader d = reader(vbf);
    std::int32_t meshes = 0;
    // Equal counts let mesh k go to island k.
    if (!count(d, 8, meshes) || meshes != islandCount) {
        error = "vbf mesh count";
        return false;
    }
    for (ToolIsland& island : islands) {
        std::int32_t V = 0, T = 0;
        // 12 bytes are three floats; 13 are three 4-byte indices and a material byte.
        if (!count(d, 12, V) || !count(d, 13, T)) {
            error = "vbf counts";
            return false;
        }
        island.debugVertices.resize(V);
        for (auto& v : island.debugVertices)
            for (float& x : v)
                d.f32(x);
        island.debugTriangles.resize(T);
        for (auto& t : island.debugTriangles)
            for (std::int32_t& i : t)
                d.i32(i);
        island.debugMaterials.resize(T);
        for (auto& m : island.debugMaterials)
            d.u8(m);
    }
    if (d.remaining() != 0) {
        error = "vbf trailing bytes";
        return false;
    }
    return true;
}

} // namespace navgen::test
