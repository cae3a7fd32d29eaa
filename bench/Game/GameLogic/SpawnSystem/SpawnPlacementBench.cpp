// Spawning's cost: scattered spawn placements per second (a spawn point
// with scattering on in a flat world with 200 crates around it, each
// placement up to five candidates tested with ray and line queries against
// the object manager); the check whether a point takes a player (nothing in
// its way); one simulation step of 20 control points whose flags move; and
// one simulation step of 50 object spawners as they stand in play, made
// from their template through the content commands, each with its vehicle
// made and standing within its radius. The two steps report their time as
// a share of the 33.3 ms simulation step. The state capture of a level's 25
// spawn groups (66 points among the crates), as each server step's state
// collection makes it, beside the same captures with the two world size
// settings looked up by name in each, as every capture did before.

#include "Core/Math/Matrix.h"
#include "Core/SettingsRepository.h"
#include "Core/Vars.h"
#include "Game/GameLogic/SpawnSystem/ControlPoint.h"
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Core/ClassManager.h"

#include "../../../../tests/Game/GameLogic/NeutralGameLogic.h"
#include "../../../../tests/Game/GameLogic/SpawnSystem/SpawnSystemScope.h"
#include "../../../../tests/Game/GameLogic/SpawnSystem/SpawnerServer.h"
#include "../../../../tests/Game/Objects/Game/GameTemplateWorld.h"
#include "../../../../tests/Scene/Object/WorldTestObjects.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct SpawnBenchWorld {
    SpawnBenchWorld()
    {
        repository = core::createSettingsRepository();
        world::setWorldGame(&game);
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
        game::runSpawnSystemRegistrations();
        crate = new worldtest::TestTemplate("crate", 38014, 1);
        for (int i = 0; i < 200; ++i) {
            math::Mat4 at = math::Mat4::identity();
            at.setTranslation(math::Vec3(static_cast<float>(i % 20) * 3.0f - 30.0f, 1.0f,
                                         static_cast<float>(i / 20) * 3.0f - 15.0f));
            world::IObject* o = manager->createObject(crate, 0, &at);
            o->updateFlags(world::OFIsActive | world::OFIsInGrid | world::OFHasCollision, 0);
            manager->queueCullerUpdate(o);
        }
        manager->processCullerUpdates();
        pointTemplate = new game::SpawnPointTemplate();
        pointTemplate->scatterSpawnPositions = true;
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(0.0f, 1.0f, 0.0f));
        point = static_cast<game::SpawnPoint*>(
            static_cast<game::ISpawnPoint*>(manager->createObject(pointTemplate, 0, &at)->queryInterface(
                game::kIdSpawnPoint)));
    }
    ~SpawnBenchWorld()
    {
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
        pointTemplate->release();
        crate->release();
        repository->release();
        core::g_settingsRepository = nullptr;
    }

    worldtest::TestGame game;
    core::SettingsRepository* repository;
    world::ObjectManager* manager;
    worldtest::TestTemplate* crate;
    game::SpawnPointTemplate* pointTemplate;
    game::SpawnPoint* point = nullptr;
};

void BM_ScatteredSpawnPlacement(benchmark::State& state)
{
    SpawnBenchWorld w;
    math::Vec3 p;
    std::int64_t placed = 0;
    for (auto _ : state) {
        placed += w.point->getSpawnPosition(p, false, false) ? 1 : 0;
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["placed"] = static_cast<double>(placed);
}
BENCHMARK(BM_ScatteredSpawnPlacement);

void BM_SpawnPointTakesAPlayer(benchmark::State& state)
{
    SpawnBenchWorld w;
    w.pointTemplate->scatterSpawnPositions = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.point->canSpawn(false, 1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpawnPointTakesAPlayer);

class SpawnBenchLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return true; }
};

