// Scattered spawn placements per second: a spawn point with scattering on
// a flat world with 200 crates around it, each placement up to five
// candidates tested with ray and line queries against the object manager;
// the check whether a point takes a player (nothing in its way); and one
// simulation step of 20 control points whose flags move (its time over
// 33.3 ms is its share of the step).

#include "Core/Math/Matrix.h"
#include "Core/SettingsRepository.h"
#include "Core/Vars.h"
#include "Game/GameLogic/SpawnSystem/ControlPoint.h"
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/GameLogic/SpawnSystem/SpawnPointTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include "../../../../tests/Game/GameLogic/NeutralGameLogic.h"
#include "../../../../tests/Scene/Object/WorldTestObjects.h"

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
    game::g_gameLogic = saved;
    w.manager->shutdown();
    pointTemplate->release();
}
BENCHMARK(BM_ControlPointStep);

} // namespace
