// A generated 100,000-line AI template script (the sample mod's, repeated
// with fresh names: plug-ins of every kind, AI, weapon and kit templates)
// through the real AI template commands, beside the console's own line rate:
// the same number of lines of one command that does nothing, in the same
// registry.

#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/Module/AIInterfaceModule.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "RecordingLibraryInterfaces.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kScriptLines = 100000;

void nothing(int) {}

// The AI side as a loaded library leaves it, with the module's commands
// and the do-nothing command in one console.
struct TemplateWorld {
    TemplateWorld()
    {
        core::g_classManager = new core::ClassManager();
        ai::AIInterfaceModule::runRegistrations();
        io::ConsoleCommandBuilder b(own);
        b.object("benchConsole", 2, 0);
        b.method("nothing", &nothing);
        registry.registerMethods(ai::AIInterfaceModule::commandList());
        registry.registerMethods(own);
        settings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
    }
    ~TemplateWorld()
    {
        manager->destroyGameInterfaces();
        delete manager;
        delete settings;
        core::g_classManager->release();
        core::g_classManager = nullptr;
    }
    io::ConsoleMethodList own;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    ai::test::RecordingAISettings* settings;
    ai::GameAIManager* manager;
};

// The sample mod's AI template script without its comments, blank lines
// and the AI library's own auto-controller template lines, repeated with
// its names made unique until the line count.
std::string templateScript(int lines)
{
    std::ifstream in(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/AI/AITemplates.ai");
    std::vector<std::string> sample;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.rfind("rem", 0) != 0 && line.rfind("AutoControllerTemplate.", 0) != 0)
            sample.push_back(line);
    std::string text;
    if (sample.empty())
        return text;
    int n = 0;
    for (int copy = 0; n < lines; ++copy) {
        const std::string prefix = "s" + std::to_string(copy) + "_";
        for (const std::string& line : sample) {
            if (n == lines)
                break;
            std::string renamed;
            std::size_t from = 0;
            for (std::size_t at; (at = line.find("sample_", from)) != std::string::npos; from = at + 7)
                renamed += line.substr(from, at - from) + prefix;
            renamed += line.substr(from);
            text += renamed + "\n";
            ++n;
        }
    }
    return text;
}

std::string ownScript(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "benchConsole.nothing " + std::to_string(i % 1000) + "\n";
    return text;
}

void dropLog(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
             const std::string&, void*)
{
}

void runScript(benchmark::State& state, const std::string& script, bool templates)
{
    core::setDebugCallback(core::DLLog, &dropLog, nullptr);
    TemplateWorld world;
    std::string output;
    for (auto _ : state) {
        output.clear();
        world.console.execute(script, output, false, false, false, false, true);
        benchmark::DoNotOptimize(output.data());
        state.PauseTiming();
        if (templates && ai::AITemplateManager::get()->size() == 0)
            state.SkipWithError("the script made no AI template");
        world.manager->resetTemplates();
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kScriptLines) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
}

void BM_AITemplateScript(benchmark::State& state)
{
    runScript(state, templateScript(kScriptLines), true);
}
BENCHMARK(BM_AITemplateScript)->Unit(benchmark::kMillisecond);

void BM_ConsoleOwnLines(benchmark::State& state)
{
    runScript(state, ownScript(kScriptLines), false);
}
BENCHMARK(BM_ConsoleOwnLines)->Unit(benchmark::kMillisecond);

} // namespace
