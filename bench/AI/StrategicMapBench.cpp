// The strategic map's hot queries beside bare peers on the same data: the
// most attractive of 150 areas beside a loop computing the same attraction
// formula over plain arrays, and a full route refresh of 150 areas of
// degree 4 (every area's tables for one side) beside Dijkstra with
// std::priority_queue from every area over the same graph and costs. The
// route search re-expands an area whenever a cheaper cost arrives; the
// re-expansions per refresh are printed as a counter.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Main/AIRandomGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <string>
#include <vector>

namespace {

constexpr int kAreas = 150;
constexpr int kColumns = 15;
constexpr float kSpacing = 100.0f;

// A 15 x 10 grid of areas with sides and jitter; each area links to four
// others (its right and lower grid neighbours and two by a fixed rule), so
// the graph has degree 4.
struct Map {
    ai::AIStrategicObjectManager manager;
    std::vector<std::vector<int>> edges;
    std::vector<math::Vec2> centres;
    std::vector<float> halfDiagonals;

    Map()
    {
        ai::AIRandomGenerator random;
        random.setSeed(2024);
        random.seedFromTimer();
        for (int i = 0; i < kAreas; ++i) {
            const float x = (i % kColumns) * kSpacing + random.nextFloat() * 30.0f;
            const float z = (i / kColumns) * kSpacing + random.nextFloat() * 30.0f;
            const float h = 10.0f + random.nextFloat() * 30.0f;
            manager.createArea("A" + std::to_string(i), math::Vec2(x - h, z - h), math::Vec2(x, z), 0.0f, 1.0f, "");
            manager.getActiveArea()->setSide(static_cast<int>(random.nextUInt() % 3));
            centres.push_back(manager.getActiveArea()->getPosition(1));
            halfDiagonals.push_back(manager.getActiveArea()->getHalfDiagonal(1));
        }
        edges.resize(kAreas);
        for (int i = 0; i < kAreas; ++i) {
            const int targets[] = {(i + 1) % kAreas, (i + kColumns) % kAreas, (i * 7 + 3) % kAreas,
                                   (i + kAreas - kColumns) % kAreas};
            for (int t : targets) {
                if (t == i || std::find(edges[i].begin(), edges[i].end(), t) != edges[i].end())
                    continue;
                manager.setActiveArea("A" + std::to_string(i));
                manager.addNeighbour("A" + std::to_string(t));
                edges[i].push_back(t);
            }
        }
    }

    float stepCost(int from, int to, int side) const
    {
        const math::Vec2 a = centres[from];
        const math::Vec2 b = centres[to];
        float step = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
        const auto status = manager.getArea(to)->getStatus(side);
        if (status == ai::StatusMap::Neutral)
            step *= 1.1f;
        else if (status == ai::StatusMap::Hostile)
            step *= 5.0f;
        return step;
    }
};

Map& map()
{
    static Map* instance = new Map();
    return *instance;
}

void BM_MostAttractiveObject(benchmark::State& state)
{
    Map& m = map();
    float x = 0.0f;
    for (auto _ : state) {
        x = std::fmod(x + 37.0f, kColumns * kSpacing);
        benchmark::DoNotOptimize(m.manager.getMostAttractiveObject(math::Vec3(x, 0.0f, 420.0f), 1));
    }
}
BENCHMARK(BM_MostAttractiveObject);

void BM_AttractionLoopPeer(benchmark::State& state)
{
    Map& m = map();
    float x = 0.0f;
    for (auto _ : state) {
        x = std::fmod(x + 37.0f, kColumns * kSpacing);
        int best = -1;
        float bestValue = -1.0f;
        for (int i = 0; i < kAreas; ++i) {
            const float dx = m.centres[i].x - x;
            const float dz = m.centres[i].y - 420.0f;
            const float d = std::sqrt(dx * dx + dz * dz);
            const float value = d <= 1.0f ? m.halfDiagonals[i] : m.halfDiagonals[i] / (d * d);
            if (value > bestValue) {
                bestValue = value;
                best = i;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_AttractionLoopPeer);

void BM_FullRouteRefresh(benchmark::State& state)
{
    Map& m = map();
    long long before = 0;
    long long after = 0;
    long long refreshes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kAreas; ++i) {
            ai::AIStrategicObject* area = m.manager.getArea(i);
            before += area->getReexpansions();
            area->markRoutesDirty(1);
            area->refreshRoutes(1);
            after += area->getReexpansions();
        }
        ++refreshes;
    }
    state.counters["reexpansions"] =
        benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(refreshes));
}
BENCHMARK(BM_FullRouteRefresh)->Unit(benchmark::kMicrosecond);

void BM_DijkstraPeer(benchmark::State& state)
{
    Map& m = map();
    std::vector<float> best(kAreas);
    std::vector<std::vector<int>> routes(kAreas);
    for (auto _ : state) {
        for (int start = 0; start < kAreas; ++start) {
            std::fill(best.begin(), best.end(), -1.0f);
            using Entry = std::pair<float, std::pair<int, int>>;
            std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
            open.push({0.0f, {start, -1}});
            while (!open.empty()) {
                const auto [cost, node] = open.top();
                open.pop();
                if (best[node.first] >= 0.0f)
                    continue;
                best[node.first] = cost;
                // The route to the node, as the area tables keep one.
                routes[node.first] = node.second >= 0 ? routes[node.second] : std::vector<int>();
                routes[node.first].push_back(node.first);
                for (int next : m.edges[node.first])
                    open.push({cost + m.stepCost(node.first, next, 1), {next, node.first}});
            }
            benchmark::DoNotOptimize(best.data());
        }
    }
}
BENCHMARK(BM_DijkstraPeer)->Unit(benchmark::kMicrosecond);

} // namespace
