// Strategy scoring and area evaluation beside bare peers on the same data:
// evaluateStrategy for 20 strategies of 10 conditions each beside a loop
// making the same 200 compare calls on the same values, and updateSide for
// an area holding 64 manned units beside a loop summing the same units'
// strengths from their records.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/StrategicSide.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/UnitInformation.h"
#include "ScriptedAIObject.h"
#include "ScriptedComponents.h"
#include "ScriptedWorld.h"

#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using ai::StrategyCondition;

// With kConditions this fixes the 200 compare calls of both scoring benchmarks; the prerequisites,
// condition names and recorded calls all derive from the two.
constexpr int kStrategies = 20;
constexpr int kConditions = 10;
constexpr int kUnits = 64;

// 200 constant conditions (every compare and type, advisory so none
// vetoes), ten to a prerequisite, one prerequisite to a strategy.
struct Strategies {
    ai::AIStrategyManager manager;
    std::vector<const ai::Strategy*> strategies;
    StrategyCondition::ValueVector friendly{};
    StrategyCondition::ValueVector enemy{};
    // The arguments of one compare call, stored flat so the bare loop needs no lookup of
    // conditions, prerequisites or value vectors.
    struct Call {
        int type, compare;
        float target, a, b;
    };
    std::vector<Call> calls;

    Strategies()
    {
        // Small repeating patterns keep the inputs the same on every run: friendly values lie
        // between 1.0 and 3.22, enemy values between 1.16 and 2.0.
        for (int i = 0; i < StrategyCondition::NumberOfConditionals; ++i) {
            friendly[static_cast<std::size_t>(i)] = 1.0f + 0.37f * static_cast<float>(i % 7);
            enemy[static_cast<std::size_t>(i)] = 2.0f - 0.21f * static_cast<float>(i % 5);
        }
        for (int s = 0; s < kStrategies; ++s) {
            const std::string prerequisite = "p" + std::to_string(s);
            manager.createPrerequisite(prerequisite);
            for (int c = 0; c < kConditions; ++c) {
                // A running number across all strategies, so condition names never collide:
                // strategy 1, condition 3 gives n = 13, hence "c13" with type 1, compare 4 and
                // constant 0.5.
                const int n = s * kConditions + c;
                const std::string name = "c" + std::to_string(n);
                // Since 9 is a multiple of 3, each compare value always meets the same type
                // (compare % 3): nine pairs occur, not 27.
                const int type = n % 3, compare = n % 9, conditional = n % StrategyCondition::NumberOfConditionals;
                const float constant = 0.5f * static_cast<float>(n % 4);
                manager.createConstantCondition(name, type, compare, StrategyCondition::Friendly, conditional,
                                                constant);
                // Works through the manager's cursor, so it has to follow the create call for the
                // condition it tunes.
                manager.getActiveCondition()->setConditionStrength(StrategyCondition::Advisory);
                manager.setActivePrerequisite(prerequisite);
                manager.addCondition(name, 1.0f);
                // Mirrors the condition just made: the friendly value is the left operand and the
                // constant the right one. A change to the arguments above must be repeated here,
                // or the two benchmarks stop doing the same work.
                calls.push_back({type, compare, 0.0f, friendly[static_cast<std::size_t>(conditional)], constant});
            }
            manager.createStrategy("s" + std::to_string(s));
            manager.setPrerequisite(prerequisite);
            // Raw pointers into the manager's strategies; they are usable only while this manager
            // lives, which is why both sit in one struct.
            strategies.push_back(manager.getActiveStrategy());
        }
    }
};

