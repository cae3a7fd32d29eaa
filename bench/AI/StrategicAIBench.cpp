// The strategic AI of a side on a map of 60 and of 150 areas (a grid with
// four links an area, the sides holding the two ends and the middle
// neutral) with 64 bots of its side spread over the map, 64 known units and
// a strategy that plans two attacks and two defences, in one run:
// - BM_SAIStages: one whole cycle run one stage per call (a slice of 0);
//   the largest single call beside the strategic slice of a 1/30 s tick
//   (0.56 ms = 1/30 x 0.15 x 0.125 x 0.95 x 0.95, rounded), and the time
//   of each stage (the area pass as its largest single area) as counters;
// - BM_SAICycle: one whole cycle in one call;
// - BM_BotManagerFrame: the bot manager's frame for 64 bots of the
//   library's test behaviours (about 2 us an update) on its share of a tick
//   (1/30 x 0.15 x 0.875), the peer a cycle is set against: a cycle should
//   cost at most one bot-manager frame.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/Strategy.h"
#include "SAIFixtures.h"
#include "WorkBots.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBots = 64;
constexpr double kStrategicSlice = 1.0 / 30.0 * 0.15 * 0.125 * 0.95 * 0.95;
constexpr double kBotManagerBudget = 1.0 / 30.0 * 0.15 * 0.875;

using ai::bench::steadySeconds;

// The fake world on the real monotonic clock.
class TimedWorld final : public ai::test::FakeSAIWorld {
public:
    double wallClock() override { return steadySeconds(); }
};

struct StrategicMap {
    explicit StrategicMap(int areaCount)
    {
        const int columns = areaCount == 60 ? 10 : 15;
        for (int i = 0; i < areaCount; ++i) {
            const float x = static_cast<float>(i % columns) * 100.0f;
            const float z = static_cast<float>(i / columns) * 100.0f;
            areas.createArea("a" + std::to_string(i), math::Vec2(x, z), math::Vec2(x + 40.0f, z + 40.0f), 0.0f,
                             1.0f + static_cast<float>(i % 5), "");
            ai::AIStrategicObject* area = areas.getArea(i);
            const int column = i % columns;
            area->setSide(column < columns / 3 ? 1 : column >= columns - columns / 3 ? 2 : 0);
            if (i % 7 == 0)
                area->setObjectTypeFlags(1u << ai::AIStrategicObject::Route);
        }
        for (int i = 0; i < areaCount; ++i) {
            const auto link = [&](int j) {
                if (j >= 0 && j < areaCount) {
                    areas.getArea(i)->addNeighbourLink(areas.getArea(j));
                    areas.getArea(j)->addReverseNeighbourLink(areas.getArea(i));
                }
            };
            if ((i + 1) % columns != 0)
                link(i + 1);
            link(i + columns);
            link((i * 7 + 3) % areaCount);
            link((i * 11 + 5) % areaCount);
        }
        strategies.createStrategy("Push");
        ai::Strategy* push = strategies.findStrategy("Push");
        push->setAggression(0.5f);
        push->setNumberOfAttacks(2);
        push->setNumberOfDefences(2);
        world.frequency = 0.0f;
        world.spawnChoice = false;
        for (int id = 0; id < kBots; ++id) {
            ai::SAIBotView bot;
            bot.exists = bot.spawned = bot.hasUnit = true;
            bot.position = math::Vec3(static_cast<float>(id % columns) * 100.0f + 20.0f, 0.0f,
                                      static_cast<float>((id * 3) % (areaCount / columns)) * 100.0f + 20.0f);
            bot.strategicStrength[0] = 1.0f + static_cast<float>(id % 3);
            bot.strategicStrength[1] = 1.0f + static_cast<float>(id % 2);
            bot.typeIndex = id % 8;
            bot.battleStrength[id % 8] = 2.0f;
            bot.routeOrderActive = true;
            world.bots[id] = bot;
            world.known.push_back({1 + id % 2, 1.0f, {1, 2, 0, 0, 1, 0, 0, 3}, id % 8});
        }
        sai = std::make_unique<ai::SAI>(world, 1);
        sai->addStrategy(push);
        for (int id = 0; id < kBots; ++id)
            sai->addBot(id);
    }

    // Runs calls until the cycle ends (stage 19 after a call past stage 4).
    void cycle(double slice, std::vector<double>* callTimes)
    {
        world.time += 1.0;
        bool started = false;
        for (int calls = 0; calls < 100000; ++calls) {
            const double start = steadySeconds();
            sai->update(slice);
            if (callTimes)
                callTimes->push_back(steadySeconds() - start);
            if (sai->getStage() > 4 && sai->getStage() != ai::SAI::kNoStage)
                started = true;
            if (started && sai->getStage() == ai::SAI::kNoStage)
                return;
        }
    }

    TimedWorld world;
    ai::AIStrategicObjectManager areas;
    ai::AIStrategyManager strategies;
    std::unique_ptr<ai::SAI> sai;
};

void BM_SAIStages(benchmark::State& state)
{
    StrategicMap map(static_cast<int>(state.range(0)));
    map.cycle(1.0, nullptr);
    std::vector<double> largest;
    std::array<std::vector<double>, 20> stageTimes;
    for (auto _ : state) {
        std::vector<double> calls;
        map.cycle(0.0, &calls);
        largest.push_back(*std::max_element(calls.begin(), calls.end()));
        const auto& times = map.sai->getStageTimes();
        for (std::size_t s = 0; s < times.size(); ++s)
            stageTimes[s].push_back(times[s]);
    }
    // Medians: a loaded machine preempts a call now and then.
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["largest_call_us"] = median(largest) * 1e6;
    state.counters["slice_us"] = kStrategicSlice * 1e6;
    state.counters["largest_over_slice"] = median(largest) / kStrategicSlice;
    for (int s : {1, 3, 4, 6, 7, 9, 10, 11, 12, 13})
        state.counters["stage" + std::to_string(s) + "_us"] = median(stageTimes[static_cast<std::size_t>(s)]) * 1e6;
}
BENCHMARK(BM_SAIStages)->Arg(60)->Arg(150)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SAICycle(benchmark::State& state)
{
    StrategicMap map(static_cast<int>(state.range(0)));
    map.cycle(1.0, nullptr);
    for (auto _ : state)
        map.cycle(1.0, nullptr);
}
BENCHMARK(BM_SAICycle)->Arg(60)->Arg(150)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- The bot manager's frame (the library's test behaviours) --------------------

void BM_BotManagerFrame(benchmark::State& state)
{
    ai::bench::WorkBotsLevel bots(kBots, 400);
    for (auto _ : state)
        bots.manager.update(kBotManagerBudget);
    state.counters["budget_us"] = kBotManagerBudget * 1e6;
}
BENCHMARK(BM_BotManagerFrame)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
