// The avoidance evaluation as the bots' decisions run it: 64 soldier bots,
// each with 10 objects 3 to 20 m around it as a field shows them (two
// soldiers, two obstacles of which the nearer is within reach, three
// parked vehicles and three vehicles driving at the bot, due within the
// look-ahead), evaluated by the
// avoidance behaviour beside a bare loop that runs the contact prediction
// on the same pairs from positions and velocities laid out in arrays, in
// the same run. The evaluation counts its allocations per bot.

#include "AI/AIBotBehaviourPattern/BBAvoid.h"
#include "PatternFixtures.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using math::Vec3;

constexpr int kBots = 64;
constexpr int kNear = 10;

struct Field : ai::test::PatternFixture {
    Field()
    {
        avoid = build(*ai::makeAvoidBuilder(), "BBPAvoidCollisionInfantery", 1);
        const std::uint32_t soldier = bit(ai::ITSoldier);
        for (int b = 0; b < kBots; ++b) {
            const Vec3 at(static_cast<float>(b % 8) * 60.0f, 0.0f, static_cast<float>(b / 8) * 60.0f);
            const Vec3 walking(1.5f, 0.0f, 0.5f);
            ai::test::PlacedObject& self = place(soldier, at, walking, 0.5f);
            auto bot = std::make_unique<ai::Bot>(&player, b, nullptr, 1.0f, 1, nullptr,
                                                 std::make_unique<ai::UrgencyState>(), &table, 1, nullptr, nullptr,
                                                 false);
            bot->setVehicleHandle(self.handle);
            avoid->resetFor(*bot);
            std::vector<int> near;
            for (int i = 0; i < kNear; ++i) {
                const float a = static_cast<float>(i) * 0.63f + static_cast<float>(b) * 0.1f;
                const float r = 3.0f + static_cast<float>(i) * 1.8f;
                const Vec3 where = at + Vec3(r * std::sin(a), 0.0f, r * std::cos(a));
                ai::test::PlacedObject* o = nullptr;
                if (i < 2) {
                    o = &place(soldier, where, Vec3(-1.0f, 0.0f, 1.0f), 0.5f);
                } else if (i < 4) {
                    o = &place(bit(ai::ITObstacle), where, Vec3(), 3.0f);
                } else if (i < 7) {
                    o = &place(bit(ai::ITGround), where, Vec3(), 2.0f);
                } else {
                    // Heading towards the bot at 10 m/s.
                    const Vec3 towards = (at - where) * (10.0f / r);
                    o = &place(bit(ai::ITGround), where, towards, 2.0f);
                }
                near.push_back(o->handle);
                pairs.push_back({where - at, o->mobile.velocity - walking, 0.6f * (o->physical.radius + 0.5f)});
            }
            nearby.push_back(std::move(near));
            bots.push_back(std::move(bot));
        }
    }
    ~Field()
    {
        bots.clear();
        avoid.reset();
    }

    struct Pair {
        Vec3 p, v;
        float radius;
    };
    std::unique_ptr<ai::Behaviour> avoid;
    std::vector<std::unique_ptr<ai::Bot>> bots;
    std::vector<std::vector<int>> nearby;
    std::vector<Pair> pairs;
};

Field& field()
{
    static Field* f = new Field();
    return *f;
}

void BM_AvoidanceEvaluation64x10(benchmark::State& state)
{
    Field& f = field();
    auto& avoid = static_cast<ai::BBAvoid&>(*f.avoid);
    const long long before = benchsupport::countedAllocations();
    float rated = 0.0f;
    for (auto _ : state) {
        for (int b = 0; b < kBots; ++b)
            rated += avoid.evaluateAmong(*f.bots[b], f.nearby[b], 1.0f);
        benchmark::DoNotOptimize(rated);
    }
    state.counters["allocations_per_evaluation"] =
        static_cast<double>(benchsupport::countedAllocations() - before) / (static_cast<double>(state.iterations()) * kBots);
    state.counters["rated_per_round"] = rated / static_cast<float>(state.iterations());
}
BENCHMARK(BM_AvoidanceEvaluation64x10);

// The contact prediction alone on the same 640 pairs.
void BM_BarePredictContact64x10(benchmark::State& state)
{
    Field& f = field();
    for (auto _ : state) {
        int hits = 0;
        for (const Field::Pair& pair : f.pairs) {
            Vec3 point;
            float time;
            hits += ai::predictContact(pair.p, pair.v, 2.0f, pair.radius, point, time) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BarePredictContact64x10);

} // namespace
