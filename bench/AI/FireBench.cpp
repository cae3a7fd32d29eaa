// The infantry fire behaviour's full evaluation as a soldier bot runs it in
// a fight: 20 sensed enemies (soldiers and vehicles 10 to 180 m away, some
// moving) and an armament of 5 weapons (rifle, pistol, grenade, knife,
// anti-tank launcher, each with its strengths per target type and its
// ranges), beside a bare loop that computes the same 100 strength-by-range
// products from arrays, in the same run. The build of the plan against the
// chosen target is timed on its own.

#include "FireFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using math::Vec3;

constexpr int kTargets = 20;
constexpr int kWeapons = 5;

struct Fight : ai::test::FireFixture {
    Fight()
    {
        // Strengths against infantry, light armour, heavy armour, naval,
        // helicopter, plane, titan, missiles.
        const float rifle[8] = {1.0f, 0.2f, 0.05f, 0.05f, 0.1f, 0.05f, 0.0f, 0.0f};
        const float pistol[8] = {0.6f, 0.1f, 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f};
        const float grenade[8] = {1.4f, 0.5f, 0.2f, 0.2f, 0.0f, 0.0f, 0.1f, 0.0f};
        const float knife[8] = {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const float launcher[8] = {0.3f, 1.5f, 2.0f, 1.8f, 1.0f, 0.2f, 1.0f, 0.0f};
        const float* strengths[kWeapons] = {rifle, pistol, grenade, knife, launcher};
        const int types[kWeapons] = {0, 0, 0, 7, 0};
        const float minRanges[kWeapons] = {0.0f, 0.0f, 8.0f, 0.0f, 15.0f};
        const float maxRanges[kWeapons] = {120.0f, 40.0f, 35.0f, 2.0f, 200.0f};
        for (int i = 0; i < kWeapons; ++i) {
            ai::test::ScriptedWeapon& w = weapon(types[i]);
            for (int t = 0; t < 8; ++t)
                w.strengths[t] = strengths[i][t];
            w.minRange = minRanges[i];
            w.maxRange = maxRanges[i];
            w.explosionRadius = i == 2 || i == 4 ? 4.0f : 0.0f;
            w.thrown = i == 2;
            table[i] = {strengths[i], minRanges[i], maxRanges[i]};
        }
        arm(bit(ai::ITSoldier), Vec3(0, 0, 0));
        for (int i = 0; i < kTargets; ++i) {
            const float a = static_cast<float>(i) * 0.7f;
            const float r = 10.0f + static_cast<float>(i) * 8.5f;
            const Vec3 at(r * std::sin(a), 0.0f, r * std::cos(a));
            const bool vehicle = i % 5 == 4;
            ai::test::PlacedObject& e =
                enemy(at, vehicle ? 1 + i % 2 : 0, vehicle ? bit(ai::ITGround) : bit(ai::ITSoldier));
            if (i % 3 == 0)
                e.mobile.velocity = Vec3(2.0f, 0.0f, -1.0f);
            onMesh(e);
            targets.push_back({vehicle ? 1 + i % 2 : 0, r});
        }
        fire_ = fire();
    }
    ~Fight() { fire_.reset(); }

    struct Weapon {
        const float* strengths;
        float minRange, maxRange;
    };
    struct Target {
        int type;
        float distance;
    };
    Weapon table[kWeapons] = {};
    std::vector<Target> targets;
    std::unique_ptr<ai::Behaviour> fire_;
};

Fight& fight()
{
    static Fight* f = new Fight();
    return *f;
}

void BM_FireEvaluation20x5(benchmark::State& state)
{
    Fight& f = fight();
    float urgency = 0.0f;
    for (auto _ : state) {
        urgency += f.fire_->evaluateUrgency(*f.bot, true, 1.0f);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["target"] = f.fire_->getTarget(*f.bot);
}
BENCHMARK(BM_FireEvaluation20x5);

// The same 100 strength-by-range products from arrays: the floor of the
// scoring.
void BM_BareStrengthByRange20x5(benchmark::State& state)
{
    Fight& f = fight();
    for (auto _ : state) {
        float best = 0.0f;
        for (const Fight::Target& t : f.targets)
            for (const Fight::Weapon& w : f.table) {
                const float s = w.strengths[t.type];
                const float share = std::max(0.0f, 1.0f - t.distance / (1.2f * w.maxRange));
                best = std::max(best, s * share);
            }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BareStrengthByRange20x5);

// The plan against the chosen target, built anew each time.
void BM_FirePlanBuild(benchmark::State& state)
{
    Fight& f = fight();
    f.fire_->evaluateUrgency(*f.bot, true, 1.0f);
    f.fireBot->running = false;
    for (auto _ : state) {
        ai::BAPStatement* plan = f.plan(*f.fire_);
        benchmark::DoNotOptimize(plan);
        f.dropPlan();
    }
}
BENCHMARK(BM_FirePlanBuild);

} // namespace
