// The game logic's costs: the object-script pass of a level load (every
// .con file below Objects/ run through the console) in lines per second,
// beside the console's raw rate for the same lines in the same run; and the
// server game logic's update with 64 players in a running round, as a share
// of the 33.3 ms simulation step.

#include "GameLogicTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::test::GameLogicEnvironment;

constexpr int kBenchScriptFiles = 40;
constexpr int kBenchTemplatesPerFile = 25;

// One template: its creation and four property lines.
std::string benchTemplateLines(int file, int index)
{
    const std::string name = "bench_t" + std::to_string(file) + "_" + std::to_string(index);
    return "ObjectTemplate.create SimpleObject " + name + "\n" + "ObjectTemplate.createNotInGrid 0\n" +
           "ObjectTemplate.isDestructable 1\n" + "ObjectTemplate.castsDynamicShadow 0\n" +
           "ObjectTemplate.preCacheObject 1\n";
}

constexpr int kBenchLinesPerTemplate = 5;

// The world of a level load: the game-logic environment with the world,
// template and physics modules.
struct BenchWorld {
    GameLogicEnvironment g;
    game::test::WorldModules world;
};

void BM_ObjectScriptPass(benchmark::State& state)
{
    BenchWorld w;
    for (int f = 0; f < kBenchScriptFiles; ++f) {
        std::string text;
        for (int t = 0; t < kBenchTemplatesPerFile; ++t)
            text += benchTemplateLines(f, t);
        w.g.env.write((f % 4 == 0 ? "Objects/common/f" : "Objects/kit/f") + std::to_string(f) + ".con", text);
    }
    game::ServerGameLogic& logic = w.g.createServerGameLogic();
    const long long lines = static_cast<long long>(kBenchScriptFiles) * kBenchTemplatesPerFile * kBenchLinesPerTemplate;
    for (auto _ : state) {
        if (!logic.runObjectScripts("Objects/"))
            state.SkipWithError("the object scripts failed");
        state.PauseTiming();
        if (!world::g_objectTemplateManager->findTemplate("bench_t39_24"))
            state.SkipWithError("the object scripts made no templates");
        world::g_objectTemplateManager->deleteTemplates(false);
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ObjectScriptPass)->Unit(benchmark::kMillisecond);

void BM_ConsoleRawLines(benchmark::State& state)
{
    BenchWorld w;
    // The same text, one execution per file, without listing, sorting or
    // reading files.
    std::vector<std::string> texts;
    long long lines = 0;
    for (int f = 0; f < kBenchScriptFiles; ++f) {
        std::string text;
        for (int t = 0; t < kBenchTemplatesPerFile; ++t)
            text += benchTemplateLines(f, t);
        texts.push_back(text);
        lines += static_cast<long long>(kBenchTemplatesPerFile) * kBenchLinesPerTemplate;
    }
    io::IConsole* console = io::g_mainConsole;
    for (auto _ : state) {
        std::string output;
        for (const std::string& text : texts)
            console->execute(text, output, false, false, false, false, true);
        state.PauseTiming();
        if (!world::g_objectTemplateManager->findTemplate("bench_t39_24"))
            state.SkipWithError("the lines made no templates");
        world::g_objectTemplateManager->deleteTemplates(false);
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConsoleRawLines)->Unit(benchmark::kMillisecond);

void BM_ServerUpdate64Players(benchmark::State& state)
{
    GameLogicEnvironment g;
    g.env.settings->numPlayersNeededToStart = 1;
    g.env.settings->startDelay = 0;
    g.env.settings->timeLimit = 0;
    g.env.write("Levels/b/Init.con", "rem bench level\n");
    game::ServerGameLogic& logic = g.createServerGameLogic();
    logic.loadLevel("Levels/b/");
    for (int i = 0; i < 64; ++i)
        g.addPlayer("p" + std::to_string(i), 1 + i % 2);
    for (int i = 0; i < 6 && logic.getRoundPhase() != 3; ++i)
        logic.update(1.0f / 30.0f);
    logic.setSomeoneSpawned(true);
    logic.setTicketChangePerSecond(1, -0.5f);
    g.scores.tickets[0] = 9999;
    for (auto _ : state) {
        logic.update(1.0f / 30.0f);
        benchmark::DoNotOptimize(core::getTick());
    }
    if (logic.getRoundPhase() != 3)
        state.SkipWithError("the round did not run");
    // The time of one update as a share of the 33.3 ms step, in percent.
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServerUpdate64Players);

} // namespace