void BM_EvaluateStrategies(benchmark::State& state)
{
    // Built before the loop, so creating conditions and strategies is not timed.
    Strategies data;
    for (auto _ : state) {
        float total = 0.0f;
        for (const ai::Strategy* strategy : data.strategies)
            total += data.manager.evaluateStrategy(*strategy, data.friendly, data.enemy, nullptr, 1);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_EvaluateStrategies);

void BM_BareCompareCalls(benchmark::State& state)
{
    Strategies data;
    for (auto _ : state) {
        float total = 0.0f;
        for (const Strategies::Call& c : data.calls) {
            // Makes the compiler assume the record is read and memory may have changed, so it
            // can't work out the compare results ahead of the loop.
            benchmark::DoNotOptimize(c);
            total += StrategyCondition::compare(c.type, c.compare, c.target, c.a, c.b);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareCompareCalls);

// A side that is its own order issuer and drops what it is told: orders do nothing and withdrawals
// report 0 squads, so updateSide is timed without the cost of carrying orders out.
class Side final : public ai::IStrategicSide, public ai::IAreaOrderIssuer {
public:
    bool isOwnSide(int team) const override { return team == 1; }
    bool isEnemySide(int team) const override { return team == 2; }
    bool isDisabled() const override { return false; }
    ai::IAreaOrderIssuer& getOrderIssuer() override { return *this; }
    void releaseAssigned(int, int) override {}
    int withdrawSquads(int, int) override { return 0; }
    void orderSquad(int, bool, const math::Vec3&, const ai::AIStrategicObject&) override {}
};

// An area holding 64 manned units, half of each side, with their records
// for side 1 in side 1's unit grid.
struct Area {
    // The object keeps raw pointers to the unit and physical parts beside it, so a Placed must
    // stay at its address once wired up.
    struct Placed {
        ai::test::ScriptedAIObject object;
        ai::test::ScriptedUnit unit;
        ai::test::ScriptedPhysical physical;
        int handle = -1;
    };
    ai::test::ScriptedWorld world;
    // Members are destroyed in reverse order, so the environment and the areas go before the
    // library declared here.
    ai::AI library;
    std::unique_ptr<ai::InformationEnvironment> environment;
    ai::AIStrategicObjectManager areas;
    ai::AIStrategicObject* area = nullptr;
    // A list, because growing it never moves earlier elements, whose addresses the objects and
    // records hold.
    std::list<Placed> placed;
    std::vector<int> handles;

    Area()
    {
        library.init(true, false);
        ai::PredefinedCurves::buildThird();
        environment = std::make_unique<ai::InformationEnvironment>(
            ai::InformationEnvironmentFrame{-1000.0f, -1000.0f, 2000.0f, 2000.0f, 16, 2},
            &ai::objectInformationTable()->table());
        areas.createArea("a", math::Vec2(0, 0), math::Vec2(50, 50), 0, 2.0f, "");
        area = areas.findArea("a");
        ai::InformationFactory* factory = ai::InformationFactory::instance();
        for (int i = 0; i < kUnits; ++i) {
            Placed& p = placed.emplace_back();
            p.object.team = 1 + i % 2;
            // An 8 by 8 grid with 12 between neighbours, from 5 to 89 on both axes: unit 10 stands
            // at x = 29, z = 17 and, being even, is on team 1.
            p.object.place(static_cast<float>(i % 8) * 12.0f + 5.0f, 0.0f, static_cast<float>(i / 8) * 12.0f + 5.0f);
            p.unit.occupied = true;
            // The eight values add up to 2.8, 3.6 or 4.4 depending on i % 3; unit 10 gets 3.6.
            for (int t = 0; t < 8; ++t)
                p.unit.battle[t] = 0.1f * static_cast<float>(t + i % 3);
            p.unit.strategic[0] = 1 + i % 4;
            p.unit.strategic[1] = 2;
            p.object.unit = &p.unit;
            p.object.physical = &p.physical;
            // The record comes first because its handle is what the components, the object's slot
            // for side 1 and the environment entry below are all keyed by.
            p.handle = factory->createDirectObjectInformation(-1, &p.object, 0u, 1.0f, 0.0, 1.0f);
            p.object.handles[1] = p.handle;
            factory->createComponent(p.handle, ai::PITUnit, true);
            factory->createComponent(p.handle, ai::PITPhysical, true);
            environment->addObject(1, true, p.handle);
            handles.push_back(p.handle);
        }
    }
};

void BM_UpdateSide(benchmark::State& state)
{
    Area data;
    Side side;
    for (auto _ : state) {
        // Reset for each pass, so no pass starts with the flag left by the one before.
        bool changed = false;
        data.area->updateSide(1, side, changed);
        benchmark::DoNotOptimize(changed);
    }
    // Read once after the timed loop, to report the hostile strength the last update left for side
    // 1.
    state.counters["hostile"] = data.area->getHostileStrength(1);
}
BENCHMARK(BM_UpdateSide);

void BM_BareStrengthSum(benchmark::State& state)
{
    Area data;
    for (auto _ : state) {
        float friendly = 0.0f, hostile = 0.0f;
        for (int handle : data.handles) {
            // The lookup by handle is part of the timed work, once per unit and pass.
            const ai::ObjectInformation* record = ai::objectInformationOf(handle);
            // Starts at zero for each unit; the finished sum is scaled by the record's temperature
            // and goes to the friendly total for side 1, to the hostile one for any other side.
            float strength = 0.0f;
            for (float s : record->getUnit()->getStrengthPerCombatType())
                strength += s;
            (record->getSide() == 1 ? friendly : hostile) += strength * record->getTemperature();
        }
        benchmark::DoNotOptimize(friendly);
        benchmark::DoNotOptimize(hostile);
    }
}
BENCHMARK(BM_BareStrengthSum);

} // namespace
