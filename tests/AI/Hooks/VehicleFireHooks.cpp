// The run-over hook of the test library: a bot's vehicle kind gets a
// default behaviour whose plan is one RunOverObject statement at a target;
// the bot's own update builds the plan and steps it.

#include "VehicleFireHooks.h"
#include "HookBots.h"
#include "ScriptedPlans.h"

#include "AI/AIBotActionPlan/BAPARunOverObject.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/Main/Bot.h"

#include <memory>
#include <string>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace runoverhooks {

constexpr int kRunOverPlanTag = 9149;
constexpr int kRunOverSlots = 64;

// Builds the plan for the first bot that asks, once.
class RunOverPlanPattern final : public ai::BehaviourPattern {
public:
    explicit RunOverPlanPattern(int target) : BehaviourPattern(kRunOverSlots), m_target(target) {}
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        if (m_built)
            return nullptr;
        m_built = true;
        const std::uint64_t drive = ai::patterns::driveControls(ai::plan::ownObject(bot));
        auto* plan = new ai::BAPSerial(kRunOverPlanTag, -1);
        plan->addStatement(new ai::BAPARunOverObject(m_target, ai::patterns::lowWord(drive),
                                                     ai::patterns::highWord(drive), kRunOverPlanTag));
        return plan;
    }
    std::string getName() const override { return "GivenRunOverPlan"; }

private:
    int m_target;
    bool m_built = false;
};

// A default behaviour no decision chooses.
class RunOverPlanBehaviour final : public ai::Behaviour {
public:
    explicit RunOverPlanBehaviour(int target) : Behaviour(nullptr, nullptr, kRunOverSlots)
    {
        setIdentity(0, 0, new RunOverPlanPattern(target));
    }
    float evaluateUrgency(ai::Bot& bot, bool, float) override
    {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return false; }
};

} // namespace runoverhooks

namespace ai::test {

bool giveRunOverPlan(int playerId, int targetHandle)
{
    ai::Bot* bot = botOf(playerId);
    const int kind = bot ? scriptedKindOf(*bot) : -1;
    if (kind < 0)
        return false;
    return installScriptedBehaviour(kind, std::make_unique<runoverhooks::RunOverPlanBehaviour>(targetHandle));
}

int runOverPlanRunning(int playerId)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot)
        return -1;
    ai::BAPStatement* plan = bot->getCurrentPlan();
    return plan && plan->getTag() == runoverhooks::kRunOverPlanTag && bot->isPlanRunning() ? 1 : 0;
}

} // namespace ai::test
