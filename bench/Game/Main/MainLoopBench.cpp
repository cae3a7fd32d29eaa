// The real frame loop on the real clock: how close does the frame period stay
// to the 1/30 s target, and what does an idle server cost in processor time?
// Run from the repository root (the server's working folder), e.g.
//   build/release/bin/bench_main_loop --benchmark_filter=FramePeriod

#include "Core/System.h"
#include "Game/Main/Application.h"
#include "Game/Main/StatusMonitor.h"
#include "IO/Console/IConsole.h"
#include "Platform/CpuTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

game::TextConsole* noScreen()
{
    return nullptr;
}

void BM_MainLoopFramePeriod(benchmark::State& state)
{
    core::g_system = new core::System();
    game::Application::lastFrameTime = 0.0;
    // The benchmark's own output stays readable: no status screen.
    game::setTextConsoleFactory(&noScreen);
    game::ApplicationShell shell;
    if (!shell.init("")) {
        state.SkipWithError("the server did not start: run from the repository root (mods/qv7300)");
        for (auto _ : state) {
        }
        core::g_system->release();
        core::g_system = nullptr;
        return;
    }
    game::Application* app = shell.application();
    app->frame(); // the first frame starts from an arbitrary point

    std::vector<double> periods;
    periods.reserve(static_cast<size_t>(state.max_iterations));
    platform::CpuTimes cpuBefore;
    platform::readProcessCpuTimes(cpuBefore);
    const double runStart = core::g_system->getRealTime();
    double last = runStart;
    for (auto _ : state) {
        app->frame();
        double now = core::g_system->getRealTime();
        periods.push_back(now - last);
        last = now;
    }
    platform::CpuTimes cpuAfter;
    platform::readProcessCpuTimes(cpuAfter);
    const double runSeconds = core::g_system->getRealTime() - runStart;
    // Processor time in 100-nanosecond units.
    const double cpuSeconds =
        static_cast<double>((cpuAfter.user + cpuAfter.kernel) - (cpuBefore.user + cpuBefore.kernel)) * 1e-7;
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
    // Percent of one core, per second of run time.
    state.counters["idle_cpu_percent"] = runSeconds > 0 ? cpuSeconds / runSeconds * 100.0 : 0.0;

    app->shutdown();
    shell.destroyApplication();
    core::g_system->release();
    core::g_system = nullptr;
}
// 30 s of idle frames.
BENCHMARK(BM_MainLoopFramePeriod)->Iterations(900)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screen that keeps its cells and asks for a redraw every time.
class CellScreen : public game::TextConsole {
public:
    bool update(bool) override { return true; }
    void clear() override { m_cells.assign(m_cells.size(), ' '); }
    void getSize(int& columns, int& rows) override
    {
        columns = 80;
        rows = 35;
    }
    void writeText(int x, int y, const std::string& text) override
    {
        const std::size_t at = static_cast<std::size_t>(y * 80 + x);
        for (std::size_t i = 0; i < text.size() && at + i < m_cells.size(); ++i)
            m_cells[at + i] = text[i];
    }
    void present() override { benchmark::DoNotOptimize(m_cells.data()); }

private:
    std::vector<char> m_cells = std::vector<char>(80 * 35, ' ');
};

// What one redraw of the status screen costs (at most two a second).
void BM_StatusMonitorRedraw(benchmark::State& state)
{
    game::Application app(nullptr);
    for (int i = 0; i < 200; ++i)
        io::g_mainConsole->print("a console line of ordinary length, number " + std::to_string(i) + "\n");
    game::StatusMonitor monitor(app, new CellScreen());
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor.update(false));
}
BENCHMARK(BM_StatusMonitorRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
