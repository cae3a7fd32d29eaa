// Weapon property lines through the real commands: a generated script of
// 100,000 lines that fills a firearm template, its fire and its ammo
// component, run by the program's console with the world and game template
// modules registered. Beside it, in the same run, the console's own rate:
// the same number of lines of one stand-in property on a plain value.

#include "../../../../tests/Scene/Object/WorldTestObjects.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/PortalModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldModule.h"
#include "Scene/Object/WorldSceneModule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;

// The program's world singletons and template modules, as the server
// registers them, for the length of one benchmark.
class WeaponBenchWorld {
public:
    WeaponBenchWorld()
    {
        game::runWorldTemplateRegistrations();
        world::runWorldStartupRegistrations();
        world::runEngineTemplateRegistrations();
        world::setWorldGame(&m_game);
        m_objects = new world::ObjectManager();
        world::g_objectManager = m_objects;
        m_classes = new core::ClassManager();
        core::g_classManager = m_classes;
        m_events = new core::EventManager();
        m_savedEvents = core::g_eventManager;
        core::g_eventManager = m_events;
        m_templates = new world::ObjectTemplateManager();
        world::g_objectTemplateManager = m_templates;
        io::g_consoleObjects = &m_registry;
        m_savedMainConsole = io::g_mainConsole;
        io::g_mainConsole = &m_console;
        m_modules = {new world::WorldSceneModule(),    new world::WorldModule(),
                     new world::PortalModule(),        new world::ObjectTemplateModule(),
                     new world::WorldEditModule(),     new world::EngineTemplateModule(),
                     new game::WorldTemplateModule()};
        for (core::IModule* m : m_modules)
            m_classes->registerServer(m);
        for (core::IModule* m : m_modules)
            m->init();
    }
    ~WeaponBenchWorld()
    {
        m_templates->deleteTemplates(false);
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            (*it)->deinit();
        io::g_consoleObjects = nullptr;
        io::g_mainConsole = m_savedMainConsole;
        m_objects->shutdown();
        m_templates->release();
        world::g_objectTemplateManager = nullptr;
        core::g_eventManager = m_savedEvents;
        m_events->release();
        for (core::IModule* m : m_modules) {
            m_classes->unregisterServer(m);
            m->release();
        }
        m_classes->release();
        core::g_classManager = nullptr;
        m_objects->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }
    WeaponBenchWorld(const WeaponBenchWorld&) = delete;
    WeaponBenchWorld& operator=(const WeaponBenchWorld&) = delete;

    io::ConsoleObjects& registry() { return m_registry; }
    io::OldConsole& console() { return m_console; }

private:
    worldtest::TestGame m_game;
    io::ConsoleObjects m_registry;
    io::OldConsole m_console{&m_registry};
    io::IConsole* m_savedMainConsole = nullptr;
    world::ObjectManager* m_objects = nullptr;
    core::ClassManager* m_classes = nullptr;
    core::EventManager* m_events = nullptr;
    core::EventManager* m_savedEvents = nullptr;
    world::ObjectTemplateManager* m_templates = nullptr;
    std::vector<core::IModule*> m_modules;
};

// The lines that make the firearm and its two components.
const char* const kWeaponBenchMake = "ObjectTemplate.create GenericFireArm bench_rifle\n"
                                     "ObjectTemplate.createComponent SingleFireComp\n"
                                     "ObjectTemplate.createComponent DefaultAmmoComp\n";

// kLines property lines on the active firearm and its fire and ammo
// components.
std::string weaponScript()
{
    std::string text;
    static const char* const forms[] = {
        "ObjectTemplate.velocity %d.5\n",
        "ObjectTemplate.delayToUse 0.%d\n",
        "ObjectTemplate.fire.roundsPerMinute %d\n",
        "ObjectTemplate.fire.fireLaunchDelay 0.%d\n",
        "ObjectTemplate.fire.projectileStartPosition 0/0.05/%d\n",
        "ObjectTemplate.fire.showWeaponAfterReloadDelay 0.%d\n",
        "ObjectTemplate.fire.fireInput PIFire\n",
        "ObjectTemplate.ammo.magSize %d\n",
        "ObjectTemplate.ammo.reloadTime 2.%d\n",
        "ObjectTemplate.ammo.changeMagAt 0.%d\n",
    };
    char buffer[128];
    for (int n = 0; n < kLines; ++n) {
        std::snprintf(buffer, sizeof(buffer), forms[n % 10], 1 + n % 997);
        text += buffer;
    }
    return text;
}

void BM_WeaponPropertyLines(benchmark::State& state)
{
    WeaponBenchWorld world;
    const std::string script = weaponScript();
    std::string output;
    world.console().execute(kWeaponBenchMake, output, false, false, false, false, true);
    output.clear();
    world.console().execute(script, output, false, false, false, false, true);
    // Every line is answered by a command and prints nothing.
    if (!output.empty()) {
        state.SkipWithError(("the script did not run as written: " + output.substr(0, 200)).c_str());
        return;
    }
    for (auto _ : state) {
        output.clear();
        world.console().execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WeaponPropertyLines)->Unit(benchmark::kMillisecond);

int g_weaponBenchValue = 0;

int weaponBenchGetValue()
{
    return g_weaponBenchValue;
}

void weaponBenchSetValue(int value)
{
    g_weaponBenchValue = value;
}

void BM_ConsoleOwnLines(benchmark::State& state)
{
    WeaponBenchWorld world;
    io::ConsoleMethodList list;
    io::ConsoleCommandBuilder b(list);
    b.object("BenchValue", 2);
    b.property("value", &weaponBenchGetValue, &weaponBenchSetValue);
    world.registry().registerMethods(list);
    std::string script;
    char buffer[64];
    for (int n = 0; n < kLines; ++n) {
        std::snprintf(buffer, sizeof(buffer), "BenchValue.value %d\n", 1 + n % 997);
        script += buffer;
    }
    std::string output;
    world.console().execute(script, output, false, false, false, false, true);
    if (!output.empty() || g_weaponBenchValue == 0) {
        state.SkipWithError(("the script did not run as written: " + output.substr(0, 200)).c_str());
        world.registry().unregisterMethods(list);
        return;
    }
    for (auto _ : state) {
        output.clear();
        world.console().execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(kLines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    world.registry().unregisterMethods(list);
}
BENCHMARK(BM_ConsoleOwnLines)->Unit(benchmark::kMillisecond);

} // namespace
