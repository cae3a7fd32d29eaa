// The arithmetic the vehicle parts run every step: wing lift, hull buoyancy
// and the tyre force with its friction limit, over a thousand varied inputs.

#include "Physics/TyreGrip.h"
#include "Physics/VehiclePartForces.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using math::Vec3;

// Runs three force formulas over prepared vectors, a thousand evaluations per pass. The helper
// draws each component evenly from -range to range with a fixed seed, so repeated runs of one
// build see the same inputs, and the drawing stays outside the timed loops. Each pass adds up its
// results and hands the sum to DoNotOptimize, so the calls can't be dropped as unused; the item
// count of 1000 has to match the number of vectors asked for.
std::vector<Vec3> randomVectors(int count, float range, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-range, range);
    std::vector<Vec3> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(d(rng), d(rng), d(rng));
    return out;
}

void BM_WingLift(benchmark::State& state)
{
    const std::vector<Vec3> flows = randomVectors(1000, 80.0f, 1);
    const Vec3 axis(0.0f, 1.0f, 0.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        // The y component also serves as height: with flows within 80, v.y + 100 runs from 20 to
        // 180.
        for (const Vec3& v : flows)
            sum += physics::wingLiftAtHeight(physics::wingLift(v, axis, 1.6f), v.y + 100.0f, 1000.0f, false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WingLift);

void BM_HullBuoyancy(benchmark::State& state)
{
    const std::vector<Vec3> samples = randomVectors(1000, 3.0f, 2);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Vec3& s : samples) {
            physics::FloatInput in;
            // Heights from 7 to 13 around water at 10, so parts lie both above and below the
            // surface.
            in.partHeight = 10.0f + s.x;
            in.waterHeight = 10.0f;
            in.depthOffset = s.y;
            in.drag = 0.5f;
            in.area = 20.0f;
            in.mass = 1000.0f;
            in.verticalVelocity = s.z;
            sum += physics::floatForce(in).force;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HullBuoyancy);

void BM_TyreForceAndFriction(benchmark::State& state)
{
    const std::vector<Vec3> skids = randomVectors(1000, 2.0f, 3);
    const physics::TyreCurves curves;
    const Vec3 forward(0, 0, 1), right(1, 0, 0), normal(0, 1, 0);
    for (auto _ : state) {
        // Starts false again in each pass, so passes begin alike.
        bool sticking = false;
        Vec3 sum;
        for (const Vec3& s : skids) {
            const Vec3 f = physics::tyreForce(s, forward, right, normal, 1.0f, s.y > 0.0f, false, curves);
            sum += physics::limitFriction(f, physics::driveFrictionLimits(normal.y, 1.0f), sticking);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TyreForceAndFriction);

} // namespace
