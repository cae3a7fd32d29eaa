// Navigation mesh lookups and files beside their plain equivalents, on a
// mesh of 20,000 triangles (a 100 x 100 grid over rolling ground): finding
// the polygon under a point through the quad tree beside scanning every
// polygon, and loading the saved `.qtr`/`.clb` pair through the quad tree
// manager beside reading the same bytes with std::fread.

#include "NavMeshFixtures.h"

#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Main/MaterialCostTable.h"
#include "IO/File/FileManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/LinuxFileSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Heights stay within -7 to 7 and the ground is gentle: the slope is at most 0.2 along x (4 x
// 0.05) and 0.21 along z (3 x 0.07).
float ground(float x, float z) { return std::sin(x * 0.05f) * 4.0f + std::cos(z * 0.07f) * 3.0f; }

// The range 0 to 200 matches the mesh, 100 cells of 2.0 each, and every point floats 0.5 above the
// ground function. The count of 1,024 is a power of two, which lets the callers wrap their index
// with & 1023.
std::vector<math::Vec3> queryPoints()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(0.0f, 200.0f);
    std::vector<math::Vec3> points;
    for (int i = 0; i < 1024; ++i) {
        const float x = along(random), z = along(random);
        points.emplace_back(x, ground(x, z) + 0.5f, z);
    }
    return points;
}

// Built once and shared, so the quad tree search and the full scan answer the same questions on
// the same mesh, and building it is not timed.
const ai::NavQuadTree& meshTree()
{
    static std::unique_ptr<ai::NavQuadTree> tree =
        ai::test::makeTree(0, ai::test::gridMesh(100, 2.0f, 0.0f, 0.0f, ground));
    return *tree;
}

void BM_FindPolygonQuadTree(benchmark::State& state)
{
    const ai::NavQuadTree& tree = meshTree();
    const std::vector<math::Vec3> points = queryPoints();
    ai::MaterialCostTable costs;
    std::size_t i = 0;
    for (auto _ : state) {
        // Reset on each pass, so that a polygon found for the previous point cannot be taken for
        // this point's result.
        int polygon = -1;
        benchmark::DoNotOptimize(tree.findPolygon(points[i++ & 1023], polygon, costs, 2.0f));
        benchmark::DoNotOptimize(polygon);
    }
}
BENCHMARK(BM_FindPolygonQuadTree);

void BM_FindPolygonScanEveryPolygon(benchmark::State& state)
{
    const ai::NavQuadTree& tree = meshTree();
    const std::vector<math::Vec3> points = queryPoints();
    ai::MaterialCostTable costs;
    std::size_t i = 0;
    for (auto _ : state) {
        const math::Vec3& point = points[i++ & 1023];
        float best = 1e8f;
        int found = -1;
        for (int p = 0; p < tree.getPolygonCount(); ++p) {
            // Only polygons that face upward and are passable take part. The negated comparison
            // also drops a normal whose y is not a number.
            if (!(tree.getPolygonNormal(p).y > 0.0f) || !costs.isPassable(tree.getMaterial(p)))
                continue;
            float d = 0.0f;
            // The comparison is strict, so of two polygons at equal distance the lower index
            // stays. If none qualifies, found remains -1.
            if (tree.projectOntoPolygon(p, point, d, 2.0f) && d < best) {
                best = d;
                found = p;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindPolygonScanEveryPolygon);

// The saved pair in a folder below the current one, served by a file
// manager.
struct SavedPair {
    // The process id keeps two runs in the same directory apart. The path is relative, so the
    // working directory must stay the same until the destructor has removed the folder.
    std::string folder = "navmesh-bench-" + std::to_string(::getpid());
    io::IFileManager* files = nullptr;

    SavedPair()
    {
        std::filesystem::create_directories(folder + "/AIPathFinding");
        files = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
        auto* disk = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
        files->setFileSystem(disk);
        // Drops this function's own reference; the code relies on the file manager holding one of
        // its own from setFileSystem.
        disk->release();
        io::g_fileManager = files;
        ai::QuadTreeManager manager;
        auto tree = ai::test::makeTree(0, ai::test::gridMesh(100, 2.0f, 0.0f, 0.0f, ground));
        // Read before the call below, because the tree pointer is empty once moved from and the
        // order in which the two arguments are evaluated is not fixed.
        const int count = tree->getPolygonCount();
        manager.addIsland(std::move(tree), ai::test::oneClusterGraph(count));
        manager.save(folder, "Infantry");
    }
    ~SavedPair()
    {
        // The global is cleared before the release, so it does not point at a file manager that
        // may be gone.
        io::g_fileManager = nullptr;
        files->release();
        std::filesystem::remove_all(folder);
    }
};

// The first benchmark to ask writes the files; they then stay on disk for the others until the
// program exits.
SavedPair& savedPair()
{
    static SavedPair pair;
    return pair;
}

void BM_LoadPairThroughTheManager(benchmark::State& state)
{
    SavedPair& pair = savedPair();
    // One manager serves every pass, so from the second pass on the time includes whatever load
    // does with the contents left by the one before.
    ai::QuadTreeManager manager;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.load(pair.folder, "Infantry"));
        benchmark::DoNotOptimize(manager.getTreeCount());
    }
}
BENCHMARK(BM_LoadPairThroughTheManager)->Unit(benchmark::kMicrosecond);

// The same pair already in memory: what the checks and copies cost.
void BM_LoadPairFromBytes(benchmark::State& state)
{
    SavedPair& pair = savedPair();
    std::vector<std::uint8_t> files[2];
    int i = 0;
    // The order matters: index 0 becomes the .qtr bytes and index 1 the .clb bytes, as the
    // loadFromBytes call below passes them.
    for (const char* extension : {".qtr", ".clb"}) {
        std::FILE* file = std::fopen((pair.folder + "/AIPathFinding/Infantry" + extension).c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        files[i].resize(static_cast<std::size_t>(std::ftell(file)));
        std::fseek(file, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(files[i].data(), 1, files[i].size(), file));
        std::fclose(file);
        ++i;
    }
    ai::QuadTreeManager manager;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.loadFromBytes(files[0].data(), files[0].size(), files[1].data(), files[1].size()));
    // Read after the loop, because this manager has no tree 0 until a load has filled it.
    state.counters["qtr bytes"] = static_cast<double>(files[0].size());
    state.counters["nodes"] = manager.getTree(0)->getNodeCount();
    state.counters["leaf"] = manager.getTree(0)->getLeafIndexCount();
}
BENCHMARK(BM_LoadPairFromBytes)->Unit(benchmark::kMicrosecond);

void BM_LoadPairWithFread(benchmark::State& state)
{
    SavedPair& pair = savedPair();
    // Kept outside the loop so that its capacity is reused. Growing still zero-fills the added
    // bytes, so when the two files differ in size, that small cost recurs on each pass.
    std::vector<char> bytes;
    for (auto _ : state) {
        for (const char* extension : {".qtr", ".clb"}) {
            const std::string path = pair.folder + "/AIPathFinding/Infantry" + extension;
            std::FILE* file = std::fopen(path.c_str(), "rb");
            std::fseek(file, 0, SEEK_END);
            bytes.resize(static_cast<std::size_t>(std::ftell(file)));
            std::fseek(file, 0, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
        }
    }
}
BENCHMARK(BM_LoadPairWithFread)->Unit(benchmark::kMicrosecond);

} // namespace
