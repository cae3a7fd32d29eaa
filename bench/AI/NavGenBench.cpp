// The navigation generator's pipeline (span field, walkable surface with
// its joins, erosion, islands and clusters) beside Recast building its
// polygon mesh from the same triangles with the same mover, in one run: a
// hilly 256 m level with forty boxes and a bridge. Counters give the
// walkable area each produced (m^2); the library's build of the generator's
// output (merge, clusters, quad tree, portals) is measured as well.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "Tools/NavGen/GtsMesh.h"
#include "Tools/NavGen/NavToolFiles.h"
#include "Tools/NavGen/SpanField.h"
#include "Tools/NavGen/WalkableSurface.h"

#include <benchmark/benchmark.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

// Grid spacing in metres, used by both pipelines, so that their areas are measured at the same
// horizontal resolution.
constexpr double kCell = 1.0;
// The slope limit is in radians, as the span field takes it; the Recast benchmark converts it back
// to degrees. The lengths are in metres.
const navgen::MoverParameters kMover{35.0 * M_PI / 180.0, 0.5, 1.8, 0.35};

// Triangles index into vertices. The bounds are set by hand, not computed from the vertices, and
// runGenerator() sizes its grid from them, so added geometry must stay inside them or they must be
// changed too.
struct Level {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<std::int32_t, 3>> triangles;
    double minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// Appends eight corners with x varying fastest, then y, then z, so a corner's offset is x + 2y +
// 4z. Offset 5 is (x1, y0, z1).
void addBox(Level& level, double x0, double y0, double z0, double x1, double y1, double z1)
{
    // Taken before the corners are appended, since the face offsets count from the first new
    // vertex.
    const int base = static_cast<int>(level.vertices.size());
    for (double z : {z0, z1})
        for (double y : {y0, y1})
            for (double x : {x0, x1})
                level.vertices.push_back({x, y, z});
    // Two triangles per side, wound so that their normals point outwards. Recast judges
    // walkability by the normal's upward part, so a reversed top face would not be walkable.
    const int faces[12][3] = {{0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2},
                              {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& f : faces)
        level.triangles.push_back({base + f[0], base + f[1], base + f[2]});
}

// Built once on the first call and then shared read-only, so both pipelines get identical
// triangles.
const Level& level()
{
    static const Level built = [] {
        Level l;
        const int n = 256;
        // The gradient is at most 0.17 along x and 0.12 along z, about 12 degrees together, so the
        // bare ground stays well under the 35 degree limit.
        auto h = [](double x, double z) { return 3.0 * std::sin(x * 0.05) * std::cos(z * 0.04) + 0.02 * x; };
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                l.vertices.push_back({double(i), h(i, j), double(j)});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Vertices lie row by row, n + 1 = 257 to a row, so a + n + 1 is the neighbour one
                // row further in z. Both triangles are wound to face up.
                const int a = j * (n + 1) + i;
                l.triangles.push_back({a, a + n + 1, a + n + 2});
                l.triangles.push_back({a, a + n + 2, a + 1});
            }
        for (int k = 0; k < 40; ++k) {
            // Eight columns by five rows: k = 13 is column 5, row 1, so x = 160 and z = 55.
            const double x = 10.0 + (k % 8) * 30.0;
            const double z = 10.0 + (k / 8) * 45.0;
            // The box starts 1 m below the ground at its first corner, to reach into sloping
            // terrain, and its top is far higher than the 0.5 m step.
            addBox(l, x, h(x, z) - 1.0, z, x + 6.0, h(x, z) + 3.0, z + 6.0);
        }
        // The bridge spans the whole depth with its underside at 12 m. The ground beneath reaches
        // at most 3 + 0.02 * 130 = 5.6 m, so there is headroom below and the same columns can hold
        // two walkable levels.
        addBox(l, 120.0, 12.0, 0.0, 130.0, 12.5, 256.0);
        l.maxX = l.maxZ = n;
        return l;
    }();
    return built;
}

// Each surface cell counts as one full square, so ground and bridge above one another both add to
// the sum. No islands give 0.
double surfaceArea(const std::vector<navgen::SurfaceIsland>& islands)
{
    double cells = 0;
    for (const auto& island : islands)
        cells += static_cast<double>(island.cells.size());
    return cells * kCell * kCell;
}

std::vector<navgen::SurfaceIsland> runGenerator()
{
    const Level& l = level();
    // The extra cell takes in vertices exactly on the far edge: 256 m at 1 m spacing gives 257
    // cells.
    const int w = static_cast<int>(std::floor((l.maxX - l.minX) / kCell)) + 1;
    const int d = static_cast<int>(std::floor((l.maxZ - l.minZ) / kCell)) + 1;
    auto field = std::make_unique<navgen::SpanField>(l.minX, l.minZ, kCell, w, d, kMover.maxSlope, kMover.stepHeight);
    std::string error;
    for (const auto& t : l.triangles)
        field->addTriangle(l.vertices[t[0]], l.vertices[t[1]], l.vertices[t[2]], error);
    navgen::SurfaceOptions options;
    options.mover = kMover;
    std::vector<navgen::SurfaceIsland> islands;
    // Takes over the span field, so field is empty afterwards and each run has to rasterise anew.
    navgen::buildWalkableSurface(std::move(field), options, islands, error);
    return islands;
}

void NavGenPipeline(benchmark::State& state)
{
    double area = 0;
    for (auto _ : state) {
        std::vector<navgen::SurfaceIsland> islands = runGenerator();
        // Every iteration has the same input, so keeping the last area is enough for the counter.
        area = surfaceArea(islands);
        benchmark::DoNotOptimize(islands.data());
    }
    state.counters["walkable_m2"] = area;
    state.counters["triangles"] = static_cast<double>(level().triangles.size());
}
BENCHMARK(NavGenPipeline)->Unit(benchmark::kMillisecond);

// Sums the polygon areas by the shoelace formula in grid cells, then scales by the cell size
// squared. Heights are ignored, so this is area seen from above, like the generator's cell count.
double recastArea(const rcPolyMesh& mesh)
{
    double cells = 0;
    for (int p = 0; p < mesh.npolys; ++p) {
        // Each polygon takes 2 * nvp entries: its vertex indices first, then its neighbour data.
        // Shorter polygons fill the unused index slots with RC_MESH_NULL_IDX, which ends the count
        // below.
        const unsigned short* poly = &mesh.polys[p * mesh.nvp * 2];
        int n = 0;
        while (n < mesh.nvp && poly[n] != RC_MESH_NULL_IDX)
            ++n;
        double twice = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned short* a = &mesh.verts[poly[i] * 3];
            const unsigned short* b = &mesh.verts[poly[(i + 1) % n] * 3];
            // For the corners (0,0), (4,0), (4,3), (0,3) the terms are 0, 12, 12 and 0, so half of
            // 24 gives 12 cells. The fabs below makes the winding irrelevant.
            twice += double(a[0]) * b[2] - double(b[0]) * a[2];
        }
        cells += std::fabs(twice) * 0.5;
    }
    return cells * mesh.cs * mesh.cs;
}

