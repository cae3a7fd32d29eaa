// The AI library's core lookups beside their everyday equivalents: a handle
// table lookup over 10,000 live handles beside a hash map of the same
// handles, and the AI random generator's next word beside std::mt19937.

#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/ObjectHandleTable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kLive = 10000;

// 10,000 live handles after some churn, so slots and serials are mixed, and
// the order they are looked up in.
struct Handles {
    std::unique_ptr<ai::ObjectHandleTable> table = std::make_unique<ai::ObjectHandleTable>();
    std::vector<std::uint32_t> live;
    std::vector<std::uint32_t> order;
    std::vector<int> objects = std::vector<int>(kLive);

    Handles()
    {
        std::mt19937 random(7);
        for (int i = 0; i < kLive * 2; ++i)
            live.push_back(table->allocate(&objects[i % kLive]));
        for (int i = 0; i < kLive; ++i) {
            const std::size_t at = random() % live.size();
            table->release(live[at]);
            live[at] = live.back();
            live.pop_back();
        }
        for (int i = 0; i < kLive; ++i)
            order.push_back(live[random() % live.size()]);
    }
};

const Handles& handles()
{
    static const Handles h;
    return h;
}

void HandleTableGet(benchmark::State& state)
{
    const Handles& h = handles();
    for (auto _ : state) {
        for (std::uint32_t handle : h.order)
            benchmark::DoNotOptimize(h.table->get(handle));
    }
    state.SetItemsProcessed(state.iterations() * kLive);
}
BENCHMARK(HandleTableGet);

void UnorderedMapFind(benchmark::State& state)
{
    const Handles& h = handles();
    std::unordered_map<std::uint32_t, void*> map;
    for (std::uint32_t handle : h.live)
        map[handle] = h.table->get(handle);
    for (auto _ : state) {
        for (std::uint32_t handle : h.order) {
            const auto found = map.find(handle);
            benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLive);
}
BENCHMARK(UnorderedMapFind);

void AIRandomNextUInt(benchmark::State& state)
{
    ai::AIRandomGenerator random;
    random.setSeed(12345);
    random.seedFromTimer();
    for (auto _ : state)
        benchmark::DoNotOptimize(random.nextUInt());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AIRandomNextUInt);

void Mt19937Next(benchmark::State& state)
{
    std::mt19937 random(12345);
    for (auto _ : state)
        benchmark::DoNotOptimize(random());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Mt19937Next);

} // namespace
