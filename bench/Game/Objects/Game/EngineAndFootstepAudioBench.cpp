// One simulation step of the audio models: 100 running new-style engine
// audio components and 64 moving soldiers' sound components on the inert
// sound manager, beside a bare loop of the same number of smoothing calls
// (one per engine) in the same run.
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Game/Objects/Game/SoldierSoundComponent.h"
#include "Scene/Sound/EngineAudioComponent.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Also the number of filters in the bare loop, which keeps the two benchmarks comparable.
constexpr int kEngines = 100;
constexpr int kSoldiers = 64;

// Owns the values the engines read through pointers, so an instance must stay where it was built:
// the engines hold addresses into rpm and gears, and their clock function captures this.
struct AudioWorld {
    AudioWorld()
    {
        settings.newStyleAudio = true;
        // Both vectors are filled completely before the first engine takes an element's address,
        // since a later push_back could move the elements.
        for (int i = 0; i < kEngines; ++i) {
            rpm.push_back(0.01f * static_cast<float>(i));
            gears.push_back(1 + i % 5);
        }
        for (int i = 0; i < kEngines; ++i) {
            engines.push_back(std::make_unique<sound::EngineAudioComponent>(nullptr, nullptr, &settings, &rpm[i],
                                                                            &gears[i], nullptr));
            // All engines share one random generator and one clock, which step() advances.
            engines.back()->setSources({&random, [this] { return clock; }});
            engines.back()->setRunning(true, false, false);
        }
        for (int i = 0; i < kSoldiers; ++i)
            soldiers.push_back(std::make_unique<game::SoldierSoundComponent>(nullptr, nullptr));
    }
    void step(int n)
    {
        clock += 1.0 / 30.0;
        for (int i = 0; i < kEngines; ++i) {
            // Each engine changes gear once in 90 steps (3 seconds), spread out by index; engines
            // 0 and 90 fall on the same step. Gears go 1, 2, 3, 4, 5 and back to 1.
            if (n % 90 == i % 90)
                gears[i] = 1 + (gears[i] % 5);
            // The second argument cycles from 0.5 to 0.95 in ten steps, shifted by one step per
            // engine.
            engines[i]->update(true, 0.5f + 0.5f * static_cast<float>((n + i) % 10) / 10.0f, -2);
        }
        for (int i = 0; i < kSoldiers; ++i) {
            game::SoldierSoundView v;
            v.hasPlayer = v.hasPhysicsNode = v.hasResponseNode = v.contact = true;
            v.groundMaterial = 3;
            v.velocity = math::Vec3(0.0f, 0.0f, 3.0f);
            v.cycleLength = 1.0f;
            // A cycle takes 30 steps, which is one second and so agrees with the cycle length of
            // 1. At n = 40 and i = 5 the position is 15 / 30 = 0.5.
            v.cyclePosition = static_cast<float>((n + i) % 30) / 30.0f;
            soldiers[i]->update(v);
        }
    }

    sound::EngineAudioSettings settings;
    std::vector<float> rpm;
    std::vector<int> gears;
    double clock = 0.0;
    math::RandomGenerator random{1};
    // Declared after the settings, vectors and generator it points to, so the engines are
    // destroyed first.
    std::vector<std::unique_ptr<sound::EngineAudioComponent>> engines;
    std::vector<std::unique_ptr<game::SoldierSoundComponent>> soldiers;
};

void BM_AudioStepOf100EnginesAnd64Soldiers(benchmark::State& state)
{
    AudioWorld world;
    int n = 0;
    for (auto _ : state) {
        world.step(n++);
        benchmark::DoNotOptimize(world.engines[0]->getOutput(0));
    }
}
BENCHMARK(BM_AudioStepOf100EnginesAnd64Soldiers);

void BM_Bare100SmoothDamps(benchmark::State& state)
{
    // One filter per value, since each keeps its own state between calls; the result is fed back
    // as the next current value.
    std::vector<math::SmoothDamp> filters(kEngines);
    std::vector<float> values(kEngines, 0.0f);
    int n = 0;
    for (auto _ : state) {
        // Covers the same 0.5 to 0.95 in ten steps as the engines' input.
        const float target = 0.5f + 0.05f * static_cast<float>(n++ % 10);
        for (int i = 0; i < kEngines; ++i)
            values[i] = filters[i].smoothDamp(values[i], target, 0.1f, 1.0f / 30.0f);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_Bare100SmoothDamps);

} // namespace
