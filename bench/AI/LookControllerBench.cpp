// 64 bots' look controllers per frame (the regular update, the own look
// statement's step through the bot's table when it has one) and one
// interpreter dispatch per bot (a Trigger through its interpreter), beside
// a bare loop that does the eight direction dot products per bot, in one
// run; the frame counts its allocations and prints its share of the AI's
// 5 ms budget.

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/LookMode.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIBotActionPlan/TriggerInterpreters.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Also the length of every per-bot vector in LookWorld and the index range that pairs bot i with
// trigger i.
constexpr int kBots = 64;
// Game time in seconds added to the fixture's timer per frame; it is independent of the wall clock
// the benchmark measures.
constexpr double kFrame = 1.0 / 30.0;
constexpr double kAIBudget = 0.005;

// Stands in for the LookAt interpreter of the movement issue: the mouse
// look axes towards the statement's target.
class LookAtStandIn final : public ai::StatementInterpreter {
public:
    // The cast to BAPALookAtBase is unchecked, so this must only receive look-at statements, the
    // type getStatementType() reports.
    bool execute(ai::BAPStatement& statement, ai::Bot& bot, bool& ok, bool& finished) override
    {
        math::Vec3 target;
        bool valid = false;
        static_cast<ai::BAPALookAtBase&>(statement).getTarget(bot, target, valid);
        // atan2(x, z) is the angle from +z towards +x, between -pi and pi; the factor scales it to
        // about -1 to 1. A target along +x gives 1.5708 * 0.3183 = 0.5.
        ai::setInputValue(bot.getPlayerInput(), game::PIMouseLookX, std::atan2(target.x, target.z) * 0.31830988f);
        ok = valid;
        // Never reports completion, so this interpreter itself does not end the look statement.
        finished = false;
        return true;
    }
    int getStatementType() const override { return ai::BAPSTLookAt; }
};

// Owns everything the bots reach through raw pointers: players, the interpreter table, scripted
// units and control infos. The unique_ptr elements keep those addresses fixed while the vectors
// grow.
struct LookWorld {
    ai::test::PlanFixture f;
    ai::TurretLookMode mode;
    LookAtStandIn lookAt;
    ai::TriggerInterpreter trigger;
    std::vector<std::unique_ptr<ai::test::ScriptedAIObject>> objects;
    std::vector<std::unique_ptr<ai::test::ScriptedUnit>> units;
    std::vector<std::unique_ptr<ai::test::ScriptedControlInfo>> controls;
    std::vector<std::unique_ptr<ai::test::TestPlayer>> players;
    std::vector<std::unique_ptr<ai::Bot>> bots;
    std::vector<std::unique_ptr<ai::BAPATrigger>> triggers;

    LookWorld()
    {
        // Hands the settings singleton the address of a member. The singleton outlives this world,
        // so the destructor has to reset it.
        ai::AISettings::instance()->setSensingAgentPattern(0, &mode);
        f.table.add(&lookAt);
        f.table.add(&trigger);
        for (int i = 0; i < kBots; ++i) {
            objects.push_back(std::make_unique<ai::test::ScriptedAIObject>());
            units.push_back(std::make_unique<ai::test::ScriptedUnit>());
            controls.push_back(std::make_unique<ai::test::ScriptedControlInfo>());
            units.back()->equipment = 0;
            objects.back()->unit = units.back().get();
            objects.back()->controlInfo = controls.back().get();
            // Spreads the bots over eight rows: bot 10 stands at x = 10, z = 2.
            objects.back()->place(static_cast<float>(i), 0.0f, static_cast<float>(i % 8));
            // The returned handle is the bot's only link to its scripted object; setVehicleHandle
            // below passes it on.
            const int handle = f.record(*objects.back(), ai::informationTypeBit(ai::ITSoldier), 1,
                                        {ai::PITUnit, ai::PITControlInfo});
            players.push_back(std::make_unique<ai::test::TestPlayer>());
            for (int input = 0; input < 12; ++input)
                ai::markInput(players.back()->input, input);
            bots.push_back(std::make_unique<ai::Bot>(players.back().get(), i, nullptr, 1.0f, 1, nullptr,
                                                     std::make_unique<ai::UrgencyState>(), &f.table, 1, nullptr,
                                                     nullptr, false));
            bots.back()->setVehicleHandle(handle);
            // Walking in a direction of its own.
            const float angle = 0.1f * static_cast<float>(i);
            // A unit vector turned 0.1 rad further per bot: bot 0 moves along (0, 1), and bot 63,
            // at 6.3 rad, has just passed a full turn.
            bots.back()->getLookController()->setMoveDirection(math::Vec2(std::sin(angle), std::cos(angle)));
            triggers.push_back(std::make_unique<ai::BAPATrigger>(game::PIUse, new ai::BAPConditionTrue(), nullptr,
                                                                 0, 0, 0.0, false));
        }
    }
    // Members are destroyed only after this body, so triggers and bots are cleared explicitly to
    // be gone before the settings are reset. The reset in turn runs while the registered mode
    // still exists.
    ~LookWorld()
    {
        triggers.clear();
        bots.clear();
        ai::AISettings::instance()->reset();
    }
};