// 20 points whose progress keeps moving up and down: the per-step update of
// each, its flag placed at the new height.
void BM_ControlPointStep(benchmark::State& state)
{
    SpawnBenchWorld w;
    SpawnBenchLogic logic;
    game::IGameLogic* saved = game::g_gameLogic;
    game::g_gameLogic = &logic;
    auto* pointTemplate = new game::ControlPointTemplate();
    std::vector<game::ControlPoint*> points;
    for (int i = 0; i < 20; ++i) {
        world::IObject* o = w.manager->createObject(pointTemplate, 0, nullptr);
        points.push_back(static_cast<game::ControlPoint*>(
            static_cast<game::IControlPoint*>(o->queryInterface(game::kIdControlPoint))));
    }
    for (auto _ : state) {
        for (game::ControlPoint* p : points) {
            if (p->getTakeOverChangePerSecond() == 0.0f)
                p->setTakeOverChangePerSecond(p->getProgress() >= 1.0f ? -0.5f : 0.5f);
            p->update(1.0f / 30.0f, 0);
        }
    }
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    game::g_gameLogic = saved;
    w.manager->shutdown();
    pointTemplate->release();
}
BENCHMARK(BM_ControlPointStep);

// Each step's capture of the level's 25 spawn groups (one per control
// point), 66 points spread over 120 m with the crates in the middle: a group's capture asks whether
// a player could spawn at any of its points and quantises its position by
// the world size. Argument 0 is the peer: each capture also looks the two
// world size settings up by name, as it did before they were kept (the
// peer's captures include the kept values' check, a few nanoseconds).
void BM_SpawnGroupCaptures(benchmark::State& state)
{
    SpawnBenchWorld w;
    const bool byName = state.range(0) == 0;
    SpawnBenchLogic logic;
    game::IGameLogic* savedLogic = game::g_gameLogic;
    game::g_gameLogic = &logic;
    auto* spawns = new game::SpawnManager();
    game::ISpawnManager* savedSpawns = game::g_spawnManager;
    game::g_spawnManager = spawns;
    w.repository->setInt("GLSWorldSizeX", 2048);
    w.repository->setInt("GLSWorldSizeZ", 2048);
    constexpr int kGroups = 25;
    constexpr int kPoints = 66;
    std::vector<game::SpawnPointTemplate*> templates;
    for (int g = 0; g < kGroups; ++g) {
        templates.push_back(new game::SpawnPointTemplate());
        templates.back()->controlPointId = g + 1;
    }
    for (int i = 0; i < kPoints; ++i) {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(static_cast<float>(i % 11) * 12.0f - 60.0f, 1.0f,
                                     static_cast<float>(i / 11) * 20.0f - 60.0f));
        w.manager->createObject(templates[static_cast<std::size_t>(i % kGroups)], 0, &at);
    }
    std::vector<game::SpawnGroup*> groups;
    for (int g = 0; g < kGroups; ++g)
        if (game::SpawnGroup* group = spawns->getGroup(spawns->getControlPointGroupId(g + 1, 0)))
            groups.push_back(group);
    if (groups.size() != kGroups)
        state.SkipWithError("the spawn points did not make their 25 groups");
    std::uint32_t changed = 0;
    for (auto _ : state) {
        for (game::SpawnGroup* group : groups) {
            std::uint32_t mask = 0;
            group->captureState(mask);
            changed |= mask;
            if (byName) {
                benchmark::DoNotOptimize(w.repository->getInt("GLSWorldSizeX", 1024));
                benchmark::DoNotOptimize(w.repository->getInt("GLSWorldSizeZ", 1024));
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(changed);
    state.counters["groups"] = static_cast<double>(groups.size());
    w.manager->shutdown();
    spawns->release();
    game::g_spawnManager = savedSpawns;
    game::g_gameLogic = savedLogic;
    for (game::SpawnPointTemplate* t : templates)
        t->release();
}
BENCHMARK(BM_SpawnGroupCaptures)->ArgName("kept_sizes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void spawnerBenchRun(templatetest::TemplateWorld& w, const std::string& text)
{
    std::string output;
    w.console.execute(text + "\n", output, false, false, false, false, true);
}

// 50 spawners of the sample level's kind (a vehicle per team, a radius of
// 8, 15 to 30 s between vehicles), half of them per team, 20 m apart; the
// first step makes each one's vehicle, which then stands where it was made.
// Each step is then what a spawner does through most of a round: its
// vehicle is looked up, found whole and within its radius, so it waits.
void BM_FiftyObjectSpawnersStep(benchmark::State& state)
{
    gametemplatetest::GameTemplates::registerCommands();
    templatetest::TemplateWorld w;
    w.start();
    gametemplatetest::GameTemplates gameTemplates;
    gameTemplates.start(w);
    auto* logic = new spawntest::SpawnerLogic();
    spawntest::SpawnSystemScope spawning;
    spawning.open(w.classes, logic);
    spawntest::SpawnerGameServer server;
    core::IRefCounted* serverPointer = nullptr;
    spawntest::publishGameServer(w.classes, &server, serverPointer);
    w.objects->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
    for (const char* line :
         {"ObjectTemplate.create PlayerControlObject bench_carrier", "ObjectTemplate.create ObjectSpawner bench_spawner",
          "ObjectTemplate.setObjectTemplate 1 bench_carrier", "ObjectTemplate.setObjectTemplate 2 bench_carrier",
          "ObjectTemplate.teamOnVehicle 1", "ObjectTemplate.minSpawnDelay 15", "ObjectTemplate.maxSpawnDelay 30",
          "ObjectTemplate.radius 8"})
        spawnerBenchRun(w, line);

    std::vector<game::ObjectSpawner*> spawners;
    for (int i = 0; i < 50; ++i) {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(static_cast<float>(i % 10) * 20.0f - 90.0f, 1.0f,
                                     static_cast<float>(i / 10) * 20.0f - 40.0f));
        world::IObject* o = w.objects->createObject(w.templates->findTemplate("bench_spawner"), 0, &at);
        auto* s = o ? static_cast<game::ObjectSpawner*>(
                          static_cast<game::IObjectSpawner*>(o->queryInterface(game::kIdObjectSpawner)))
                    : nullptr;
        if (!s) {
            state.SkipWithError("no object spawner was made");
            break;
        }
        s->setStartTeam(1 + i % 2);
        spawners.push_back(s);
    }
    // The first step makes the vehicles; the bench measures the ones after.
    for (game::ObjectSpawner* s : spawners)
        s->update(1.0f / 30.0f, 0);
    bool inPlay = spawners.size() == 50 && server.created.size() == 50;
    for (game::ObjectSpawner* s : spawners) {
        world::IObject* vehicle = s->getLastSpawnedId() == -1
                                      ? nullptr
                                      : w.objects->getObjectById(static_cast<std::uint32_t>(s->getLastSpawnedId()));
        inPlay = inPlay && vehicle &&
                 math::distance(vehicle->getAbsolutePosition(), s->getAbsolutePosition()) <= 8.0f;
    }
    if (!inPlay)
        state.SkipWithError("the spawners did not each make a vehicle that stands within their radius");

    for (auto _ : state) {
        for (game::ObjectSpawner* s : spawners)
            s->update(1.0f / 30.0f, 0);
        benchmark::ClobberMemory();
    }
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Still in play after the steps: no spawner made a second vehicle.
    if (inPlay && server.created.size() != 50)
        state.SkipWithError("a spawner made another vehicle while its first stood in its radius");

    w.objects->shutdown();
    w.classes->unregisterSingleton("Game");
    spawning.close(w.classes);
    gameTemplates.stop(w);
    w.stop();
    logic->release();
}
BENCHMARK(BM_FiftyObjectSpawnersStep);

} // namespace
