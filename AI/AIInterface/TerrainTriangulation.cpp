#include "AI/AIInterface/TerrainTriangulation.h"

#include "Core/DebugMessage.h"
#include "memcore/memcore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace ai {

namespace {

// Grid coordinates beyond this are refused before any product is formed.
constexpr double kMaxGridCoordinate = 1.0e15;
constexpr std::uint64_t kMinimumAllowance = 1000000;

// Raises the allocator's largest single allocation while it lives.
class AllocationAllowance {
public:
    AllocationAllowance() = default;
    ~AllocationAllowance() { vosk::zum::memory::reset_max_alloc_size(); }
    AllocationAllowance(const AllocationAllowance&) = delete;
    AllocationAllowance& operator=(const AllocationAllowance&) = delete;

    // bytes is within the budget, so it fits an unsigned int.
    static void allow(std::uint64_t bytes)
    {
        vosk::zum::memory::set_max_alloc_size(static_cast<unsigned int>(std::max(bytes, kMinimumAllowance)));
    }
};

bool snap(float lower, float upper, float cell, std::int64_t& first, std::int64_t& count)
{
    const double a = std::floor(static_cast<double>(lower) / cell);
    const double b = std::ceil(static_cast<double>(upper) / cell);
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > kMaxGridCoordinate ||
        std::fabs(b) > kMaxGridCoordinate)
        return false;
    first = static_cast<std::int64_t>(a);
    count = std::max<std::int64_t>(static_cast<std::int64_t>(b) - first + 1, 0);
    return true;
}

} // namespace

bool measureTerrainGrid(const TerrainTriangulationArea& area, TerrainGridSize& size, std::string* reason)
{
    size = TerrainGridSize();
    std::ostringstream why;
    if (!std::isfinite(area.cellX) || !std::isfinite(area.cellZ) || !(area.cellX > 0.0f) || !(area.cellZ > 0.0f)) {
        why << "the cell size " << area.cellX << " x " << area.cellZ << " is not a finite number above 0";
    } else {
        std::int64_t firstX = 0, firstZ = 0;
        if (!snap(area.lower.x, area.upper.x, area.cellX, firstX, size.columns) ||
            !snap(area.lower.y, area.upper.y, area.cellZ, firstZ, size.rows)) {
            why << "the area " << area.lower.x << ", " << area.lower.y << " to " << area.upper.x << ", "
                << area.upper.y << " is not finite on a grid of cell size " << area.cellX << " x " << area.cellZ;
        } else if (size.columns == 0 || size.rows == 0) {
            size.columns = size.rows = 0;
            return true;
        } else {
            // Each factor is below 2^51; the products are checked against the
            // budget before they are formed.
            const std::uint64_t nx = static_cast<std::uint64_t>(size.columns);
            const std::uint64_t nz = static_cast<std::uint64_t>(size.rows);
            const std::uint64_t limit = kTriangulationBudget / 24;
            if (nx > limit || nz > limit || nx * nz > limit) {
                why << "a grid of " << nx << " x " << nz << " points needs more than the budget of "
                    << kTriangulationBudget << " bytes";
            } else {
                const std::uint64_t n = nx * nz;
                const std::uint64_t slots = (2 * nz - 1) * (nx - 1) + (nz - 1) * nx;
                if (16 * slots > kTriangulationBudget) {
                    why << "a grid of " << nx << " x " << nz << " points has " << slots
                        << " edge slots, more than the budget of " << kTriangulationBudget << " bytes takes";
                } else {
                    size.points = static_cast<std::int64_t>(n);
                    size.edgeSlots = static_cast<std::int64_t>(slots);
                    return true;
                }
            }
        }
    }
    size = TerrainGridSize();
    if (reason)
        *reason = why.str();
    return false;
}

