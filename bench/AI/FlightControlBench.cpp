// The aircraft steering, once per call as the interpreters make it, beside
// bare loops that take the same height-map samples in the same run, with
// the batched ground lookup the steering reads them through: the
// helicopter's flyTo at 35 m/s (its 14 look-ahead samples), the plane's
// flyTo in a dive (its two clearance walks) and the air transport's flyTo
// at 40 m/s (its 10 samples). Each steering call counts its allocations.
//
// The runs go in rounds: every round runs each steering call and its bare
// loop back to back (the order turned round every other round), so that
// load on the machine falls on both alike; the table at the end gives, per
// pair, the median over the rounds of the ratio of the two CPU times per
// call, its spread, and the goal (at most 2x).
//
// Options besides Google Benchmark's: --rounds=N (default 9).

#include "AI/AIBotActionPlan/AirTransportControl.h"
#include "AI/AIBotActionPlan/HeliControl.h"
#include "AI/AIBotActionPlan/PlaneControl.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using math::Vec3;

class RidgeTerrain final : public ai::AerialHeightSource {
public:
    int getTerrainSizeX() override { return 1024; }
    int getTerrainSizeZ() override { return 1024; }
    int getTerrainOriginX() override { return 0; }
    int getTerrainOriginZ() override { return 0; }
    float getTerrainHeight(float, float z) override { return z >= 300.0f && z < 332.0f ? 40.0f : 0.0f; }
    bool castHeightRay(const Vec3&, const Vec3&, float&) override { return false; }
};

// One aircraft of a bot over the ridge map, level at 100 m facing +z, all
// its drive inputs marked.
struct FlightWorld {
    ai::test::PlanFixture f;
    ai::AerialHeightMap* map = nullptr;
    ai::test::ScriptedAIObject craft;
    ai::test::ScriptedMobile mobile;
    ai::test::ScriptedControlInfo control;
    int handle = -1;

    explicit FlightWorld(const Vec3& velocity)
    {
        // The library's own map, built over the ridge.
        RidgeTerrain terrain;
        map = ai::aerialHeightMap();
        map->build(terrain, 1);
        control.throttleInput = game::PIThrottle;
        control.turnInput = game::PIYaw;
        control.pitchInput = game::PIPitch;
        control.rollInput = game::PIRoll;
        control.climbLimit = 0.5f;
        control.rollLimit = 1.0f;
        mobile.velocity = velocity;
        mobile.topSpeed = 80.0f;
        craft.mobile = &mobile;
        craft.controlInfo = &control;
        craft.place(512.0f, 100.0f, 100.0f);
        handle = f.record(craft, ai::informationTypeBit(ai::ITAir), 1, {ai::PITMobile, ai::PITControlInfo});
        f.own(handle);
        for (int id = 0; id < 8; ++id)
            ai::markInput(f.player.input, id);
        f.bot->updateAirborneFlag();
    }
};

const Vec3 kFarTarget(512.0f, 100.0f, 900.0f);

void countAllocations(benchmark::State& state, long long before)
{
    state.counters["allocations_per_call"] =
        static_cast<double>(benchsupport::countedAllocations() - before) / static_cast<double>(state.iterations());
}

void BM_HeliFlyTo35(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, 0.0f, 35.0f));
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(ai::HeliControl::flyTo(*world.f.bot, kFarTarget, 30.0f, Vec3()));
    countAllocations(state, before);
}

// A look-ahead's bare samples: count points spacing apart straight ahead
// of an aircraft at speed, their ground read in one batched lookup, and the
// highest ground and lowest clearance among them.
template <int Count>
void bareLookAhead(benchmark::State& state, float speed, float spacing)
{
    FlightWorld world(Vec3(0.0f, 0.0f, speed));
    const Vec3 pos(512.0f, 100.0f, 100.0f);
    float xs[Count];
    float zs[Count];
    float grounds[Count];
    for (auto _ : state) {
        float highest = -99999.0f;
        float lowest = 999999.0f;
        for (int i = 0; i < Count; ++i) {
            xs[i] = pos.x;
            zs[i] = pos.z + spacing * static_cast<float>(i);
        }
        world.map->getHeights(xs, zs, Count, grounds);
        for (int i = 0; i < Count; ++i) {
            highest = std::max(highest, grounds[i]);
            lowest = std::min(lowest, pos.y - grounds[i]);
        }
        benchmark::DoNotOptimize(highest);
        benchmark::DoNotOptimize(lowest);
    }
}

// The helicopter's 14 look-ahead samples, 5 apart.
void BM_HeliBareSamples14(benchmark::State& state)
{
    bareLookAhead<14>(state, 35.0f, 5.0f);
}

void BM_PlaneFlyToDiving(benchmark::State& state)
{
    // More than 30 degrees down: both clearance walks.
    FlightWorld world(Vec3(0.0f, -30.0f, 30.0f));
    ai::ObjectInformation& own = *world.f.at(world.handle);
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ai::PlaneControl::flyTo(*world.f.bot, own, kFarTarget, 1.0f, 30.0f, &world.f.player.input));
    countAllocations(state, before);
}

