// The whole collision pass of a physics step (contact search, object,
// terrain and water contacts, contact resolution) for 250, 1,000, 4,000 and
// 8,000 awake mesh objects of three sizes (with the sample mod's materials)
// on a hilly terrain at one density (8,000 fill the whole terrain, fewer a
// square of the same density in its middle), many of them touching the
// ground or each other. The counter "usPerBody" is the pass's cost per body
// (wall time), "stepPercent" the pass's share of the 33.3 ms simulation
// step.

#include "CollisionWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

void collisionPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    physicsscene::CollisionWorld scene;
    if (!scene.useSampleModMaterials() || !scene.makeHills()) {
        state.SkipWithError("no terrain");
        return;
    }
    std::mt19937 rng(2031);
    const float side = 110.0f * std::sqrt(static_cast<float>(count) / 8000.0f);
    std::uniform_real_distribution<float> xz(-side, side);
    std::uniform_real_distribution<float> lift(0.0f, 3.0f);
    const char* kinds[] = {"crate", "pebble", "plank"};
    const float masses[] = {50.0f, 2.0f, 400.0f};
    for (int i = 0; i < count; ++i) {
        const float x = xz(rng);
        const float z = xz(rng);
        const float ground = scene.cluster->getHeight(x, z);
        scene.meshObject(kinds[i % 3], math::Vec3(x, ground + 0.6f + lift(rng), z), masses[i % 3]);
    }
    // Let them land first, so that the pass sees resting and sliding bodies.
    for (int i = 0; i < 30; ++i)
        scene.step();
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (world::IObject* o : scene.bodies)
            scene.nodeOf(o)->wakeUp();
        scene.nodes->update(physicsscene::kStep, 0, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.collisionPass();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        scene.nodes->postUpdate();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // One pass in percent of the 1/30 s step (wall time).
    state.counters["stepPercent"] = seconds / static_cast<double>(state.iterations()) * 30.0 * 100.0;
    state.counters["usPerBody"] = seconds / static_cast<double>(state.iterations()) / count * 1e6;
}

BENCHMARK(collisionPass)->Arg(250)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
