// The path-finding console commands of the AI library, run by its loaded
// file in the program's console, in one run beside their peers:
//  - "AIPathFinding.loadQuadTrees" of the sample level's committed
//    navigation data (two maps) beside the same files read by a quad tree
//    manager called directly in the same library copy; the counter "ratio"
//    is the console's time over the direct reads';
//  - 10,000 "AIPathFinding.map." parameter lines beside 10,000 server
//    setting lines (sv.) of the same arity; "ratio" is the path-finding
//    lines' time per line over the settings lines'.
// The library file is the test hooks build (the library's sources and the
// hooks that make the direct call). The game names no level folder here,
// so the manager reads its maps below the file manager's folder, which is
// the sample level's.

#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "EngineServiceStandIns.h"
#include "FolderFileManager.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Platform/DynamicLibrary.h"
#include "SettingLinesPeer.h"
#include "TestHooks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10000;

using Init = bool (*)(core::ClassManager*);
using Deinit = void (*)();

struct PathConsoleWorld {
    PathConsoleWorld()
    {
        game::serverSettings();
        game::addServerSettingsCommands(settingsCommands);
        registry.registerMethods(settingsCommands);
        fileManagerVariable = &files;
        classes->registerSingleton({"FileManager", &fileManagerVariable, 0, 0, core::SRFExternal});
        services = std::make_unique<ai::test::EngineServiceStandIns>(*classes, &settingsStandIn, &registry,
                                                                     std::set<std::string>{},
                                                                     static_cast<io::IConsole*>(&console));
        library = platform::openLibrary(std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so");
        if (!library)
            return;
        auto init = reinterpret_cast<Init>(platform::librarySymbol(library, "initDll"));
        deinit = reinterpret_cast<Deinit>(platform::librarySymbol(library, "deinitDll"));
        auto hooksFunction =
            reinterpret_cast<ai::test::BotmindTestHooksFunction>(platform::librarySymbol(library, "botmindTestHooks"));
        if (!init || !deinit || !hooksFunction || !init(classes))
            return;
        hooks = hooksFunction();
        aiObject = static_cast<ai::IAI*>(classes->getSimpleSingleton("AI"));
        // With the strategic layer: the path-finding manager exists.
        if (!aiObject || !aiObject->init(false, false))
            return;
        ready = line("AIPathFinding.createMap Infantry") == "1" && line("AIPathFinding.createMap Vehicle") == "1";
    }
    ~PathConsoleWorld()
    {
        if (aiObject)
            aiObject->shutdown();
        if (deinit)
            deinit();
        if (library)
            platform::closeLibrary(library);
        registry.unregisterMethods(settingsCommands);
        services.reset();
        classes->release();
    }
    std::string line(const std::string& text, int mask = 3)
    {
        std::string answer;
        console.handleCommand(text, answer, mask);
        return answer;
    }

    core::ClassManager* classes = new core::ClassManager();
    // Reads from the sample level's folder; nothing is written.
    io::test::FolderFileManager files{{std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Levels/sample_flats"},
                                      std::filesystem::temp_directory_path().string()};
    void* fileManagerVariable = nullptr;
    int settingsStandIn = 0;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    io::ConsoleMethodList settingsCommands;
    std::unique_ptr<ai::test::EngineServiceStandIns> services;
    void* library = nullptr;
    Deinit deinit = nullptr;
    const ai::test::BotmindTestHooks* hooks = nullptr;
    ai::IAI* aiObject = nullptr;
    bool ready = false;
};

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadQuadTreesThroughTheConsoleBesideDirectLoads(benchmark::State& state)
{
    PathConsoleWorld world;
    if (!world.ready) {
        state.SkipWithError("the AI library did not start with its path-finding manager");
        return;
    }
    // Both ways read the committed pair of each map.
    world.line("AIPathFinding.loadQuadTrees");
    world.line("AIPathFinding.activeMap Infantry");
    if (std::atoi(world.line("AIPathFinding.map.getPolygonDebug 0/0/0").c_str()) < 0 ||
        world.hooks->loadQuadTreesDirect("", "Infantry") < 1 || world.hooks->loadQuadTreesDirect("", "Vehicle") < 1) {
        state.SkipWithError("the sample level's navigation data did not load");
        return;
    }
    double console = 0;
    double direct = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(world.line("AIPathFinding.loadQuadTrees"));
        console += seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(world.hooks->loadQuadTreesDirect("", "Infantry"));
        benchmark::DoNotOptimize(world.hooks->loadQuadTreesDirect("", "Vehicle"));
        direct += seconds(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["console_us"] = console / iterations * 1e6;
    state.counters["direct_us"] = direct / iterations * 1e6;
    state.counters["ratio"] = console / direct;
}
BENCHMARK(BM_LoadQuadTreesThroughTheConsoleBesideDirectLoads)->Unit(benchmark::kMicrosecond);

void BM_PathFindingParameterLinesBesideSettingLines(benchmark::State& state)
{
    PathConsoleWorld world;
    if (!world.ready) {
        state.SkipWithError("the AI library did not start with its path-finding manager");
        return;
    }
    const char* const pathForms[] = {"AIPathFinding.map.radius 0.", "AIPathFinding.map.headClearance 1",
                                     "AIPathFinding.map.maxDepthInTree ", "AIPathFinding.map.allowedHeightDiff 0."};
    const std::vector<std::string> pathScript = ai::bench::formLines(pathForms, kLines);
    const std::vector<std::string> svScript = ai::bench::formLines(ai::bench::kSettingForms, kLines);
    ai::bench::runBesideSettingLines(state, world.console, pathScript, svScript,
                                     {&pathScript[0], &pathScript[2], &svScript[0], &svScript[2]}, "path");
}
BENCHMARK(BM_PathFindingParameterLinesBesideSettingLines)->Unit(benchmark::kMillisecond);

} // namespace
