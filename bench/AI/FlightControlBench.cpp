// The aircraft steering, once per call as the interpreters make it, beside
// bare loops that take the same height-map samples in the same run: the
// helicopter's flyTo at 35 m/s (its 14 look-ahead samples), the plane's
// flyTo in a dive (its two clearance walks) and the air transport's flyTo
// at 40 m/s (its 10 samples). Each steering call counts its allocations.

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
BENCHMARK(BM_HeliFlyTo35);

// The helicopter's 14 look-ahead samples, 5 apart.
void BM_HeliBareSamples14(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, 0.0f, 35.0f));
    const Vec3 pos(512.0f, 100.0f, 100.0f);
    for (auto _ : state) {
        float highest = -99999.0f;
        float lowest = 999999.0f;
        for (int i = 0; i < 14; ++i) {
            const Vec3 sample(pos.x, pos.y, pos.z + 5.0f * static_cast<float>(i));
            const float ground = world.map->getHeight(sample.x, sample.z);
            highest = std::max(highest, ground);
            lowest = std::min(lowest, sample.y - ground);
        }
        benchmark::DoNotOptimize(highest);
        benchmark::DoNotOptimize(lowest);
    }
}
BENCHMARK(BM_HeliBareSamples14);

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
BENCHMARK(BM_PlaneFlyToDiving);

// Two walks of ten samples along 100 m.
void BM_PlaneBareWalks(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, -30.0f, 30.0f));
    const Vec3 pos(512.0f, 100.0f, 100.0f);
    const Vec3 walks[2] = {Vec3(0.0f, -70.7f, 70.7f), Vec3(0.0f, 0.0f, 100.0f)};
    for (auto _ : state) {
        float lowest = 999999.0f;
        for (const Vec3& walk : walks)
            for (int i = 0; i < 10; ++i) {
                const Vec3 sample = pos + walk * (0.1f * static_cast<float>(i + 1));
                lowest = std::min(lowest, world.map->getHeightAboveGround(sample));
            }
        benchmark::DoNotOptimize(lowest);
    }
}
BENCHMARK(BM_PlaneBareWalks);

void BM_AirTransportFlyTo40(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, 0.0f, 40.0f));
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(ai::AirTransportControl::flyTo(*world.f.bot, kFarTarget, 30.0f, Vec3()));
    countAllocations(state, before);
}
BENCHMARK(BM_AirTransportFlyTo40);

// The air transport's 10 look-ahead samples, 15 apart.
void BM_AirTransportBareSamples10(benchmark::State& state)
{
    FlightWorld world(Vec3(0.0f, 0.0f, 40.0f));
    const Vec3 pos(512.0f, 100.0f, 100.0f);
    for (auto _ : state) {
        float highest = -99999.0f;
        float lowest = 999999.0f;
        for (int i = 0; i < 10; ++i) {
            const Vec3 sample(pos.x, pos.y, pos.z + 15.0f * static_cast<float>(i));
            const float clearance = world.map->getHeightAboveGround(sample);
            highest = std::max(highest, sample.y - clearance);
            lowest = std::min(lowest, clearance);
        }
        benchmark::DoNotOptimize(highest);
        benchmark::DoNotOptimize(lowest);
    }
}
BENCHMARK(BM_AirTransportBareSamples10);

} // namespace