void RecastPolyMesh(benchmark::State& state)
{
    const Level& l = level();
    // Recast takes flat float and int arrays; the conversion stays outside the timed loop.
    std::vector<float> verts;
    for (const auto& v : l.vertices)
        for (double c : v)
            verts.push_back(static_cast<float>(c));
    std::vector<int> tris;
    for (const auto& t : l.triangles)
        tris.insert(tris.end(), t.begin(), t.end());
    const int nv = static_cast<int>(l.vertices.size());
    const int nt = static_cast<int>(l.triangles.size());
    double area = 0;
    for (auto _ : state) {
        rcContext ctx(false);
        const float cs = static_cast<float>(kCell);
        const float ch = 0.05f;
        // Recast wants the mover in whole voxels. Clearance and radius round up and the step
        // rounds down, so rounding never makes the mover more capable: 1.8 m becomes 36 height
        // voxels, and the 0.35 m radius a full 1 m cell.
        const int height = static_cast<int>(std::ceil(kMover.headClearance / ch));
        const int climb = static_cast<int>(std::floor(kMover.stepHeight / ch));
        const int radius = static_cast<int>(std::ceil(kMover.radius / cs));
        float bmin[3], bmax[3];
        rcCalcBounds(verts.data(), nv, bmin, bmax);
        int w = 0, h = 0;
        rcCalcGridSize(bmin, bmax, cs, &w, &h);
        rcHeightfield* hf = rcAllocHeightfield();
        rcCreateHeightfield(&ctx, *hf, w, h, bmin, bmax, cs, ch);
        // Must start at zero, because the marking call only writes the triangles it finds
        // walkable.
        std::vector<unsigned char> areas(nt, 0);
        rcMarkWalkableTriangles(&ctx, static_cast<float>(kMover.maxSlope * 180.0 / M_PI), verts.data(), nv,
                                tris.data(), nt, areas.data());
        rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, climb);
        // This filter can make spans walkable again, so it has to run before the ledge filter,
        // whose result it would otherwise override.
        rcFilterLowHangingWalkableObstacles(&ctx, climb, *hf);
        rcFilterLedgeSpans(&ctx, height, climb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, height, *hf);
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcBuildCompactHeightfield(&ctx, height, climb, *hf, *chf);
        rcFreeHeightField(hf);
        // Erosion comes before the distance field and regions, which are built from the cells
        // still walkable; the watershed regions in turn need the distance field.
        rcErodeWalkableArea(&ctx, radius, *chf);
        rcBuildDistanceField(&ctx, *chf);
        // No border and no minimum region size, so small islands are kept as in the area
        // comparison; 400 cells is the limit for merging regions.
        rcBuildRegions(&ctx, *chf, 0, 0, 400);
        rcContourSet* cset = rcAllocContourSet();
        rcBuildContours(&ctx, *chf, 1.3f, static_cast<int>(12.0f / cs), *cset);
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcBuildPolyMesh(&ctx, *cset, 6, *pmesh);
        // Read before the mesh is freed just below.
        area = recastArea(*pmesh);
        rcFreePolyMesh(pmesh);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
    }
    state.counters["walkable_m2"] = area;
    state.counters["triangles"] = static_cast<double>(nt);
}
BENCHMARK(RecastPolyMesh)->Unit(benchmark::kMillisecond);

