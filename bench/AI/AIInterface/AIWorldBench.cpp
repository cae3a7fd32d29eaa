// The world as the AI sees it:
// - the terrain triangulation of 512², 1024² and 2048² grid points beside
//   the memory floor: a bare loop writing the same numbers of vertices,
//   edges and triangles into reserved vectors in the same run; the
//   counters give the triangulation's peak bytes per point (every buffer it
//   holds at once, at their sizes);
// - collectAIObjectsNear over 20,000 objects with AI objects beside the
//   object manager's own sphere query that it runs on.

#include "AI/AIInterface/AIObjectEnvironment.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/TerrainTriangulation.h"
#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"
#include "StandInRunningAI.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "WorldTestObjects.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Heights of a rolling terrain, one per grid point, read in grid order.
struct GridHeights {
    std::vector<float> values;
    std::size_t next = 0;
    explicit GridHeights(std::size_t n) : values(n)
    {
        for (std::size_t i = 0; i < n; ++i)
            values[i] = 20.0f + 10.0f * std::sin(static_cast<float>(i) * 0.001f);
    }
    static float at(void* context, float, float)
    {
        auto* self = static_cast<GridHeights*>(context);
        const float h = self->values[self->next];
        if (++self->next == self->values.size())
            self->next = 0;
        return h;
    }
};

ai::TerrainTriangulationArea squareArea(int side)
{
    ai::TerrainTriangulationArea area;
    area.cellX = area.cellZ = 2.0f;
    area.lower = math::Vec2(0.0f, 0.0f);
    area.upper = math::Vec2(2.0f * static_cast<float>(side - 1), 2.0f * static_cast<float>(side - 1));
    area.clip = {-1.0e9f, -1.0e9f, 1.0e9f, 1.0e9f};
    return area;
}

void BM_Triangulate(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const ai::TerrainTriangulationArea area = squareArea(side);
    const std::size_t n = static_cast<std::size_t>(side) * side;
    GridHeights heights(n);
    std::size_t peak = 0;
    for (auto _ : state) {
        ai::AITerrainVertices vertices;
        ai::AITerrainEdges edges;
        ai::AITerrainTriangles triangles;
        ai::triangulateTerrain(area, &GridHeights::at, &heights, vertices, edges, triangles);
        benchmark::DoNotOptimize(triangles.size());
        const std::size_t slots = edges.capacity();
        // Vertices, the index grid, edges, the edge-slot table and the block
        // of triangle nodes are alive together.
        peak = vertices.capacity() * sizeof(math::Vec3) + n * sizeof(int) + edges.capacity() * sizeof(ai::AITerrainEdge) +
               slots * sizeof(int) + triangles.capacity() * ai::AITerrainTriangles::nodeBytes();
        state.PauseTiming();
        { ai::AITerrainTriangles gone = std::move(triangles); }
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(n);
    state.counters["peak_bytes_per_point"] = static_cast<double>(peak) / static_cast<double>(n);
}

// The floor: the same numbers of vertices, edges and triangles written into
// vectors reserved beforehand.
void BM_TriangulateFloor(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const std::size_t n = static_cast<std::size_t>(side) * side;
    const std::size_t edgeCount = static_cast<std::size_t>(side - 1) * (3 * side - 1);
    const std::size_t triangleCount = 2 * static_cast<std::size_t>(side - 1) * (side - 1);
    GridHeights heights(n);
    for (auto _ : state) {
        std::vector<math::Vec3> vertices;
        std::vector<ai::AITerrainEdge> edges;
        std::vector<ai::AITerrainTriangle> triangles;
        vertices.reserve(n);
        edges.reserve(edgeCount);
        triangles.reserve(triangleCount);
        for (std::size_t i = 0; i < n; ++i)
            vertices.push_back(math::Vec3(static_cast<float>(i), GridHeights::at(&heights, 0.0f, 0.0f), 1.0f));
        for (std::size_t i = 0; i < edgeCount; ++i)
            edges.push_back(ai::AITerrainEdge{static_cast<int>(i), static_cast<int>(i + 1)});
        for (std::size_t i = 0; i < triangleCount; ++i)
            triangles.push_back(ai::AITerrainTriangle{{static_cast<int>(i), static_cast<int>(i + 1), 0}});
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["points"] = static_cast<double>(n);
}

BENCHMARK(BM_Triangulate)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateFloor)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

constexpr int kObjects = 20000;

// 20,000 objects with AI objects on a 200 x 100 grid, 4 apart, in the
// object manager's grid; made once for the process.
struct PopulatedWorld {
    PopulatedWorld()
    {
        core::g_classManager = new core::ClassManager();
        settings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        library = new ai::test::RecordingKnowledgeLibrary(core::g_classManager);
        library->keepCalls = false;
        core::g_classManager->registerSimpleSingleton("AI", static_cast<ai::IAI*>(&aiObject));
        objects = new world::ObjectManager();
        world::g_objectManager = objects;
        objects->initGrid(math::Vec2(-50.0f, -50.0f), math::Vec2(850.0f, 450.0f), 0, math::Vec3());
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
        ai::AITemplateManager::get()->createTemplate("unit");
        objectTemplate = new worldtest::TestTemplate("crate");
        for (int i = 0; i < kObjects; ++i) {
            auto* object = new worldtest::CountingObject(objectTemplate);
            object->setAbsolutePosition(
                math::Vec3(static_cast<float>(i % 200) * 4.0f, 1.0f, static_cast<float>(i / 200) * 4.0f));
            object->updateFlags(world::OFIsActive | world::OFIsInGrid | world::OFIsRoot | world::OFHasCollision, 0);
            manager->attachAIObject(object, "unit");
        }
        objects->processCullerUpdates();
        environment = manager->getObjectEnvironment();
    }

    ai::test::StandInRunningAI aiObject;
    ai::test::RecordingAISettings* settings = nullptr;
    ai::test::RecordingKnowledgeLibrary* library = nullptr;
    world::ObjectManager* objects = nullptr;
    ai::GameAIManager* manager = nullptr;
    worldtest::TestTemplate* objectTemplate = nullptr;
    ai::AIObjectEnvironment* environment = nullptr;
};

PopulatedWorld& world()
{
    static PopulatedWorld* made = new PopulatedWorld();
    return *made;
}

// Spheres of radius 40 around points spread over the grid.
math::Vec3 centre(int step)
{
    return math::Vec3(static_cast<float>((step * 37) % 800), 1.0f, static_cast<float>((step * 53) % 400));
}

void BM_CollectAIObjectsNear(benchmark::State& state)
{
    PopulatedWorld& w = world();
    std::vector<ai::IAIObject*> out;
    int step = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        out.clear();
        w.environment->collectAIObjectsNear(out, centre(step++), 40.0f, nullptr);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_ObjectManagerQuerySphere(benchmark::State& state)
{
    PopulatedWorld& w = world();
    world::ObjectList out;
    int step = 0;
    std::size_t found = 0;
    world::ObjectFilter roots(world::OFIsRoot);
    for (auto _ : state) {
        w.objects->querySphere(centre(step++), 40.0f, out, &roots, false);
        found += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_CollectAIObjectsNear);
BENCHMARK(BM_ObjectManagerQuerySphere);

} // namespace
