// The bot manager's step for 64 auto-controller bots (no squad needed) with
// test behaviours on a 5 ms budget, beside a bare loop that calls the same
// bots' update and decide in order, in one run:
// - BM_BotManagerStep / BM_BareUpdateAndDecide: bots whose update costs
//   about 0.2 us or about 2 us; the step does what the bare loop does (half
//   the bots plus one updated, two decisions once the bots have plans) and
//   its counters say how many calls it made, so its overhead over the bare
//   loop is the ratio of the two times;
// - BM_BotManagerOverrun: bots whose update costs about 0.2 ms, more than
//   the first pass's half of the budget; the step's time past that half
//   (the first pass's overrun plus the small cost of the other passes:
//   p50, p99, max) beside the cost of one bot update.

#include "WorkBots.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBots = 64;
constexpr double kBudget = 0.005;

using ai::bench::steadySeconds;
using ai::bench::WorkBotsLevel;


int calls(const ai::BotManager& manager, int ai::BotScheduleRecord::*field)
{
    int total = 0;
    for (int i = 0; i < manager.getBotCount(); ++i)
        total += manager.getRecord(i)->*field;
    return total;
}

void BM_BotManagerStep(benchmark::State& state)
{
    WorkBotsLevel bots(kBots, static_cast<int>(state.range(0)));
    bots.manager.setUnplannedDecisionMakingThreshold(0.0);
    bots.manager.setPlannedDecisionMakingThreshold(0.0);
    const int updates = calls(bots.manager, &ai::BotScheduleRecord::updateCount);
    const int decisions = calls(bots.manager, &ai::BotScheduleRecord::decisionCount);
    for (auto _ : state)
        bots.manager.update(kBudget);
    const double steps = static_cast<double>(state.iterations());
    state.counters["updates_per_step"] = (calls(bots.manager, &ai::BotScheduleRecord::updateCount) - updates) / steps;
    state.counters["decisions_per_step"] =
        (calls(bots.manager, &ai::BotScheduleRecord::decisionCount) - decisions) / steps;
}
// The argument is the plan step's work: about 0.2 us and about 2 us per
// bot update.
BENCHMARK(BM_BotManagerStep)->Arg(8)->Arg(400);

// The same calls without the manager: half the bots plus one updated in
// turn, then two of them decide, as the step does once the bots have plans
// (two planned decisions a step).
void BM_BareUpdateAndDecide(benchmark::State& state)
{
    WorkBotsLevel bots(kBots, static_cast<int>(state.range(0)));
    std::size_t cursor = 0;
    std::size_t decider = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBots / 2 + 1; ++i) {
            bots.manager.getBot(static_cast<int>(cursor))->update(0.0f);
            cursor = (cursor + 1) % kBots;
        }
        for (int i = 0; i < 2; ++i) {
            benchmark::DoNotOptimize(bots.manager.getBot(static_cast<int>(decider))->decide(kBudget * 0.05));
            decider = (decider + 1) % kBots;
        }
    }
}
BENCHMARK(BM_BareUpdateAndDecide)->Arg(8)->Arg(400);

void BM_BotManagerOverrun(benchmark::State& state)
{
    WorkBotsLevel bots(kBots, 20000);
    // One bot update's cost.
    std::vector<double> single;
    for (int i = 0; i < 32; ++i) {
        const double start = steadySeconds();
        bots.manager.getBot(i)->update(0.0f);
        single.push_back(steadySeconds() - start);
    }
    std::sort(single.begin(), single.end());
    std::vector<double> overruns;
    for (auto _ : state) {
        const double start = steadySeconds();
        bots.manager.update(kBudget);
        overruns.push_back(steadySeconds() - (start + kBudget * ai::BotManager::kFirstPassShare));
    }
    std::sort(overruns.begin(), overruns.end());
    auto at = [&](double q) { return overruns[static_cast<std::size_t>(q * (overruns.size() - 1))] * 1e6; };
    state.counters["one_update_us"] = single[single.size() / 2] * 1e6;
    state.counters["overrun_p50_us"] = at(0.5);
    state.counters["overrun_p99_us"] = at(0.99);
    state.counters["overrun_max_us"] = at(1.0);
}
BENCHMARK(BM_BotManagerOverrun)->Iterations(300);

} // namespace
