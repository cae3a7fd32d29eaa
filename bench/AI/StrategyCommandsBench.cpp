// The strategy script commands of the AI library in the real console: a
// generated strategy script of 2,000 one-argument lines of the forms a
// level's Strategies.ai uses (strategies and prerequisites created and
// tuned, conditions weighed and tuned, preceding strategies, cursor moves
// and reads), run by the real libbotmind.so loaded as the server loads it
// with its strategic layer, beside 2,000 server setting lines (sv.) of the
// same arity in the same console, in one run. The counter "ratio" is the
// strategy lines' time per line over the settings lines'. Each iteration
// starts the AI afresh (outside the timed part) so every create line makes
// what it names, as it does at a level load.

#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "EngineServiceStandIns.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Platform/DynamicLibrary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 2000;
constexpr int kBlock = 20;
constexpr int kStrategies = kLines / kBlock;
// The access of the operator's own files: the AI's commands need bit 2,
// the settings bit 1.
constexpr int kMask = 3;

using Init = bool (*)(core::ClassManager*);
using Deinit = void (*)();

struct StrategyConsoleWorld {
    StrategyConsoleWorld()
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
        ready = aiObject && restart();
    }
    ~StrategyConsoleWorld()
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

    std::string line(const std::string& text)
    {
        std::string answer;
        console.handleCommand(text, answer, kMask);
        return answer;
    }

    // The AI started afresh with its strategic layer, and the conditions
    // the script weighs (made by lines of more arguments) in place.
    bool restart()
    {
        aiObject->shutdown();
        if (!aiObject->init(false, false))
            return false;
        for (int k = 0; k < kStrategies; ++k)
            if (line("aiStrategy.createHomogenousCondition C" + std::to_string(k) + " Fuzzy DifferenceGreater Ticket") !=
                "1")
                return false;
        return true;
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

// Strategy k's block of twenty lines; the strategies and prerequisites of
// pass p carry the suffix _p.
void appendBlock(std::vector<std::string>& out, int k, int pass)
{
    const std::string suffix = "_" + std::to_string(pass);
    const std::string n = std::to_string(k) + suffix;
    const std::string digit = std::to_string(k % 10);
    const std::string s = "aiStrategy.";
    out.push_back(s + "createPrerequisite P" + n);
    out.push_back(s + "addCondition C" + std::to_string(k));
    out.push_back(s + "addCondition C" + std::to_string((k + 1) % kStrategies));
    out.push_back(s + "createStrategy S" + n);
    out.push_back(s + "setPrerequisite P" + n);
    out.push_back(s + "aggression 0." + digit);
    out.push_back(s + "timeLimit " + std::to_string(300 + k));
    out.push_back(s + "numberOfAttacks " + std::to_string(k % 4));
    out.push_back(s + "numberOfDefences " + std::to_string(k % 3));
    out.push_back(s + "setPrerequisiteWeight 1." + digit);
    out.push_back(s + "addRequiredPrecedingStrategy S" + std::to_string(k > 0 ? k - 1 : 0) + suffix);
    out.push_back(s + "addProhibitedPrecedingStrategy S" + n);
    out.push_back(s + "getTreeModifier TTNStatic");
    out.push_back(s + "setActiveCondition C" + std::to_string(k));
    out.push_back(s + "setConditionStrength Advisory");
    out.push_back(s + "targetValue 0." + digit);
    out.push_back(s + "setIsAbortCondition " + std::to_string(k % 2));
    out.push_back(s + "setActivePrerequisite P" + n);
    out.push_back(s + "setActiveStrategy S" + n);
    out.push_back(s + "enableDebug 0");
}

std::vector<std::string> strategyScript(int pass)
{
    std::vector<std::string> out;
    out.reserve(kLines);
    for (int k = 0; k < kStrategies; ++k)
        appendBlock(out, k, pass);
    return out;
}

std::vector<std::string> settingLines()
{
    const char* const forms[] = {"sv.spawnTime 1", "sv.endDelay 1", "sv.allowNoseCam ", "sv.manDownTime 1"};
    std::vector<std::string> out;
    out.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        out.push_back(std::string(forms[i % 4]) + std::to_string(i % 4 == 2 ? (i / 4) % 2 : i % 50));
    return out;
}

double runLines(StrategyConsoleWorld& world, const std::vector<std::string>& script)
{
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : script) {
        answer.clear();
        world.console.handleCommand(text, answer, kMask);
        benchmark::DoNotOptimize(answer);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One iteration: a strategy script, then the setting lines. The argument is
// the number of scripts run on one start of the AI (each with names of its
// own): 1 starts the AI afresh before every script, as a level load does
// after the previous level's AI was shut down; 10 runs ten scripts on one
// start, on a heap the earlier scripts have grown. Starts are not timed.
void BM_StrategyScriptBesideSettingLines(benchmark::State& state)
{
    StrategyConsoleWorld world;
    if (!world.ready) {
        state.SkipWithError("the AI library did not start with its strategic layer");
        return;
    }
    const int passes = static_cast<int>(state.range(0));
    std::vector<std::vector<std::string>> scripts;
    for (int pass = 0; pass < passes; ++pass)
        scripts.push_back(strategyScript(pass));
    const std::vector<std::string> settings = settingLines();
    // Every line is found and takes its argument: no refusal, and the
    // script's answers are its reads' and its preceding-strategy flags.
    for (const std::string& text : scripts[0]) {
        const std::string answer = world.line(text);
        const bool read = text.find(".getTreeModifier ") != std::string::npos;
        const bool flag = text.find("PrecedingStrategy ") != std::string::npos;
        if ((read && answer != "1") || (flag && answer != "0" && answer != "1") || (!read && !flag && !answer.empty())) {
            state.SkipWithError(("a line is refused: " + text + ": " + answer).c_str());
            return;
        }
    }
    if (world.line("aiStrategy.getActiveStrategyName") != "S" + std::to_string(kStrategies - 1) + "_0" ||
        !world.line(settings[0]).empty()) {
        state.SkipWithError("the script did not leave its last strategy current");
        return;
    }
    double strategySeconds = 0;
    double settingSeconds = 0;
    int pass = 0;
    for (auto _ : state) {
        if (pass == 0) {
            state.PauseTiming();
            if (!world.restart()) {
                state.SkipWithError("the AI did not restart");
                return;
            }
            state.ResumeTiming();
        }
        strategySeconds += runLines(world, scripts[static_cast<std::size_t>(pass)]);
        settingSeconds += runLines(world, settings);
        pass = (pass + 1) % passes;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["strategy_ns_per_line"] = strategySeconds / iterations / kLines * 1e9;
    state.counters["sv_ns_per_line"] = settingSeconds / iterations / kLines * 1e9;
    state.counters["ratio"] = strategySeconds / settingSeconds;
    state.SetItemsProcessed(state.iterations() * 2 * kLines);
}
BENCHMARK(BM_StrategyScriptBesideSettingLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One iteration: 2,000 property sets on the current strategy (no creates),
// then the setting lines; the per-line cost of the console path alone.
void BM_StrategyPropertyLinesBesideSettingLines(benchmark::State& state)
{
    StrategyConsoleWorld world;
    if (!world.ready || !world.line("aiStrategy.createStrategy S").empty()) {
        state.SkipWithError("the AI library did not start with its strategic layer");
        return;
    }
    const char* const forms[] = {"aiStrategy.aggression 0.", "aiStrategy.timeLimit 1", "aiStrategy.numberOfAttacks ",
                                 "aiStrategy.setPrerequisiteWeight 1"};
    std::vector<std::string> script;
    for (int i = 0; i < kLines; ++i)
        script.push_back(std::string(forms[i % 4]) + std::to_string(i % 50));
    const std::vector<std::string> settings = settingLines();
    if (!world.line(script[0]).empty() || !world.line(script[2]).empty()) {
        state.SkipWithError("a property line is refused");
        return;
    }
    double strategySeconds = 0;
    double settingSeconds = 0;
    for (auto _ : state) {
        strategySeconds += runLines(world, script);
        settingSeconds += runLines(world, settings);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["strategy_ns_per_line"] = strategySeconds / iterations / kLines * 1e9;
    state.counters["sv_ns_per_line"] = settingSeconds / iterations / kLines * 1e9;
    state.counters["ratio"] = strategySeconds / settingSeconds;
}
BENCHMARK(BM_StrategyPropertyLinesBesideSettingLines)->Unit(benchmark::kMillisecond);

} // namespace
