// One decision pass of 64 bots over 12 registry-built behaviours (per-slot
// urgency arrays, the scale rule with modifier rows and urgency curves, the
// selector) beside a bare loop that computes the same 768 scaled urgencies
// and each bot's largest, in one run. The pass counts its allocations.
// Beside them, the indirect calls alone that the decision's steps make for
// each bot and behaviour: the least a pass can cost.

#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "BotFixtures.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBehaviours = 12;
constexpr int kBots = 64;

// A raw urgency per bot slot, scaled and stored by a full pass.
class SlotBehaviour final : public ai::Behaviour {
public:
    SlotBehaviour(int index, int level, int slots, ai::BehaviourWeights modifiers, ai::UrgencyCurve* curve)
        : ai::Behaviour(std::move(modifiers), curve, slots), raw(static_cast<std::size_t>(slots))
    {
        // The patterns carry names of the content's length: most are longer
        // than a short string holds in place.
        static const char* const kNames[] = {"AvoidCollisionInfantery", "GotoWaypointsInfantery", "IdleInfantery",
                                             "FireInfantery", "MedicAssist", "AmmoAssist", "RepairVehicle",
                                             "Change", "CallForMedic", "Revive", "RunOverSoldier", "BridgeRepair"};
        auto* pattern = new ai::test::ScriptedPattern(index, slots);
        pattern->name = kNames[index % 12];
        setIdentity(index, level, pattern);
        for (int s = 0; s < slots; ++s)
            raw[static_cast<std::size_t>(s)] = 0.1f + static_cast<float>((s * 7 + index * 13) % 17) / 17.0f;
    }
    float evaluateUrgency(ai::Bot& bot, bool full, float scale) override
    {
        setReplan(bot, false);
        if (full) {
            setUrgency(bot, raw[static_cast<std::size_t>(bot.getBotIndex())] * scale);
            getPattern()->activateFor(bot);
        }
        return getUrgency(bot);
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return true; }
    std::vector<float> raw;
};

class SlotBuilder final : public ai::BehaviourBuilder {
public:
    ai::Behaviour* build(int index, const std::string&, int level, ai::UrgencyCurve* curve,
                         ai::BehaviourWeights modifiers) const override
    {
        return new SlotBehaviour(index, level, ai::behaviourSlotCount(), std::move(modifiers), curve);
    }
    bool accepts(const std::string& pattern) const override { return pattern == "BBPSlot"; }
};

struct Seat {
    ai::test::TestPlayer player;
    std::vector<ai::Behaviour*> slots;
    std::unique_ptr<ai::BehaviourSelector> selector;
    std::unique_ptr<ai::Bot> bot;
};

struct DecisionWorld {
    ai::test::BotWorldFixture f{kBehaviours};
    ai::BehaviourRegistry registry;
    std::vector<std::unique_ptr<SlotBehaviour>> behaviours;
    std::vector<std::unique_ptr<Seat>> seats;

    DecisionWorld()
    {
        f.settings.setMaxNBots(kBots);
        registry.addBuilder("BBSlot", std::make_unique<SlotBuilder>());
        registry.createUCLinear("Tiring", -0.01f, 1.0f);
        registry.createUCXInverse("Fading", 1.0f, 1.0f, 0.1f, 0.2f);
        for (int i = 0; i < kBehaviours; ++i) {
            registry.setBehaviour(i, "B" + std::to_string(i));
            std::vector<float> row(kBehaviours);
            // The current behaviour holds on to the bot: its own entry
            // weighs most, so choices stay and plans are kept.
            for (int j = 0; j < kBehaviours; ++j)
                row[static_cast<std::size_t>(j)] = j == i ? 2.0f : 0.5f + static_cast<float>((i + j) % 3) * 0.2f;
            std::string error;
            ai::Behaviour* built =
                registry.constructBehaviour("B" + std::to_string(i), "BBSlot", "BBPSlot", 0,
                                            i % 2 ? "Tiring" : "Fading",
                                            std::make_shared<const std::vector<float>>(row), error);
            behaviours.emplace_back(static_cast<SlotBehaviour*>(built));
            f.settings.setBehaviourEntry(f.kind, i, built);
        }
        for (int b = 0; b < kBots; ++b) {
            auto seat = std::make_unique<Seat>();
            seat->player.vehicle = &f.soldierObject;
            seat->slots.assign(kBehaviours, nullptr);
            seat->selector = std::make_unique<ai::BehaviourSelector>(kBehaviours, nullptr, seat->slots.data());
            seat->bot = std::make_unique<ai::Bot>(&seat->player, b, nullptr, 1.0f, 1, nullptr,
                                                  std::make_unique<ai::UrgencyState>(), nullptr, 1,
                                                  seat->selector.get(), seat->slots.data(), false);
            seat->bot->decide(1.0);
            seats.push_back(std::move(seat));
        }
    }
    ~DecisionWorld()
    {
        for (auto& seat : seats)
            seat->bot.reset();
    }
};

