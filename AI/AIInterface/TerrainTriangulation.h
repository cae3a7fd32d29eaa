#pragma once
// The triangulation of a terrain grid: the grid points of an area (snapped
// outward to whole cells) become vertices when they lie inside a clip
// rectangle, the grid's edges between kept points become edges (along z,
// along x, then one diagonal per cell) and each cell gives up to two
// triangles of edge indexes. Sizes are worked out in 64-bit arithmetic; an
// area whose buffers would pass the terrain budget, or a cell size that is
// not a finite number above 0, gives nothing and one log line naming the
// size. The allocator's largest single allocation is raised only while a
// triangulation runs.

#include "AI/Interface/IAITerrain.h"

#include <cstdint>

namespace ai {

// The budget for any one buffer of a triangulation (1 GiB).
inline constexpr std::uint64_t kTriangulationBudget = std::uint64_t(1) << 30;

// The terrain height at (x, z).
using TerrainHeightFunction = float (*)(void* context, float x, float z);

struct TerrainTriangulationArea {
    // The grid's cell size along x and z.
    float cellX = 0.0f;
    float cellZ = 0.0f;
    math::Vec2 lower;
    math::Vec2 upper;
    AITerrainClip clip;
};

// The grid an area gives: columns, rows, points and edge slots; zero
// columns or rows for an empty area.
struct TerrainGridSize {
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    std::int64_t points = 0;
    std::int64_t edgeSlots = 0;
};

// False (with the reason) when the area cannot be triangulated: a cell
// size that is not finite or not above 0, corners that are not finite, or
// a grid whose buffers would pass the budget.
bool measureTerrainGrid(const TerrainTriangulationArea& area, TerrainGridSize& size, std::string* reason);

// Appends the area's surface to the outputs; vertex and edge indexes count
// from the outputs' sizes at the call. False (and one log line) when the
// area is refused; the outputs are then unchanged.
bool triangulateTerrain(const TerrainTriangulationArea& area, TerrainHeightFunction height, void* context,
                        AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles);

} // namespace ai
