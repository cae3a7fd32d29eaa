// World objects: creation and destruction through the object cache and
// without it, and one object manager update over 10,000 objects.

#include "Core/SettingsRepository.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include "../../../tests/Scene/Object/WorldTestObjects.h"

#include <benchmark/benchmark.h>

namespace {

using worldtest::TestTemplate;

struct World {
    explicit World(bool useCache)
    {
        repository = core::createSettingsRepository();
        repository->setBool("GSUseObjectCache", useCache);
        world::setWorldGame(&game);
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        objectTemplate = new TestTemplate("crate", 38014, 1);
        objectTemplate->childCount = 2;
        childTemplate = new TestTemplate("part", 38014, 2);
        objectTemplate->childTemplate = childTemplate;
    }
    ~World()
    {
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
        objectTemplate->release();
        childTemplate->release();
        repository->release();
        core::g_settingsRepository = nullptr;
    }

    worldtest::TestGame game;
    core::SettingsRepository* repository;
    world::ObjectManager* manager;
    TestTemplate* objectTemplate;
    TestTemplate* childTemplate;
};

void createAndDestroy(benchmark::State& state, bool useCache)
{
    World w(useCache);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            world::IObject* object = w.manager->createObject(w.objectTemplate, 0, nullptr);
            w.manager->deleteObject(object);
        }
        w.manager->update(1.0f / 30.0f, 0, 3);
        w.manager->processCullerUpdates();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_CreateDestroyCached(benchmark::State& state)
{
    createAndDestroy(state, true);
}
BENCHMARK(BM_CreateDestroyCached);

void BM_CreateDestroyUncached(benchmark::State& state)
{
    createAndDestroy(state, false);
}
BENCHMARK(BM_CreateDestroyUncached);

void BM_UpdateTenThousand(benchmark::State& state)
{
    World w(false);
    w.objectTemplate->childCount = 0;
    for (int i = 0; i < 10000; ++i)
        w.manager->createObject(w.objectTemplate, 0, nullptr)->updateFlags(world::OFHasUpdate, 0);
    w.manager->processCullerUpdates();
    for (auto _ : state)
        w.manager->update(1.0f / 30.0f, 0, 3);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_UpdateTenThousand);

} // namespace
