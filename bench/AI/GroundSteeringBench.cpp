// The tank's ground steering as its interpreter runs it each frame (the
// path analysis with its probes, then the steer routine) with 30 objects
// near the tank, beside a bare loop that computes one distance per object
// in the same run. The steering counts its allocations and reports the
// share of the AI's 5 ms frame budget that 32 ground vehicles would take.

#include "AI/AIBotActionPlan/GroundPathAnalysis.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "GroundSteeringFixtures.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using math::Vec3;

// 30 objects in a ring 4 to 40 m around the tank, a third of them moving;
// walls 9 m away all round.
void populate(ai::test::GroundWorld& w, int count = 30)
{
    w.move(Vec3(0.0f, 0.0f, 6.0f));
    w.rays.front = w.rays.back = w.rays.left = w.rays.right = 9.0f;
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * 0.7f;
        const float r = 4.0f + static_cast<float>(i) * 1.2f;
        if (i % 3 == 0)
            w.addVehicle(10 + i, r * std::sin(a), r * std::cos(a), Vec3(std::cos(a), 0.0f, 3.0f));
        else
            w.add(10 + i, r * std::sin(a), r * std::cos(a), 1.5f, 1.5f);
    }
}

void BM_TankAnalyseAndSteer30(benchmark::State& state)
{
    ai::test::GroundWorld w;
    populate(w, static_cast<int>(state.range(0)));
    ai::PlayerInputRecord record;
    for (int id = 0; id < 64; ++id)
        ai::markInput(record, id);
    ai::GroundDrive drive;
    drive.velocity = w.own.velocity;
    drive.maxSpeed = w.mobile.maxSpeed;
    drive.turnInput = game::PIYaw;
    drive.throttleInput = game::PIThrottle;
    drive.record = &record;
    const Vec3 wanted(0.6f, 0.0f, 0.8f);
    const Vec3 target = wanted * 80.0f;
    const ai::GroundScene& scene = w.scene();
    w.actions.engaged.reserve(64);
    w.actions.honks.reserve(64);
    const long long before = benchsupport::countedAllocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ai::GroundPathResult r;
        ai::analyseGroundPath(ai::GroundVehicle::Tank, scene, wanted, 80.0f, target, r);
        ai::TankControl::steer(drive, 12.0f, r.direction, r.angle, r.motionSign, r.speedLimit);
        benchmark::DoNotOptimize(r);
        w.memory.tankState = 0;
        // The fixture records the engage and honk calls; cleared each round
        // so its record does not grow (the game's actions keep no record).
        w.actions.engaged.clear();
        w.actions.honks.clear();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocations_per_call"] =
        static_cast<double>(benchsupport::countedAllocations() - before) / iterations;
    state.counters["share_of_5ms_for_32"] = 32.0 * seconds / iterations / 0.005;
}
// With no object near: the fixed part (rays, angles, the state step).
BENCHMARK(BM_TankAnalyseAndSteer30)->Arg(30)->Arg(0);

// One horizontal distance from the tank to each of the 30 objects.
void BM_BareDistances30(benchmark::State& state)
{
    ai::test::GroundWorld w;
    populate(w);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const ai::GroundBody& b : w.bodies) {
            const float dx = b.position.x - w.own.position.x, dz = b.position.z - w.own.position.z;
            sum += std::sqrt(dx * dx + dz * dz);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareDistances30);

} // namespace
