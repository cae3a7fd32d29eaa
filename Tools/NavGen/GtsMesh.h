#pragma once
// A triangle mesh exported for the generator (`.gts`, little-endian): the
// header (vertex, edge and face counts, i32 each), a zero tag and an
// f64 x, y, z per vertex, a zero tag and two i32 vertex numbers per edge, a
// zero tag and three i32 edge numbers per face. The reader trusts nothing:
// counts against the bytes the file holds, numbers against their arrays,
// coordinates for finiteness, and every face's edges must close into a
// triangle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace navgen {

struct GtsMesh {
    std::vector<std::array<double, 3>> vertices;
    // Vertex numbers of each face, in the order its edges walk round it.
    std::vector<std::array<std::int32_t, 3>> triangles;
};

// No coordinate lies farther from the origin (metres): the spans keep
// single floats.
constexpr double kMaxCoordinate = 1.0e7;

// The bytes one file may hold.
constexpr std::uint64_t kMaxGtsBytes = 256ull * 1024 * 1024;

// False with the fault ("face 3: edges do not close a triangle") on a bad
// file; out is then empty.
bool readGtsMesh(const std::uint8_t* data, std::size_t size, GtsMesh& out, std::string& error);

// The file's bytes for a mesh (faces walk edges (a,b), (b,c), (c,a)).
std::string writeGtsMesh(const GtsMesh& mesh);

} // namespace navgen
