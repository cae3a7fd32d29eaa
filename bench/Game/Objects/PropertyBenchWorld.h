#pragma once
// The program's world singletons and the world, engine and game template
// modules as the server registers them, for the length of one benchmark of
// property lines, and the measurement those benchmarks share: a script run
// once to warm up (it must answer nothing), then once per iteration, with
// its rate reported in lines per second.

#include "../../../tests/Game/Objects/Game/GameTemplateWorld.h"

#include <benchmark/benchmark.h>

#include <string>

namespace propertybench {

class PropertyBenchWorld {
public:
    PropertyBenchWorld()
    {
        gametemplatetest::GameTemplates::registerCommands();
        m_world.start();
        m_gameTemplates.start(m_world);
    }
    ~PropertyBenchWorld()
    {
        m_gameTemplates.stop(m_world);
        m_world.stop();
    }
    PropertyBenchWorld(const PropertyBenchWorld&) = delete;
    PropertyBenchWorld& operator=(const PropertyBenchWorld&) = delete;

    io::ConsoleObjects& registry() { return m_world.registry; }
    io::OldConsole& console() { return m_world.console; }
    core::ClassManager& classes() { return *m_world.classes; }

    void measure(benchmark::State& state, const std::string& script, int lines)
    {
        std::string output;
        console().execute(script, output, false, false, false, false, true);
        if (!output.empty()) {
            state.SkipWithError(("the script did not run as written: " + output.substr(0, 200)).c_str());
            return;
        }
        for (auto _ : state) {
            output.clear();
            console().execute(script, output, false, false, false, false, true);
            benchmark::DoNotOptimize(output.data());
        }
        state.counters["lines/s"] = benchmark::Counter(
            static_cast<double>(lines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }

private:
    templatetest::TemplateWorld m_world;
    gametemplatetest::GameTemplates m_gameTemplates;
};

} // namespace propertybench
