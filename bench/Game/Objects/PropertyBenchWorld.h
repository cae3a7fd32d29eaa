#pragma once
// The program's world singletons and the world, engine and game template
// modules as the server registers them, for the length of one benchmark of
// property lines, and the measurement those benchmarks share: a script run
// once to warm up (it must answer nothing), then once per iteration, with
// its rate reported in lines per second; and the console's own rate beside.

#include "../../../tests/Game/Objects/Game/GameTemplateWorld.h"

#include "IO/Console/ConsoleBinding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace propertybench {

inline int g_benchValue = 0;
inline int benchValueGet()
{
    return g_benchValue;
}
inline void benchValueSet(int value)
{
    g_benchValue = value;
}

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

    // The console's own rate: as many lines of one stand-in property on a
    // plain value.
    void measureConsoleOwnLines(benchmark::State& state, int lines)
    {
        io::ConsoleMethodList list;
        io::ConsoleCommandBuilder b(list);
        b.object("BenchValue", 2);
        b.property("value", &benchValueGet, &benchValueSet);
        registry().registerMethods(list);
        std::string script;
        char buffer[64];
        for (int n = 0; n < lines; ++n) {
            std::snprintf(buffer, sizeof(buffer), "BenchValue.value %d\n", 1 + n % 997);
            script += buffer;
        }
        measure(state, script, lines);
        registry().unregisterMethods(list);
    }

private:
    templatetest::TemplateWorld m_world;
    gametemplatetest::GameTemplates m_gameTemplates;
};

} // namespace propertybench
