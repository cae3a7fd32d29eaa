// The turret's sweep, aim and fire plan: while its bot's senses list no
// enemy in sight the plan sweeps (ScanForEnemies); the sweep ends when one
// comes into sight, and the next plan aims at that enemy (AimAt) and
// presses fire (Trigger) once the shot would meet it. The plan ends with
// each press (or when the enemy is out of sight), so the default behaviour
// builds the next one: another shot, or the sweep again.

#include "TurretFireHooks.h"
#include "HookBots.h"
#include "ScriptedPlans.h"
#include "TestHooks.h"

#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPAScanForEnemies.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPParallel.h"
#include "AI/AIBotActionPlan/BAPPrecisionConditions.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/Main/Bot.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

#include <map>
#include <memory>
#include <string>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace turretfirehooks {

constexpr int kSweepTag = 9151;
constexpr int kFireTag = 9152;
constexpr int kSlots = 64;
// How near the shot must pass the enemy to press fire (metres).
constexpr float kFireRadius = 1.0f;

struct State {
    int target = -1;
    int firePlans = 0;
};
std::map<int, State> g_states;

// An enemy the bot's senses list in sight now; the target handle given is
// preferred; -1 when none.
int enemyInSight(const ai::Bot& bot, int preferred)
{
    const std::map<int, ai::TargetRecord>* records = bot.getSensingRecords();
    if (!records)
        return -1;
    int found = -1;
    for (const auto& entry : *records) {
        const ai::TargetRecord& record = entry.second;
        if (!record.listed || !record.has(ai::TFVisible) || record.has(ai::TFOutOfSight))
            continue;
        if (record.handle == preferred)
            return preferred;
        if (found < 0)
            found = record.handle;
    }
    return found;
}

// Holds while the bot sees the target (any enemy with -1).
class InSight final : public ai::BAPCondition {
public:
    explicit InSight(int target) : m_target(target) {}
    bool evaluate(ai::Bot& bot) override
    {
        const int seen = enemyInSight(bot, m_target);
        return m_target < 0 ? seen >= 0 : seen == m_target;
    }
    int getType() const override { return ai::BAPCTGeneric1Arg; }

private:
    int m_target;
};

// The sweep as the plan's own statement: while it runs it takes the
// turret's look from the bot's look controller (whose own look statement
// would write the look inputs after it), as the aiming interpreters do.
class PlanSweep final : public ai::BAPStatement {
public:
    explicit PlanSweep(ai::Bot& bot) : BAPStatement(kSweepTag), m_sweep(bot) {}
    bool execute(ai::Bot& bot, bool& ok, bool& finished) override
    {
        if (ai::LookController* look = bot.getLookController())
            look->setOverride(true);
        return m_sweep.execute(bot, ok, finished);
    }
    int getType() const override { return m_sweep.getType(); }
    bool executesItself() const override { return true; }

private:
    ai::BAPAScanForEnemies m_sweep;
};

class TurretFirePattern final : public ai::BehaviourPattern {
public:
    TurretFirePattern() : BehaviourPattern(kSlots) {}
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        State& state = g_states[bot.getPlayerIndex()];
        const int target = enemyInSight(bot, state.target);
        ai::WeaponInformation* weapon = ai::plan::activeWeapon(bot);
        state.target = weapon ? target : -1;
        if (state.target < 0)
            return ai::BAPWhile::BAPWhileEx(new ai::BAPConditionNot(new InSight(-1)), new PlanSweep(bot),
                                            false, kSweepTag);
        ++state.firePlans;
        auto* aim = new ai::BAPAAimAt(&bot, target, math::Vec3(), new ai::BAPConditionNot(new InSight(target)),
                                      0xffffffffffffffffull, kFireTag, nullptr, nullptr);
        auto* onTarget = new ai::BAPConditionPrecision(target, aim, kFireRadius, false, false, false);
        const int fire = weapon->getFireInput();
        auto* press = new ai::BAPATrigger(fire, onTarget, new ai::BAPConditionFalse(), 0xffffffffffffffffull,
                                          kFireTag, 0.0, true);
        // Ends with the press (or when the aim ends, the enemy out of sight).
        ai::BAPParallel* plan = ai::BAPParallel::BAPParallelWithMode(kFireTag, false, -1, false);
        plan->addStatement(aim);
        plan->addStatement(press);
        return plan;
    }
    std::string getName() const override { return "TurretFire"; }
};

// A default behaviour no decision chooses.
class TurretFireBehaviour final : public ai::Behaviour {
public:
    TurretFireBehaviour() : Behaviour(nullptr, nullptr, kSlots) { setIdentity(0, 0, new TurretFirePattern()); }
    float evaluateUrgency(ai::Bot& bot, bool, float) override
    {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return false; }
};

} // namespace turretfirehooks

namespace ai::test {

int giveTurretFirePlan(int playerId)
{
    ai::Bot* bot = botOf(playerId);
    const int kind = bot ? scriptedKindOf(*bot) : -1;
    if (kind < 0)
        return -1;
    turretfirehooks::g_states[playerId] = {};
    if (!installScriptedBehaviour(kind, std::make_unique<turretfirehooks::TurretFireBehaviour>()))
        return -1;
    return kind;
}

bool turretFireView(int playerId, TurretFireView* out)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot || !out)
        return false;
    *out = TurretFireView{};
    const ai::BAPStatement* plan = bot->isPlanRunning() ? bot->getCurrentPlan() : nullptr;
    const int tag = plan ? plan->getTag() : -1;
    out->state = tag == turretfirehooks::kSweepTag ? 1 : tag == turretfirehooks::kFireTag ? 2 : 0;
    const auto found = turretfirehooks::g_states.find(playerId);
    if (found != turretfirehooks::g_states.end()) {
        out->target = out->state == 2 ? found->second.target : -1;
        out->firePlans = found->second.firePlans;
    }
    out->inSight = turretfirehooks::enemyInSight(*bot, -1);
    return true;
}

} // namespace ai::test
