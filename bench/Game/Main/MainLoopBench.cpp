// The real frame loop on the real clock: how close does the frame period stay
// to the 1/30 s target?

#include "Core/System.h"
#include "Game/Main/Application.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

void BM_MainLoopFramePeriod(benchmark::State& state)
{
    core::g_system = new core::System();
    game::Application::lastFrameTime = 0.0;
    game::ApplicationShell shell;
    shell.init("");
    game::Application* app = shell.application();

    std::vector<double> periods;
    periods.reserve(static_cast<size_t>(state.max_iterations));
    double last = core::g_system->getRealTime();
    for (auto _ : state) {
        app->frame();
        double now = core::g_system->getRealTime();
        periods.push_back(now - last);
        last = now;
    }
    // The first frame starts from an arbitrary point: leave it out.
    if (periods.size() > 1)
        periods.erase(periods.begin());
    double sum = 0;
    for (double p : periods)
        sum += p;
    double mean = sum / static_cast<double>(periods.size());
    double var = 0;
    for (double p : periods)
        var += (p - mean) * (p - mean);
    double spread = std::sqrt(var / static_cast<double>(periods.size()));

    state.counters["period_ms"] = mean * 1e3;
    state.counters["spread_ms"] = spread * 1e3;
    state.counters["target_ms"] = 1e3 / 30.0;
    state.counters["fps"] = app->getAverageFps();

    shell.destroyApplication();
    core::g_system->release();
    core::g_system = nullptr;
}
BENCHMARK(BM_MainLoopFramePeriod)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