// Two walks of ten samples along 100 m.
void BM_PlaneBareWalks(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, -30.0f, 30.0f));
    const Vec3 pos(512.0f, 100.0f, 100.0f);
    const Vec3 walks[2] = {Vec3(0.0f, -70.7f, 70.7f), Vec3(0.0f, 0.0f, 100.0f)};
    float xs[20];
    float ys[20];
    float zs[20];
    float grounds[20];
    for (auto _ : state) {
        float lowest = 999999.0f;
        int n = 0;
        for (const Vec3& walk : walks)
            for (int i = 0; i < 10; ++i, ++n) {
                const Vec3 sample = pos + walk * (0.1f * static_cast<float>(i + 1));
                xs[n] = sample.x;
                ys[n] = sample.y;
                zs[n] = sample.z;
            }
        world.map->getHeights(xs, zs, 20, grounds);
        for (int k = 0; k < 20; ++k)
            lowest = std::min(lowest, ys[k] - grounds[k]);
        benchmark::DoNotOptimize(lowest);
    }
}

void BM_AirTransportFlyTo40(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, 0.0f, 40.0f));
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(ai::AirTransportControl::flyTo(*world.f.bot, kFarTarget, 30.0f, Vec3()));
    countAllocations(state, before);
}

// The air transport's 10 look-ahead samples, 15 apart.
void BM_AirTransportBareSamples10(benchmark::State& state)
{
    bareLookAhead<10>(state, 40.0f, 15.0f);
}

// A steering call and the bare loop it is measured against.
struct Pair {
    const char* name;
    void (*steering)(benchmark::State&);
    void (*bare)(benchmark::State&);
};

const Pair kPairs[] = {
    {"heli_flyTo_35", &BM_HeliFlyTo35, &BM_HeliBareSamples14},
    {"plane_flyTo_diving", &BM_PlaneFlyToDiving, &BM_PlaneBareWalks},
    {"air_transport_flyTo_40", &BM_AirTransportFlyTo40, &BM_AirTransportBareSamples10},
};
constexpr double kGoal = 2.0;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Collects each run's CPU time per call under "pair/side/round:N".
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const std::size_t first = name.find('/');
            const std::size_t second = name.find('/', first + 1);
            const std::size_t colon = name.find(':', second);
            if (first == std::string::npos || second == std::string::npos || colon == std::string::npos)
                continue;
            const std::string pair = name.substr(0, first);
            const std::string side = name.substr(first + 1, second - first - 1);
            const int round = std::atoi(name.c_str() + colon + 1);
            m_times[pair][side][round] = run.GetAdjustedCPUTime();
            const auto allocations = run.counters.find("allocations_per_call");
            if (allocations != run.counters.end())
                m_allocations[pair] = std::max(m_allocations[pair], allocations->second.value);
        }
    }

    void printTable() const
    {
        std::printf("\nCPU time per call in ns (median of the rounds); ratio = steering / bare loop, the median\n"
                    "of the per-round ratios with the lowest and highest; goal: ratio at most %.1f, 0 allocations\n",
                    kGoal);
        std::printf("%-24s %9s %9s %7s %7s %7s %7s %6s\n", "pair", "steering", "bare", "ratio", "lowest", "highest",
                    "allocs", "goal");
        for (const Pair& p : kPairs) {
            const auto found = m_times.find(p.name);
            if (found == m_times.end())
                continue;
            const auto steering = found->second.find("steering");
            const auto bare = found->second.find("bare");
            if (steering == found->second.end() || bare == found->second.end())
                continue;
            std::vector<double> ratios, steeringTimes, bareTimes;
            for (const auto& [round, time] : steering->second) {
                const auto other = bare->second.find(round);
                if (other == bare->second.end() || other->second <= 0.0)
                    continue;
                ratios.push_back(time / other->second);
                steeringTimes.push_back(time);
                bareTimes.push_back(other->second);
            }
            if (ratios.empty())
                continue;
            const double ratio = median(ratios);
            const auto allocations = m_allocations.find(p.name);
            const double allocated = allocations != m_allocations.end() ? allocations->second : 0.0;
            std::printf("%-24s %9.1f %9.1f %7.2f %7.2f %7.2f %7.2f %6s\n", p.name, median(steeringTimes),
                        median(bareTimes), ratio, *std::min_element(ratios.begin(), ratios.end()),
                        *std::max_element(ratios.begin(), ratios.end()), allocated,
                        ratio <= kGoal && allocated == 0.0 ? "met" : "missed");
        }
    }

private:
    std::map<std::string, std::map<std::string, std::map<int, double>>> m_times;
    std::map<std::string, double> m_allocations;
};

void registerRounds(int rounds)
{
    for (int round = 0; round < rounds; ++round)
        for (const Pair& p : kPairs) {
            const std::string suffix = "/round:" + std::to_string(round);
            const std::string steering = std::string(p.name) + "/steering" + suffix;
            const std::string bare = std::string(p.name) + "/bare" + suffix;
            // Turned round every other round: neither side always runs first.
            const bool steeringFirst = round % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const bool isSteering = (k == 0) == steeringFirst;
                benchmark::RegisterBenchmark((isSteering ? steering : bare).c_str(), isSteering ? p.steering : p.bare)
                    ->MinTime(0.1);
            }
        }
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 9;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            const int n = std::atoi(argv[i] + 9);
            if (n > 0)
                rounds = n;
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    registerRounds(rounds);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
