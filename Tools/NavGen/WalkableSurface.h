#pragma once
// The walkable surface of one map, worked out from the span field: a span
// top can be walked when its slope is walkable and the free height above it
// reaches the head clearance; neighbouring walkable spans are joined when
// their surfaces meet within the step height (each surface's plane taken to
// the shared cell edge) with the head clearance free over both; the surface
// is then eroded by the mover's radius from every edge, and cut into
// islands (joined parts; islands without a key point are dropped when key
// points exist) and clusters (joined parts of an island within one square
// of the cluster size). Every walkable cell gives two triangles whose
// corners are shared with the joined neighbours.

#include "Tools/NavGen/NavGenConfig.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navgen {

class SpanField;

// Generator materials: the library adds one.
constexpr std::uint8_t kMaterialGround = 0;
constexpr std::uint8_t kMaterialShallowWater = 2;
constexpr std::uint8_t kMaterialDeepWater = 3;

struct SurfaceOptions {
    MoverParameters mover;
    double maxWaterDepth = 0.5;
    double waterLevel = 0.0;
    double clusterSize = 32.0;
    std::vector<std::array<double, 3>> keyPoints;
};

// One walkable cell.
struct SurfaceCell {
    std::int32_t x = 0;
    std::int32_t z = 0;
    // The cell's neighbour across -x, +z, +x, -z (an index of the island's
    // cells), -1 when not joined.
    std::int32_t link[4] = {-1, -1, -1, -1};
    // The island's vertex at each corner: (x0, z0), (x1, z0), (x1, z1), (x0, z1).
    std::int32_t corner[4] = {-1, -1, -1, -1};
    std::int32_t cluster = 0;
    std::uint8_t material = kMaterialGround;
};

struct SurfaceIsland {
    std::vector<SurfaceCell> cells; // in column order
    std::vector<std::array<double, 3>> vertices;
    std::int32_t clusterCount = 0;
    double minX = 0.0;
    double minZ = 0.0;
    double maxX = 0.0;
    double maxZ = 0.0;
};

// The islands of the field in the order of their first cell. False with
// error when an island would need more than 65535 clusters.
// The field is freed as soon as it has been read.
bool buildWalkableSurface(std::unique_ptr<SpanField> field, const SurfaceOptions& options,
                          std::vector<SurfaceIsland>& islands, std::string& error);

} // namespace navgen