void BM_DecisionPass64Bots12Behaviours(benchmark::State& state)
{
    DecisionWorld world;
    const long long before = benchsupport::countedAllocations();
    for (auto _ : state) {
        world.f.world.gameTime += 0.05;
        int evaluated = 0;
        for (auto& seat : world.seats)
            evaluated += seat->bot->decide(1.0);
        benchmark::DoNotOptimize(evaluated);
    }
    const long long after = benchsupport::countedAllocations();
    state.counters["allocations_per_pass"] =
        static_cast<double>(after - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecisionPass64Bots12Behaviours);

// The same products (weight x the current behaviour's row entry x its curve
// for itself) and each bot's largest, with nothing around them.
void BM_BareLoop768Products(benchmark::State& state)
{
    DecisionWorld world;
    std::vector<int> current(kBots);
    for (int b = 0; b < kBots; ++b)
        current[static_cast<std::size_t>(b)] = world.seats[static_cast<std::size_t>(b)]->bot->getUrgencyState()->currentBehaviour;
    double since = 0.0;
    for (auto _ : state) {
        since += 0.05;
        float total = 0.0f;
        for (int b = 0; b < kBots; ++b) {
            const ai::Behaviour* now = world.behaviours[static_cast<std::size_t>(current[static_cast<std::size_t>(b)])].get();
            float best = 0.0f;
            for (int i = 0; i < kBehaviours; ++i) {
                const SlotBehaviour& behaviour = *world.behaviours[static_cast<std::size_t>(i)];
                float scale = now->getModifier(i);
                if (&behaviour == now)
                    scale *= behaviour.getCurve()->evaluate(static_cast<float>(since));
                best = std::max(best, behaviour.raw[static_cast<std::size_t>(b)] * scale);
            }
            total += best;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_BareLoop768Products);

// What every decision pass calls through interfaces for each bot and
// behaviour, with nothing around it: the behaviour's evaluation (which
// activates its pattern and answers the stored urgency), the clock read
// after it, and the selector's change and replan tests.
void BM_RequiredCallsOnly(benchmark::State& state)
{
    DecisionWorld world;
    ai::BotWorld& clock = world.f.world;
    std::vector<ai::Behaviour*> behaviours;
    for (auto& behaviour : world.behaviours)
        behaviours.push_back(behaviour.get());
    benchmark::DoNotOptimize(behaviours.data());
    for (auto _ : state) {
        int changed = 0;
        for (auto& seat : world.seats) {
            ai::Bot& bot = *seat->bot;
            for (ai::Behaviour* behaviour : behaviours) {
                behaviour->evaluateUrgency(bot, true, 1.0f);
                benchmark::DoNotOptimize(clock.getRealTime());
            }
            for (const ai::Behaviour* behaviour : behaviours)
                changed += behaviour->hasUrgencyChanged(bot, 0.87f, 1.15f) || behaviour->needsReplan(bot);
        }
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_RequiredCallsOnly);

} // namespace
