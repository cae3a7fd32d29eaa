#pragma once
// The peer the console benchmarks of the AI library run their lines beside:
// server setting lines (sv.) of the same arity in the same console, with
// the access of the operator's own files (the AI's commands need bit 2, the
// settings bit 1). A script is made of four line forms in turn, each
// followed by a number: 0 or 1 for the third (a bool), else up to 49.

#include "IO/Console/OldConsole.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ai::bench {

constexpr int kConsoleMask = 3;

// The setting forms, of the same arity as the AI forms the benchmarks use.
inline constexpr const char* kSettingForms[4] = {"sv.spawnTime 1", "sv.endDelay 1", "sv.allowNoseCam ",
                                                  "sv.manDownTime 1"};

inline std::vector<std::string> formLines(const char* const (&forms)[4], int count)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(std::string(forms[i % 4]) + std::to_string(i % 4 == 2 ? (i / 4) % 2 : i % 50));
    return out;
}

// The seconds the console takes for the script's lines.
inline double runLines(io::OldConsole& console, const std::vector<std::string>& script)
{
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& line : script) {
        answer.clear();
        console.handleCommand(line, answer, kConsoleMask);
        benchmark::DoNotOptimize(answer);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The checked lines must run unrefused (else the benchmark stops with an
// error); then each iteration runs the script and the setting script of
// the same length once, and the counters "<name>_ns_per_line",
// "sv_ns_per_line" and "ratio" (the script's time over the settings') are
// set.
inline void runBesideSettingLines(benchmark::State& state, io::OldConsole& console,
                                  const std::vector<std::string>& script, const std::vector<std::string>& settings,
                                  std::initializer_list<const std::string*> checked, const std::string& name)
{
    for (const std::string* line : checked) {
        std::string check;
        console.handleCommand(*line, check, kConsoleMask);
        if (!check.empty()) {
            state.SkipWithError(("a line is refused: " + *line + ": " + check).c_str());
            return;
        }
    }
    double scriptSeconds = 0;
    double settingSeconds = 0;
    for (auto _ : state) {
        scriptSeconds += runLines(console, script);
        settingSeconds += runLines(console, settings);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double count = static_cast<double>(script.size());
    state.counters[name + "_ns_per_line"] = scriptSeconds / iterations / count * 1e9;
    state.counters["sv_ns_per_line"] = settingSeconds / iterations / count * 1e9;
    state.counters["ratio"] = scriptSeconds / settingSeconds;
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(script.size()));
}

} // namespace ai::bench
