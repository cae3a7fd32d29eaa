// Reading and writing the generator's `.gts` mesh files.

#include "Tools/NavGen/GtsMesh.h"

#include "Core/ByteStream.h"

#include <cmath>
#include <algorithm>
#include <map>
#include <utility>

namespace navgen {

bool readGtsMesh(const std::uint8_t* data, std::size_t size, GtsMesh& out, std::string& error)
{
    // Emptied first, so the early returns below leave no old mesh behind.
    out = GtsMesh{};
    core::ByteReader in(data, size);
    std::int32_t counts[3];
    if (!in.i32(counts[0]) || !in.i32(counts[1]) || !in.i32(counts[2])) {
        error = "header truncated";
        return false;
    }
    static const char* const kNames[3] = {"vertex", "edge", "face"};
    // Bytes per item, its 4-byte tag included: three f64 for a vertex, two i32 for an edge, three
    // i32 for a face.
    static const std::uint64_t kItemBytes[3] = {4 + 24, 4 + 8, 4 + 12};
    std::uint64_t needed = 12;
    for (int k = 0; k < 3; ++k) {
        if (counts[k] < 0) {
            error = std::string(kNames[k]) + " count " + std::to_string(counts[k]) + " is negative";
            return false;
        }
        // Summed in 64 bits, where three i32 counts times these sizes cannot overflow.
        needed += static_cast<std::uint64_t>(counts[k]) * kItemBytes[k];
    }
    // Demands an exact match before anything is sized by the counts. One triangle with 3 vertices,
    // 3 edges and 1 face needs 12 + 84 + 36 + 16 = 148 bytes. Once this holds, the reads below
    // stay within the data, which is why their results are not tested.
    if (needed != size) {
        error = needed > size ? "truncated: the counts need " + std::to_string(needed) + " bytes, the file has " +
                                    std::to_string(size)
                              : std::to_string(size - needed) + " bytes after the last face";
        return false;
    }
    const std::size_t V = static_cast<std::size_t>(counts[0]);
    const std::size_t E = static_cast<std::size_t>(counts[1]);
    const std::size_t F = static_cast<std::size_t>(counts[2]);
    // The tags of a section stand together ahead of its items, not one before each item; their
    // values are not looked at.
    in.skip(4 * V);
    out.vertices.resize(V);
    for (std::size_t v = 0; v < V; ++v) {
        for (double& c : out.vertices[v]) {
            in.f64(c);
            // NaN compares false with any limit, so the distance test alone would let it pass.
            if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate) {
                error = "vertex " + std::to_string(v) + " is not finite or lies beyond 1e7 m";
                out = GtsMesh{};
                return false;
            }
        }
    }
    in.skip(4 * E);
    std::vector<std::array<std::int32_t, 2>> edges(E);
    for (std::size_t e = 0; e < E; ++e) {
        for (std::int32_t& v : edges[e]) {
            in.i32(v);
            // Checked here once, so the triangles built from these edges can only hold valid
            // vertex numbers.
            if (v < 0 || static_cast<std::size_t>(v) >= V) {
                error = "edge " + std::to_string(e) + " names vertex " + std::to_string(v) + " of " +
                        std::to_string(V);
                out = GtsMesh{};
                return false;
            }
        }
    }
    in.skip(4 * F);
    out.triangles.resize(F);
    for (std::size_t f = 0; f < F; ++f) {
        std::int32_t e[3];
        for (std::int32_t& x : e) {
            in.i32(x);
            if (x < 0 || static_cast<std::size_t>(x) >= E) {
                error = "face " + std::to_string(f) + " names edge " + std::to_string(x) + " of " +
                        std::to_string(E);
                out = GtsMesh{};
                return false;
            }
        }
        // (a, b) then (b, c) then (c, a): b is where the first two edges
        // meet, a and c their other ends, and the third edge joins a and c.
        const auto& e0 = edges[e[0]];
        const auto& e1 = edges[e[1]];
        const auto& e2 = edges[e[2]];
        // Edges may be stored in either direction, so both ends are tried. With edges (1,0),
        // (1,2), (2,0), vertex 0 is not in the second edge but 1 is: b = 1, a = 0, c = 2, and the
        // third edge joins 2 and 0. If nothing is shared, b stays -1 and the face is refused
        // below.
        std::int32_t b = -1;
        if (e0[1] == e1[0] || e0[1] == e1[1])
            b = e0[1];
        else if (e0[0] == e1[0] || e0[0] == e1[1])
            b = e0[0];
        const std::int32_t a = b == e0[0] ? e0[1] : e0[0];
        const std::int32_t c = b == e1[0] ? e1[1] : e1[0];
        // The three inequalities refuse an edge from a vertex to itself and two edges over the
        // same pair: (0,1) with (1,0) gives b = 1 and a = c = 0.
        const bool closes = b >= 0 && a != b && c != b && a != c &&
                            ((e2[0] == a && e2[1] == c) || (e2[0] == c && e2[1] == a));
        if (!closes) {
            error = "face " + std::to_string(f) + ": edges do not close a triangle";
            out = GtsMesh{};
            return false;
        }
        out.triangles[f] = {a, b, c};
    }
    return true;
}

std::string writeGtsMesh(const GtsMesh& mesh)
{
    // Maps a vertex pair, smaller number first, to its edge number, so that neighbouring faces
    // share one edge whichever way each walks it.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> edgeOf;
    std::vector<std::array<std::int32_t, 2>> edges;
    std::vector<std::array<std::int32_t, 3>> faces;
    auto edge = [&](std::int32_t a, std::int32_t b) {
        const auto key = std::minmax(a, b);
        // An existing pair is left alone and its old number returned; a new one gets the index
        // that the push_back below fills.
        auto [it, added] = edgeOf.emplace(std::make_pair(key.first, key.second), static_cast<std::int32_t>(edges.size()));
        if (added)
            edges.push_back({a, b});
        return it->second;
    };
    // The braced list is evaluated left to right, which fixes the edge numbering. Triangles
    // {0,1,2} and {2,1,3} give edges (0,1), (1,2), (2,0), (1,3), (3,2) and faces {0,1,2} and
    // {1,3,4}; the reader recovers the second as {2,1,3}, its winding kept.
    for (const auto& t : mesh.triangles)
        faces.push_back(std::array<std::int32_t, 3>{edge(t[0], t[1]), edge(t[1], t[2]), edge(t[2], t[0])});
    core::ByteWriter out;
    out.i32(static_cast<std::int32_t>(mesh.vertices.size()));
    // Known only after all faces were walked, so the header cannot be written earlier.
    out.i32(static_cast<std::int32_t>(edges.size()));
    out.i32(static_cast<std::int32_t>(faces.size()));
    // The tags form one block before the coordinates, as the reader's skip expects; edges and
    // faces follow the same layout.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        out.i32(0);
    for (const auto& v : mesh.vertices)
        for (double c : v)
            out.f64(c);
    for (std::size_t i = 0; i < edges.size(); ++i)
        out.i32(0);
    for (const auto& e : edges) {
        out.i32(e[0]);
        out.i32(e[1]);
    }
    for (std::size_t i = 0; i < faces.size(); ++i)
        out.i32(0);
    for (const auto& f : faces)
        for (std::int32_t e : f)
            out.i32(e);
    return out.data();
}

} // namespace navgen