bool triangulateTerrain(const TerrainTriangulationArea& area, TerrainHeightFunction height, void* context,
                        AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles)
{
    TerrainGridSize size;
    std::string reason;
    if (!measureTerrainGrid(area, size, &reason)) {
        QV_LOG << "AI terrain triangulation refused: " << reason;
        return false;
    }
    if (size.points == 0)
        return true;
    if (static_cast<std::uint64_t>(vertices.size()) + static_cast<std::uint64_t>(size.points) > INT_MAX ||
        static_cast<std::uint64_t>(edges.size()) + static_cast<std::uint64_t>(size.edgeSlots) > INT_MAX) {
        QV_LOG << "AI terrain triangulation refused: a grid of " << size.columns << " x " << size.rows
               << " points does not fit beside the " << vertices.size() << " vertices and " << edges.size()
               << " edges already held";
        return false;
    }
    const std::int64_t nx = size.columns;
    const std::int64_t nz = size.rows;
    // Two triangles per cell at most; their block stays within the budget
    // together with the triangles already held.
    const std::uint64_t triangleBound = 2 * static_cast<std::uint64_t>(nx - 1) * static_cast<std::uint64_t>(nz - 1);
    if (static_cast<std::uint64_t>(triangles.size()) + triangleBound >
        kTriangulationBudget / AITerrainTriangles::nodeBytes()) {
        QV_LOG << "AI terrain triangulation refused: a grid of " << nx << " x " << nz
               << " points does not fit beside the " << triangles.size() << " triangles already held";
        return false;
    }
    const double firstX = std::floor(static_cast<double>(area.lower.x) / area.cellX);
    const double firstZ = std::floor(static_cast<double>(area.lower.y) / area.cellZ);
    const AITerrainClip& clip = area.clip;

    AllocationAllowance allowance;
    // The vertices and the grid of vertex indexes (-1: clipped), column by
    // column; every grid entry is written once, in order.
    AllocationAllowance::allow(24 * static_cast<std::uint64_t>(size.points));
    const std::uint64_t firstVertex = vertices.size();
    vertices.reserve(vertices.size() + static_cast<std::size_t>(size.points));
    const std::unique_ptr<int[]> grid(new int[static_cast<std::size_t>(size.points)]);
    // The rows' z and whether the clip keeps them, worked out once.
    const std::unique_ptr<float[]> rowZ(new float[static_cast<std::size_t>(nz)]);
    const std::unique_ptr<bool[]> rowIn(new bool[static_cast<std::size_t>(nz)]);
    for (std::int64_t j = 0; j < nz; ++j) {
        const float z = static_cast<float>((firstZ + static_cast<double>(j)) * area.cellZ);
        rowZ[static_cast<std::size_t>(j)] = z;
        rowIn[static_cast<std::size_t>(j)] = !(z < clip.minZ || z > clip.maxZ);
    }
    int* gridOut = grid.get();
    int next = static_cast<int>(vertices.size());
    for (std::int64_t i = 0; i < nx; ++i) {
        const float x = static_cast<float>((firstX + static_cast<double>(i)) * area.cellX);
        const bool columnIn = !(x < clip.minX || x > clip.maxX);
        for (std::int64_t j = 0; j < nz; ++j) {
            const float z = rowZ[static_cast<std::size_t>(j)];
            const float h = height(context, x, z);
            if (columnIn && rowIn[static_cast<std::size_t>(j)]) {
                *gridOut++ = next++;
                vertices.push_back(math::Vec3(x, h, z));
            } else {
                *gridOut++ = -1;
            }
        }
    }

    // Every edge slot gets the index of its edge or -1, slot by slot.
    AllocationAllowance::allow(16 * static_cast<std::uint64_t>(size.edgeSlots));
    edges.reserve(edges.size() + static_cast<std::size_t>(size.edgeSlots));
    AllocationAllowance::allow(12 * static_cast<std::uint64_t>(size.points));
    const std::unique_ptr<int[]> slots(new int[static_cast<std::size_t>(size.edgeSlots)]);
    int* slotOut = slots.get();
    // The edges between the points a[k] and b[k] of the grid: each slot
    // gets its edge's index or -1. The cursor and the next index stay in
    // registers for the run.
    const auto addEdges = [&edges](const int* a, const int* b, std::int64_t count, int* out) {
        int next = static_cast<int>(edges.size());
        for (std::int64_t k = 0; k < count; ++k) {
            if (a[k] >= 0 && b[k] >= 0) {
                out[k] = next++;
                edges.push_back(AITerrainEdge{a[k], b[k]});
            } else {
                out[k] = -1;
            }
        }
        return out + count;
    };
    const int* const points = grid.get();
    for (std::int64_t i = 0; i < nx; ++i)
        slotOut = addEdges(points + i * nz, points + i * nz + 1, nz - 1, slotOut);
    for (std::int64_t i = 0; i + 1 < nx; ++i)
        slotOut = addEdges(points + i * nz, points + (i + 1) * nz, nz, slotOut);
    for (std::int64_t i = 0; i + 1 < nx; ++i)
        slotOut = addEdges(points + i * nz + 1, points + (i + 1) * nz, nz - 1, slotOut);

    // At most two triangles per kept point and per cell; the nodes come
    // from one block, reserved once.
    const std::uint64_t kept = static_cast<std::uint64_t>(vertices.size()) - firstVertex;
    const std::uint64_t triangleRoom = triangles.size() + std::min(2 * kept, triangleBound);
    AllocationAllowance::allow(AITerrainTriangles::nodeBytes() * triangleRoom);
    triangles.reserve(static_cast<std::size_t>(triangleRoom));
    // Slots: along z (nz - 1 per column), along x (nz per column but the
    // last), then the diagonals (nz - 1 per column but the last).
    const int* const alongZ = slots.get();
    const int* const alongX = alongZ + nx * (nz - 1);
    const int* const diagonals = alongX + (nx - 1) * nz;
    for (std::int64_t i = 0; i + 1 < nx; ++i) {
        const int* zEdge = alongZ + i * (nz - 1);
        const int* zEdgeNext = zEdge + (nz - 1);
        const int* xEdge = alongX + i * nz;
        const int* diagonal = diagonals + i * (nz - 1);
        for (std::int64_t j = 0; j + 1 < nz; ++j) {
            const int d = diagonal[j];
            if (d < 0)
                continue;
            if (zEdge[j] >= 0 && xEdge[j] >= 0)
                triangles.push_back(AITerrainTriangle{{zEdge[j], d, xEdge[j]}});
            if (xEdge[j + 1] >= 0 && zEdgeNext[j] >= 0)
                triangles.push_back(AITerrainTriangle{{xEdge[j + 1], zEdgeNext[j], d}});
        }
    }
    return true;
}

} // namespace ai
