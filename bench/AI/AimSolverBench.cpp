// The aim solver's elevation search as an aiming bot calls it (one call per
// frame on a solver that carries its angle and step, over a table of guns,
// drags, distances and efforts; the cases in reach) beside a bare trapezoid loop of the same
// number of steps the search takes, in one run; and the per-call time at
// effort 0.5 (p50 and p99 as counters, in microseconds).

#include "AI/AIBotActionPlan/AimSolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr float kGravity = -14.73f;
constexpr double kTick = 1.0 / 30.0;

struct AimCase {
    float speed;
    float drag;
    float distance;
    float effort;
};

std::vector<AimCase> aimCases(bool onlyHalfEffort)
{
    std::vector<AimCase> cases;
    for (float effort : {0.5f, 0.75f}) {
        if (onlyHalfEffort && effort != 0.5f)
            continue;
        for (float speed : {0.0f, 50.0f, 300.0f})
            for (float drag : {0.0f, 0.01f})
                for (float distance : {50.0f, 150.0f, 500.0f, 1000.0f, 2000.0f})
                    cases.push_back({speed, drag, distance, effort});
    }
    return cases;
}

// A solver per case, warmed up over frames as a bot's statement would be.
struct Solvers {
    std::vector<ai::AimSolver> solvers;
    std::vector<AimCase> cases;
    explicit Solvers(bool onlyHalfEffort) : cases(aimCases(onlyHalfEffort))
    {
        for (const AimCase& c : cases) {
            ai::AimSolver solver;
            solver.setDrag(c.drag);
            solver.setGravity(kGravity);
            solver.setMuzzleSpeed(c.speed);
            solvers.push_back(solver);
        }
        for (int frame = 0; frame < 30; ++frame)
            for (std::size_t i = 0; i < cases.size(); ++i)
                solve(i);
        // Cases out of reach fail early in the search and have no flight
        // to compare with: only those the solver answers stay.
        std::vector<ai::AimSolver> kept;
        std::vector<AimCase> keptCases;
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (solve(i)) {
                kept.push_back(solvers[i]);
                keptCases.push_back(cases[i]);
            }
        solvers.swap(kept);
        cases.swap(keptCases);
    }
    bool solve(std::size_t i)
    {
        const AimCase& c = cases[i];
        // A bomber at 100 m/s for the dropped bomb; a gun stands still.
        const math::Vec3 shooter(c.speed == 0.0f ? 100.0f : 0.0f, 0.0f, 0.0f);
        const math::Vec3 offset(c.distance, c.speed == 0.0f ? -300.0f : 5.0f, 0.0f);
        solvers[i].prepare(offset, math::Vec3(), shooter, nullptr, 10.0);
        math::Vec3 direction;
        math::Vec3 target;
        double impact = 0.0;
        return solvers[i].solveElevation(10.0, c.effort, false, direction, target, &impact);
    }
};

void BM_SolveElevation(benchmark::State& state)
{
    Solvers all(false);
    for (auto _ : state)
        for (std::size_t i = 0; i < all.cases.size(); ++i)
            benchmark::DoNotOptimize(all.solve(i));
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.cases.size()));
}
BENCHMARK(BM_SolveElevation);

// The same number of trapezoid steps as the searches above take per frame:
// per case, its simulations times the ticks of its flight (twice with drag,
// whose time of flight walks the line first), over the same equations.
void BM_BareTrapezoidLoop(benchmark::State& state)
{
    Solvers all(false);
    std::vector<long> steps;
    for (std::size_t i = 0; i < all.cases.size(); ++i) {
        const AimCase& c = all.cases[i];
        const int simulations = c.speed == 0.0f ? 1 : int(c.effort * 8.0f + 2.0f);
        const double flight = 2.0 * all.solvers[i].getHalfFlightTime();
        const long ticks = long(std::ceil(flight / kTick));
        steps.push_back(simulations * ticks * (c.drag != 0.0f ? 2 : 1));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < all.cases.size(); ++i) {
            // The same equations as the solver's flight: 3-D velocity, the
            // drag term linear or (above 200 m/s) quadratic, gravity on y.
            const float k = all.cases[i].drag;
            const float launch = all.cases[i].speed == 0.0f ? 100.0f : all.cases[i].speed;
            const bool quadratic = launch > 200.0f;
            math::Vec3 v(launch, 20.0f, 0.0f);
            math::Vec3 out;
            const float h = float(kTick);
            for (long s = 0; s < steps[i]; ++s) {
                const float scale = k == 0.0f ? 0.0f : (quadratic ? k * v.length() * h : k * h);
                const math::Vec3 next(v.x - v.x * scale, v.y - v.y * scale + kGravity * h, v.z - v.z * scale);
                out.x += (v.x + next.x) * 0.5f * h;
                out.y += (v.y + next.y) * 0.5f * h;
                out.z += (v.z + next.z) * 0.5f * h;
                v = next;
            }
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.cases.size()));
}
BENCHMARK(BM_BareTrapezoidLoop);

// Each call at effort 0.5 timed on its own; the percentiles as counters.
void BM_SolveElevationPerCall(benchmark::State& state)
{
    Solvers all(true);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        for (std::size_t i = 0; i < all.cases.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(all.solve(i));
            const auto end = std::chrono::steady_clock::now();
            if (micros.size() < micros.capacity())
                micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}
BENCHMARK(BM_SolveElevationPerCall);

} // namespace