void BM_LookFrame64Bots(benchmark::State& state)
{
    LookWorld world;
    // A minute of frames first, so that the statements exist.
    for (int frame = 0; frame < 1800; ++frame) {
        // Time advances before the updates, so each frame's updates see a new game time. 1800
        // steps of 1/30 s make 60 s.
        world.f.world.timer.gameTime += kFrame;
        for (auto& bot : world.bots)
            bot->getLookController()->update();
    }
    // Sampled after the warm-up, so building the world and creating the first statements do not
    // count.
    const long long before = benchsupport::countedAllocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.f.world.timer.gameTime += kFrame;
        for (int i = 0; i < kBots; ++i) {
            ai::Bot& bot = *world.bots[i];
            ai::LookController& look = *bot.getLookController();
            look.update();
            if (look.getStatement()) {
                // The controller is locked only around its own statement's execution and must be
                // unlocked again before the next frame's update.
                look.setLocked(true);
                look.executeStatement();
                look.setLocked(false);
            }
            // Fresh for each bot, because interpret() takes both flags by reference and one bot's
            // result must not reach the next.
            bool ok = true;
            bool finished = false;
            world.f.table.interpret(world.triggers[i].get(), bot, ok, finished);
            benchmark::DoNotOptimize(ok);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the first counter is set, because inserting into the counters map allocates too.
    const long long after = benchsupport::countedAllocations();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] = static_cast<double>(after - before) / frames;
    // One iteration is one frame of all 64 bots. 1000 frames in 0.25 s give 100 * 0.25 / 1000 /
    // 0.005 = 5 percent.
    state.counters["percent_of_5ms_budget"] = 100.0 * seconds / frames / kAIBudget;
}
BENCHMARK(BM_LookFrame64Bots);

// The eight direction dot products per bot against its movement.
void BM_BareDirectionLoop64Bots(benchmark::State& state)
{
    // Needs no warm-up: the loop reads only the move directions set in the constructor and the
    // fixed direction vectors.
    LookWorld world;
    for (auto _ : state) {
        world.f.world.timer.gameTime += kFrame;
        for (int i = 0; i < kBots; ++i) {
            const math::Vec2& v = world.bots[i]->getLookController()->getMoveDirection();
            // Below -1, the least dot product of two unit vectors, so the first direction replaces
            // it.
            float best = -2.0f;
            for (int code = 0; code < ai::LookController::kDirectionCount; ++code) {
                const math::Vec3 d = ai::LookController::directionVector(code);
                // The move direction is a Vec2 whose y holds the world z component, hence d.z
                // pairs with v.y.
                best = std::max(best, d.x * v.x + d.z * v.y);
            }
            benchmark::DoNotOptimize(best);
        }
    }
}
BENCHMARK(BM_BareDirectionLoop64Bots);

} // namespace