// The library's build of the generator's output for the same level.
void BuildFromGeneratorOutput(benchmark::State& state)
{
    // Generated once, outside the timed loop, so only the library's build is measured.
    const std::vector<navgen::SurfaceIsland> islands = runGenerator();
    // The process id keeps the folders of concurrent runs apart.
    const std::string folder = "/tmp/navgen-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    for (const char* ext : {".qti", ".cls"}) {
        navgen::ToolFileWriter out(folder + "/map" + ext);
        if (std::string(ext) == ".qti")
            navgen::writeQti(islands, out);
        else
            navgen::writeCls(islands, out);
        // Closed before the files are read back below, so that all written bytes are in them.
        out.close();
    }
    auto slurp = [&](const char* ext) {
        std::ifstream in(folder + "/map" + ext, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<std::uint8_t> qti = slurp(".qti");
    const std::vector<std::uint8_t> cls = slurp(".cls");
    // Both files are in memory by now, so the timed loop does not read them from disk.
    std::filesystem::remove_all(folder);
    int polygons = 0;
    for (auto _ : state) {
        // A new manager per iteration, so each build starts empty; its construction and
        // destruction are part of the time.
        ai::QuadTreeManager manager;
        ai::test::StraightLineCosts costs;
        std::string error;
        if (!manager.buildFromToolBytes(qti.data(), qti.size(), cls.data(), cls.size(), 8, 4, 0, nullptr, costs,
                                        error))
            state.SkipWithError(error.c_str());
        // Reset each round, so the counter reports one build's polygons over all its trees, not a
        // running sum.
        polygons = 0;
        for (int i = 0; i < manager.getTreeCount(); ++i)
            polygons += manager.getTree(i)->getPolygonCount();
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BuildFromGeneratorOutput)->Unit(benchmark::kMillisecond);

} // namespace
