// The AI library's console commands in the real console: 10,000 lines of the
// AutoControllerTemplate group (one-argument property sets on the active
// template), run by the real libbotmind.so loaded as the server loads it,
// beside 10,000 server setting lines of the same arity (sv.) in the same
// console, in one run. The counter "ratio" is the AI lines' time per line
// over the settings lines'. A second row runs a 600-line AI settings
// script (aiSettings lines of the forms a level's AI script uses) beside 600
// server setting lines in the same way.

#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "EngineServiceStandIns.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Platform/DynamicLibrary.h"
#include "SettingLinesPeer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10000;
constexpr int kScriptLines = 600;

using Init = bool (*)(core::ClassManager*);
using Deinit = void (*)();

// The program side (class manager, console registry and console, the
// server settings and their commands) and the AI library loaded into it
// with its AI object started and one template active.
struct ConsoleWorld {
    ConsoleWorld()
    {
        game::serverSettings();
        game::addServerSettingsCommands(settingsCommands);
        registry.registerMethods(settingsCommands);
        services = std::make_unique<ai::test::EngineServiceStandIns>(*classes, &settingsStandIn, &registry,
                                                                     std::set<std::string>{},
                                                                     static_cast<io::IConsole*>(&console));
        library = platform::openLibrary(std::string(QV_BIN_DIR) + "/libbotmind.so");
        if (!library)
            return;
        auto init = reinterpret_cast<Init>(platform::librarySymbol(library, "initDll"));
        deinit = reinterpret_cast<Deinit>(platform::librarySymbol(library, "deinitDll"));
        if (!init || !deinit || !init(classes))
            return;
        aiObject = static_cast<ai::IAI*>(classes->getSimpleSingleton("AI"));
        if (!aiObject || !aiObject->init(true, false))
            return;
        std::string answer;
        console.handleCommand("AutoControllerTemplate.create BenchNest", answer, 2);
        ready = answer == "AutoControllerTemplate 'BenchNest' successfully created";
    }
    ~ConsoleWorld()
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

    core::ClassManager* classes = new core::ClassManager();
    int settingsStandIn = 0;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    io::ConsoleMethodList settingsCommands;
    std::unique_ptr<ai::test::EngineServiceStandIns> services;
    void* library = nullptr;
    Deinit deinit = nullptr;
    ai::IAI* aiObject = nullptr;
    bool ready = false;
};

// One iteration: both scripts, their time per line, and the ratio.
void BM_AutoControllerTemplateLinesBesideSettingLines(benchmark::State& state)
{
    ConsoleWorld world;
    if (!world.ready) {
        state.SkipWithError("the AI library did not start");
        return;
    }
    const char* const aiForms[] = {"AutoControllerTemplate.accuracy 0.", "AutoControllerTemplate.fov 1",
                                   "AutoControllerTemplate.operatesAlone ", "AutoControllerTemplate.reactionTime 0."};
    const std::vector<std::string> aiScript = ai::bench::formLines(aiForms, kLines);
    const std::vector<std::string> svScript = ai::bench::formLines(ai::bench::kSettingForms, kLines);
    ai::bench::runBesideSettingLines(state, world.console, aiScript, svScript,
                                     {&aiScript[0], &aiScript[2], &svScript[0], &svScript[2]}, "ai");
}
BENCHMARK(BM_AutoControllerTemplateLinesBesideSettingLines)->Unit(benchmark::kMillisecond);

// One iteration: a 600-line AI settings script and 600 setting lines.
void BM_AISettingsScriptBesideSettingLines(benchmark::State& state)
{
    ConsoleWorld world;
    if (!world.ready) {
        state.SkipWithError("the AI library did not start");
        return;
    }
    for (const char* setup : {"aiSettings.setVehicle Jeep", "aiSettings.createVehicleGroup Ground"}) {
        std::string answer;
        world.console.handleCommand(setup, answer, ai::bench::kConsoleMask);
    }
    const char* const aiForms[] = {"aiSettings.setVehicleMaterialCost Jeep Road 0.", "aiSettings.setViewDistance 1",
                                   "aiSettings.maxBotsIncludeHumans ", "aiSettings.setMaxNBots 1"};
    const std::vector<std::string> aiScript = ai::bench::formLines(aiForms, kScriptLines);
    const std::vector<std::string> svScript = ai::bench::formLines(ai::bench::kSettingForms, kScriptLines);
    ai::bench::runBesideSettingLines(state, world.console, aiScript, svScript,
                                     {&aiScript[0], &aiScript[1], &aiScript[2], &aiScript[3], &svScript[0]}, "ai");
}
BENCHMARK(BM_AISettingsScriptBesideSettingLines)->Unit(benchmark::kMicrosecond);

} // namespace
