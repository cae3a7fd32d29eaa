// World objects: creation and destruction through the object cache and
// without it, one object manager update over 10,000 objects, and the
// deletion of every template at exit (8,000 to 32,000 templates, each with
// an alias).

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Core/SettingsRepository.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/WorldServices.h"

#include "../../../tests/Scene/Object/WorldTestObjects.h"

#include <benchmark/benchmark.h>

namespace {

using worldtest::TestTemplate;

// Fixture for the object benchmarks. The constructor publishes its game and manager through world
// globals, so only one World can be in use at a time. The destructor shuts the manager down while
// those globals are still set, and releases the templates only after the manager.
struct World {
    explicit World(bool useCache)
    {
        repository = core::createSettingsRepository();
        // Set before the manager exists, so the choice is in place for whatever the manager
        // creates.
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
        // Cleared so that the global does not keep pointing at the repository released just above.
        core::g_settingsRepository = nullptr;
    }

    worldtest::TestGame game;
    core::SettingsRepository* repository;
    world::ObjectManager* manager;
    TestTemplate* objectTemplate;
    TestTemplate* childTemplate;
};

// Times 100 create and delete pairs per iteration, each object deleted before the next is made.
void createAndDestroy(benchmark::State& state, bool useCache)
{
    World w(useCache);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            world::IObject* object = w.manager->createObject(w.objectTemplate, 0, nullptr);
            w.manager->deleteObject(object);
        }
        // The update and the culler pass sit inside the timed loop, so each counted pair also
        // carries a hundredth of their cost.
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
    // Overrides the two children World asks for, before the first object is made, to match the
    // 10,000 items counted below.
    w.objectTemplate->childCount = 0;
    for (int i = 0; i < 10000; ++i)
        w.manager->createObject(w.objectTemplate, 0, nullptr)->updateFlags(world::OFHasUpdate, 0);
    // Handles culler work left by the creation loop, so that the first timed update does not start
    // with it pending.
    w.manager->processCullerUpdates();
    for (auto _ : state)
        w.manager->update(1.0f / 30.0f, 0, 3);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_UpdateTenThousand);

// One template kind the class manager makes.
void* createBenchTemplate(int interfaceId, core::IRefCounted* outer)
{
    // A request with an outer object gets null, and nothing is allocated.
    return outer ? nullptr : core::queryNewObject(new TestTemplate(""), interfaceId);
}

class KindModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override { return id == 1 || id == core::kIdModule ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({38014, "vosk.zum.world.ObjectTemplate.SimpleObject", &createBenchTemplate});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

// Installs its own class manager for the run and puts the saved one back at the end, since the
// global is shared by the whole program.
void BM_DeleteTemplatesAtExit(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto* classes = new core::ClassManager();
    core::ClassManager* savedClasses = core::g_classManager;
    core::g_classManager = classes;
    auto* module = new KindModule();
    classes->registerServer(module);
    for (auto _ : state) {
        // Building the templates and the final release run with the clock paused, so only
        // deleteTemplates is timed.
        state.PauseTiming();
        auto* templates = new world::ObjectTemplateManager();
        templates->registerTemplateType(38014, "SimpleObject");
        for (int i = 0; i < count; ++i) {
            // Template 7 is "t7" with alias "a7", so a count of 8000 registers 16,000 distinct
            // names.
            const std::string name = "t" + std::to_string(i);
            templates->createTemplate(38014, name);
            templates->addTemplateAlias(name, "a" + std::to_string(i));
        }
        state.ResumeTiming();
        templates->deleteTemplates(false);
        state.PauseTiming();
        templates->release();
        state.ResumeTiming();
    }
    classes->unregisterServer(module);
    module->release();
    classes->release();
    core::g_classManager = savedClasses;
    // Counts templates, not their aliases.
    state.SetItemsProcessed(state.iterations() * count);
}
// The second size is four times the first: with linear deletion the time also grows about fourfold
// and the item rate stays level.
BENCHMARK(BM_DeleteTemplatesAtExit)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace
