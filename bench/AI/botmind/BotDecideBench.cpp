// A bot's decision over 12 bound behaviours beside a bare loop that calls
// the same 12 urgency evaluations and takes the largest, in one run. Each
// urgency does the work of a small target search (the nearest of 32 points
// to the bot). The decision counts its allocations per call.

#include "BotFixtures.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBehaviours = 12;
constexpr int kPoints = 32;

// An urgency from the distance to the nearest of its points.
class SearchingBehaviour final : public ai::Behaviour {
public:
    SearchingBehaviour(int index, int slots) : ai::Behaviour(nullptr, nullptr, slots)
    {
        setIdentity(index, index % 3, new ai::test::ScriptedPattern(index, slots));
        for (int i = 0; i < kPoints; ++i)
            m_points.emplace_back(std::cos(i * 0.7f + index) * (50.0f + index), 0.0f,
                                  std::sin(i * 0.3f + index) * (80.0f + i));
    }
    float urgencyFrom(const math::Vec3& position) const
    {
        float nearest = 1e30f;
        for (const math::Vec3& p : m_points)
            nearest = std::min(nearest, math::Vec3::vectorTo(position, p).lengthSquared());
        return 1.0f / (1.0f + std::sqrt(nearest));
    }
    float evaluateUrgency(ai::Bot& bot, bool full, float scale) override
    {
        setReplan(bot, false);
        if (!full)
            return getUrgency(bot);
        const float urgency = urgencyFrom(math::Vec3(1.0f, 0.0f, 2.0f)) * scale;
        setUrgency(bot, urgency);
        getPattern()->activateFor(bot);
        return urgency;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return true; }

private:
    std::vector<math::Vec3> m_points;
};

struct DecisionWorld {
    ai::test::BotWorldFixture f{kBehaviours};
    std::vector<std::unique_ptr<SearchingBehaviour>> behaviours;

    DecisionWorld()
    {
        for (int i = 0; i < kBehaviours; ++i) {
            behaviours.push_back(std::make_unique<SearchingBehaviour>(i, 8));
            f.settings.setBehaviourEntry(f.kind, i, behaviours.back().get());
        }
        f.makeBot().decide(1.0);
    }
    ~DecisionWorld() { f.bot.reset(); }
};

void BM_BotDecide12Behaviours(benchmark::State& state)
{
    DecisionWorld world;
    ai::Bot& bot = *world.f.bot;
    bot.decide(1.0);
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(bot.decide(1.0));
    const long long after = benchsupport::countedAllocations();
    state.counters["allocations_per_decision"] =
        static_cast<double>(after - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BotDecide12Behaviours);

void BM_BareLoopOf12Urgencies(benchmark::State& state)
{
    DecisionWorld world;
    ai::Bot& bot = *world.f.bot;
    for (auto _ : state) {
        float best = 0.0f;
        for (auto& behaviour : world.behaviours)
            best = std::max(best, behaviour->evaluateUrgency(bot, true, 1.0f));
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BareLoopOf12Urgencies);

} // namespace
