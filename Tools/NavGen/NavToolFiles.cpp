// Writing the generator's `.qti`, `.cls` and `.vbf` files.

#include "Tools/NavGen/NavToolFiles.h"

#include <cmath>
#include <cstring>

namespace navgen {

// Corners 0 to 3 run (x0,z0), (x1,z0), (x1,z1), (x0,z1), so the triangles share the diagonal from
// 0 to 2. This winding makes the normal of triangleNormal() point up; the reverse order would turn
// it down.
const int kTriangleCorners[2][3] = {{0, 3, 2}, {0, 2, 1}};
// Entry e belongs to the edge from corner e to the next one in the same row above, so both tables
// have to change together. In the first triangle 0-3 faces -x, 3-2 faces +z and 2-0 is the
// diagonal.
const int kTriangleEdgeLink[2][3] = {{0, 1, -1}, {-1, 2, 3}};

namespace {

constexpr std::size_t kFlushBytes = 1u << 20;

// Cross product of the edges from the first corner, scaled to length 1. A level cell gives (0, 1,
// 0). The three corners must not lie on one line, as the length is the divisor.
void triangleNormal(const SurfaceIsland& island, const SurfaceCell& cell, int t, double n[3])
{
    const auto& a = island.vertices[cell.corner[kTriangleCorners[t][0]]];
    const auto& b = island.vertices[cell.corner[kTriangleCorners[t][1]]];
    const auto& c = island.vertices[cell.corner[kTriangleCorners[t][2]]];
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k)
        n[k] /= length;
}

} // namespace

ToolFileWriter::ToolFileWriter(const std::string& path) : m_file(path, std::ios::binary | std::ios::trunc)
{
    m_open = m_file.is_open();
    m_ok = m_open;
}

// A failure stays in m_ok until close() reports it. The buffer is emptied even then, so a failed
// file does not pile up in memory.
void ToolFileWriter::flushIfFull()
{
    if (m_buffer.size() >= kFlushBytes) {
        m_file.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_ok = m_ok && m_file.good();
        m_buffer.clear();
    }
}

void ToolFileWriter::i32(std::int32_t v)
{
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    // Lowest byte first by shifting, whatever the host's byte order: 258 is written as 02 01 00
    // 00.
    for (int i = 0; i < 4; ++i)
        m_buffer.push_back(static_cast<char>(u >> (8 * i)));
    flushIfFull();
}

void ToolFileWriter::u8(std::uint8_t v)
{
    m_buffer.push_back(static_cast<char>(v));
    flushIfFull();
}

void ToolFileWriter::f32(float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    i32(static_cast<std::int32_t>(u));
}

void ToolFileWriter::f64(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        m_buffer.push_back(static_cast<char>(u >> (8 * i)));
    flushIfFull();
}

// Writes what is left in the buffer. The stream is tested again after its close, because its own
// last flush can fail there. A second call answers false.
bool ToolFileWriter::close()
{
    if (!m_open)
        return false;
    m_file.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
    m_ok = m_ok && m_file.good();
    m_file.close();
    m_open = false;
    return m_ok && !m_file.fail();
}

// Writes each island as consecutive blocks: counts, bounds, vertices, corners, normals, materials,
// neighbours. The blocks per triangle run through the cells in the same order, which is what ties
// their entries to triangles 2k and 2k + 1.
void writeQti(const std::vector<SurfaceIsland>& islands, ToolFileWriter& out)
{
    out.i32(static_cast<std::int32_t>(islands.size()));
    for (const SurfaceIsland& island : islands) {
        out.i32(static_cast<std::int32_t>(island.vertices.size()));
        out.i32(static_cast<std::int32_t>(island.cells.size() * 2));
        out.f64(island.minX);
        out.f64(island.minZ);
        out.f64(island.maxX);
        out.f64(island.maxZ);
        for (const auto& v : island.vertices)
            for (double c : v)
                out.f64(c);
        for (const SurfaceCell& cell : island.cells)
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < 3; ++k)
                    out.i32(cell.corner[kTriangleCorners[t][k]]);
        for (const SurfaceCell& cell : island.cells)
            for (int t = 0; t < 2; ++t) {
                double n[3];
                triangleNormal(island, cell, t, n);
                for (double c : n)
                    out.f64(c);
            }
        for (const SurfaceCell& cell : island.cells) {
            out.u8(cell.material);
            out.u8(cell.material);
        }
        for (std::size_t k = 0; k < island.cells.size(); ++k) {
            const SurfaceCell& cell = island.cells[k];
            const std::int32_t self = static_cast<std::int32_t>(k);
            for (int t = 0; t < 2; ++t)
                for (int e = 0; e < 3; ++e) {
                    const int d = kTriangleEdgeLink[t][e];
                    if (d < 0) {
                        // The diagonal leads to the other triangle of the same cell: for cell 5,
                        // triangle 10 names 11 and 11 names 10.
                        out.i32(self * 2 + (1 - t));
                        continue;
                    }
                    // Links are cell numbers within the island, negative where there is no
                    // neighbour. Link 7 becomes triangle 15 across -x or +z, and 14 across +x or
                    // -z.
                    const std::int32_t n = cell.link[d];
                    // Across -x and +z the neighbour's second triangle,
                    // across +x and -z its first.
                    out.i32(n < 0 ? -1 : n * 2 + (d == 0 || d == 1 ? 1 : 0));
                }
        }
    }
}

// Groups the triangle numbers by their cell's cluster, which must lie from 0 to clusterCount - 1.
// A cluster without cells is written with length 0. The number of islands is not written, unlike
// in the other two files.
void writeCls(const std::vector<SurfaceIsland>& islands, ToolFileWriter& out)
{
    for (const SurfaceIsland& island : islands) {
        std::vector<std::vector<std::int32_t>> clusters(island.clusterCount);
        for (std::size_t k = 0; k < island.cells.size(); ++k) {
            auto& list = clusters[island.cells[k].cluster];
            list.push_back(static_cast<std::int32_t>(k * 2));
            list.push_back(static_cast<std::int32_t>(k * 2 + 1));
        }
        out.i32(island.clusterCount);
        for (const auto& list : clusters) {
            out.i32(static_cast<std::int32_t>(list.size()));
            for (std::int32_t t : list)
                out.i32(t);
        }
    }
}

// Uses the same vertex and triangle numbers as writeQti(), but rounds coordinates to f32 and
// leaves out bounds, normals and neighbours.
void writeVbf(const std::vector<SurfaceIsland>& islands, ToolFileWriter& out)
{
    out.i32(static_cast<std::int32_t>(islands.size()));
    for (const SurfaceIsland& island : islands) {
        out.i32(static_cast<std::int32_t>(island.vertices.size()));
        out.i32(static_cast<std::int32_t>(island.cells.size() * 2));
        for (const auto& v : island.vertices)
            for (double c : v)
                out.f32(static_cast<float>(c));
        for (const SurfaceCell& cell : island.cells)
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < 3; ++k)
                    out.i32(cell.corner[kTriangleCorners[t][k]]);
        for (const SurfaceCell& cell : island.cells) {
            out.u8(cell.material);
            out.u8(cell.material);
        }
    }
}

} // namespace navgen
