// 64 bots stepping a 24-node action plan once per frame (combiners, forced
// If statements over Position conditions, waits, statements that steer
// towards a point) beside a bare loop that makes the same calls of the same
// statements and conditions for every bot, in one run; the frame counts its
// allocations. Beside them, the custom curve's lookup against the exact
// function it samples.

#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPSpatialConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/CustomCurve.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "PlanFixtures.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds one plan tree per bot and keeps, beside each tree, flat lists of its Position conditions
// and steering leaves. One benchmark hands every root to the fixture's table to interpret, the
// other walks the flat lists, so the gap between them is what running the tree adds. Each sets up
// its own world before its timed loop starts. The two curve benchmarks use none of this and share
// only their function and inputs.
constexpr int kBots = 64;
constexpr int kGroups = 3;
constexpr int kLeavesPerGroup = 4;

// Steers towards a point: the heading from the bot's object to the point
// written to the yaw input, as a movement interpreter would.
class SteerStatement final : public ai::BAPStatement {
public:
    SteerStatement(const math::Vec3& point, int input) : BAPStatement(0), m_point(point), m_input(input) {}
    bool execute(ai::Bot& bot, bool& ok, bool& finished) override
    {
        ok = true;
        // A leaf never reports completion, so it has work to do on every frame.
        finished = false;
        const ai::ObjectInformation* own = ai::plan::ownObject(bot);
        if (!own)
            return ok;
        const math::Vec3 d = m_point - own->getPosition();
        // atan2 gives radians in [-pi, pi]; the factor is 1/pi, which brings the input into [-1,
        // 1]. For d = (50, 0, 0) the angle is -pi/2 and the input -0.5; a point straight along +z
        // gives 0.
        ai::setInputValue(bot.getPlayerInput(), m_input, std::atan2(-d.x, d.z) * 0.31830988f);
        return ok;
    }
    int getType() const override { return ai::BAPSTMoveTo; }
    bool executesItself() const override { return true; }

private:
    math::Vec3 m_point;
    int m_input;
};

// The lists hold plain pointers to nodes of the tree under root, so they are good only while root
// lives. Moving a BotPlan leaves the nodes where they are, and the pointers stay valid.
struct BotPlan {
    std::unique_ptr<ai::BAPStatement> root;
    // What one step calls, in order, for the bare loop.
    std::vector<ai::BAPCondition*> conditions;
    std::vector<ai::BAPStatement*> leaves;
};

BotPlan buildPlan(float offset)
{
    BotPlan plan;
    auto* root = new ai::BAPParallel(0, -1, true);
    for (int g = 0; g < kGroups; ++g) {
        // Nodes: If, Parallel, 4 leaves, While: 7 per group.
        auto* near = new ai::BAPConditionPosition(math::Vec3(offset, 0.0f, 0.0f), 1000.0f);
        auto* group = new ai::BAPParallel(0, g, false);
        for (int i = 0; i < kLeavesPerGroup; ++i) {
            // Inputs 0 and 1 take turns, so two leaves of a group write to each. For bot 5, g = 2
            // and i = 3 the point is (8, 0, 52); from (5, 0, 5) that is d = (3, 0, 47) and a value
            // of about -0.020 on input 1.
            auto* leaf = new SteerStatement(math::Vec3(offset + i, 0.0f, 50.0f + g), i % 2);
            group->addStatement(leaf);
            plan.leaves.push_back(leaf);
        }
        plan.conditions.push_back(near);
        // The While and its time condition go into neither list: the bare loop makes 3 condition
        // calls and 13 leaf calls per bot.
        root->addStatement(new ai::BAPIf(near, group, new ai::BAPWhile(new ai::BAPConditionTime(2.0, false, false),
                                                                       nullptr, 0),
                                         0, true, false));
    }
    // Root, 21 group nodes, a serial with one leaf: 24.
    auto* serial = new ai::BAPSerial(0, -1);
    auto* last = new SteerStatement(math::Vec3(0.0f, 0.0f, -50.0f), 3);
    serial->addStatement(last);
    plan.leaves.push_back(last);
    root->addStatement(serial);
    plan.root.reset(root);
    return plan;
}

