// The navigation generator's inputs: the input is a little-endian u32
// length, that many bytes of a `.gts` mesh, another u32 length, that many
// bytes of config.dat, and the rest as CombatArea.dat. Each is parsed as the
// generator parses it; a refusal must carry a fault text, an accepted mesh
// must name only its own vertices and write back to the same mesh, an
// accepted config.dat only plain mesh names and parameters in range. An
// accepted mesh is then walked as the generator walks it (grids above
// 64 x 64 cells are left out): every island's joins are mutual, its
// corners shared, its clusters cover it.

#include "Tools/NavGen/GtsMesh.h"
#include "Tools/NavGen/NavGenConfig.h"
#include "Tools/NavGen/SpanField.h"
#include "Tools/NavGen/WalkableSurface.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::uint32_t take(const std::uint8_t*& data, std::size_t& size)
{
    std::uint32_t n = 0;
    if (size >= 4) {
        std::memcpy(&n, data, 4);
        data += 4;
        size -= 4;
    }
    return n > size ? static_cast<std::uint32_t>(size) : n;
}

void walk(const navgen::GtsMesh& mesh, const navgen::NavGenConfig& config)
{
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& v : mesh.vertices) {
        lo[0] = std::fmin(lo[0], v[0]);
        lo[1] = std::fmin(lo[1], v[2]);
        hi[0] = std::fmax(hi[0], v[0]);
        hi[1] = std::fmax(hi[1], v[2]);
    }
    if (mesh.vertices.empty())
        return;
    const double cell = 1.0;
    const double w = std::floor((hi[0] - lo[0]) / cell) + 1.0;
    const double d = std::floor((hi[1] - lo[1]) / cell) + 1.0;
    if (!(w <= 64.0 && d <= 64.0))
        return;
    auto field = std::make_unique<navgen::SpanField>(lo[0], lo[1], cell, static_cast<int>(w), static_cast<int>(d),
                                                     config.infantry.maxSlope, config.infantry.stepHeight);
    std::string error;
    for (const auto& t : mesh.triangles)
        if (!field->addTriangle(mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]], error)) {
            check(error.find("spans") != std::string::npos);
            return;
        }
    navgen::SurfaceOptions options;
    options.mover = config.infantry;
    options.clusterSize = 8.0;
    options.keyPoints = config.infantryKeyPoints;
    std::vector<navgen::SurfaceIsland> islands;
    if (!navgen::buildWalkableSurface(std::move(field), options, islands, error))
        return;
    static const int opposite[4] = {2, 3, 0, 1};
    for (const navgen::SurfaceIsland& island : islands) {
        check(!island.cells.empty());
        for (std::size_t k = 0; k < island.cells.size(); ++k) {
            const navgen::SurfaceCell& cell = island.cells[k];
            check(cell.cluster >= 0 && cell.cluster < island.clusterCount);
            for (int c = 0; c < 4; ++c) {
                check(cell.corner[c] >= 0 && static_cast<std::size_t>(cell.corner[c]) < island.vertices.size());
                check(std::isfinite(island.vertices[cell.corner[c]][1]));
            }
            for (int dir = 0; dir < 4; ++dir) {
                const int n = cell.link[dir];
                if (n < 0)
                    continue;
                check(static_cast<std::size_t>(n) < island.cells.size());
                check(island.cells[n].link[opposite[dir]] == static_cast<int>(k));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint32_t gtsSize = take(data, size);
    const std::uint8_t* gts = data;
    data += gtsSize;
    size -= gtsSize;
    const std::uint32_t configSize = take(data, size);
    const std::string configText(reinterpret_cast<const char*>(data), configSize);
    const std::string areaText(reinterpret_cast<const char*>(data + configSize), size - configSize);

    navgen::GtsMesh mesh;
    std::string error;
    const bool meshOk = navgen::readGtsMesh(gts, gtsSize, mesh, error);
    if (!meshOk) {
        check(!error.empty() && mesh.vertices.empty() && mesh.triangles.empty());
    } else {
        for (const auto& t : mesh.triangles)
            for (std::int32_t v : t)
                check(v >= 0 && static_cast<std::size_t>(v) < mesh.vertices.size());
        const std::string again = navgen::writeGtsMesh(mesh);
        navgen::GtsMesh reread;
        check(navgen::readGtsMesh(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), reread, error));
        check(reread.vertices == mesh.vertices && reread.triangles == mesh.triangles);
    }

    navgen::NavGenConfig config;
    error.clear();
    const bool configOk = navgen::parseNavGenConfig(configText, config, error);
    if (!configOk) {
        check(error.rfind("line ", 0) == 0);
    } else {
        for (const auto* list : {&config.meshes, &config.destructibleMeshes, &config.waterMeshes, &config.ladders})
            for (const std::string& name : *list) {
                check(!name.empty() && name.size() <= 63);
                check(name.find_first_of("/\\. \t") == std::string::npos);
            }
        check(config.infantry.maxSlope >= 0.0 && config.infantry.maxSlope <= 1.5707963267948966);
        check(std::isfinite(config.waterLevel));
    }

    std::vector<std::array<double, 2>> area;
    error.clear();
    if (!navgen::parseCombatArea(areaText, area, error))
        check(error.rfind("line ", 0) == 0 && area.empty());

    if (meshOk && configOk)
        walk(mesh, config);
    return 0;
}