struct PlanWorld {
    ai::test::PlanFixture f;
    std::vector<std::unique_ptr<ai::test::ScriptedAIObject>> objects;
    std::vector<std::unique_ptr<ai::test::TestPlayer>> players;
    std::vector<std::unique_ptr<ai::Bot>> bots;
    std::vector<BotPlan> plans;

    PlanWorld()
    {
        // Each pass appends one entry to every vector, so index i means the same bot in all of
        // them; the benchmarks rely on this to pair plans with bots.
        for (int i = 0; i < kBots; ++i) {
            objects.push_back(std::make_unique<ai::test::ScriptedAIObject>());
            objects.back()->place(static_cast<float>(i), 0.0f, static_cast<float>(i % 8));
            const int handle = f.record(*objects.back(), 0u);
            players.push_back(std::make_unique<ai::test::TestPlayer>());
            for (int input = 0; input < 4; ++input)
                ai::markInput(players.back()->input, input);
            bots.push_back(std::make_unique<ai::Bot>(players.back().get(), i, nullptr, 1.0f, 1, nullptr,
                                                     std::make_unique<ai::UrgencyState>(), &f.table, 1, nullptr,
                                                     nullptr, false));
            bots.back()->setVehicleHandle(handle);
            plans.push_back(buildPlan(static_cast<float>(i)));
        }
    }
    ~PlanWorld()
    {
        // Bots hold raw pointers to their players and to the fixture's table, so they go while
        // both still exist.
        plans.clear();
        bots.clear();
    }
};

void BM_PlanFrame64Bots24Nodes(benchmark::State& state)
{
    PlanWorld world;
    // Read after the world is built, so that setup allocations stay out of the count.
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state) {
        for (int i = 0; i < kBots; ++i) {
            bool ok = true;
            bool finished = false;
            world.f.table.interpret(world.plans[i].root.get(), *world.bots[i], ok, finished);
            benchmark::DoNotOptimize(ok);
        }
    }
    const long long after = benchsupport::countedAllocations();
    state.counters["allocations_per_frame"] =
        static_cast<double>(after - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlanFrame64Bots24Nodes);

// The same condition evaluations and statement steps, called straight.
void BM_BareLoop64Bots(benchmark::State& state)
{
    PlanWorld world;
    for (auto _ : state) {
        for (int i = 0; i < kBots; ++i) {
            ai::Bot& bot = *world.bots[i];
            const BotPlan& plan = world.plans[i];
            bool ok = true;
            bool finished = false;
            // Every condition is evaluated and every leaf runs whatever the conditions answer.
            for (ai::BAPCondition* condition : plan.conditions)
                benchmark::DoNotOptimize(condition->evaluate(bot));
            for (ai::BAPStatement* leaf : plan.leaves)
                leaf->execute(bot, ok, finished);
            benchmark::DoNotOptimize(ok);
        }
    }
}
BENCHMARK(BM_BareLoop64Bots);

float steepCurve(float x)
{
    // The base runs from -0.95 to 1.05 over [0, 1]. The exponent must stay a whole number, as pow
    // gives NaN for a negative base otherwise; being odd, it keeps the sign, so the curve climbs
    // from about 0.66 at 0 to 3.82 at 1.
    return std::pow(2.0f * x - 0.95f, 21.0f) * 1.012f + 1.0f;
}

// 256 inputs spread over [0, 1].
std::vector<float> curveInputs()
{
    std::vector<float> inputs;
    // 97 shares no factor with 256, so each of 0 to 255 comes up once, in scattered order: 0, 97,
    // 194, 35 and so on.
    for (int i = 0; i < 256; ++i)
        inputs.push_back(static_cast<float>((i * 97) % 256) / 255.0f);
    return inputs;
}

void BM_CustomCurveLookup(benchmark::State& state)
{
    ai::CustomCurve curve(&steepCurve, 0.0f, 1.0f, 0.03f);
    const std::vector<float> inputs = curveInputs();
    std::vector<float> out(inputs.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            out[i] = curve.lookup(inputs[i], true);
        benchmark::DoNotOptimize(out.data());
        // Together with the escaped pointer above, this makes the compiler carry out the writes to
        // out on each iteration.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CustomCurveLookup);

void BM_CurveExactFunction(benchmark::State& state)
{
    const std::vector<float> inputs = curveInputs();
    std::vector<float> out(inputs.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            out[i] = steepCurve(inputs[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CurveExactFunction);

} // namespace
