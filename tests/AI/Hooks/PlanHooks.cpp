// The plan hooks of the test library: a bot's vehicle kind gets the
// interpreters the console's registry names, and the bot a plan through a
// default behaviour of that kind, which its own update builds and runs.

#include "PlanHooks.h"
#include "HookBots.h"
#include "ScriptedPlans.h"

#include "AI/AIBotActionPlan/BAPAResetControls.h"
#include "AI/AIBotActionPlan/BAPASoldierPose.h"
#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionTime.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotActionPlan/BAPWhile.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/Console/AIConsole.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InterpreterTable.h"

#include <functional>
#include <memory>
#include <string>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace planhooks {

// The tag of the plans these hooks give; the cursor hook knows them by it.
constexpr int kGivenPlanTag = 9127;
constexpr int kSlots = 64;

// Builds its plan for the first bot that asks, once; nothing after.
class GivenPlanPattern final : public ai::BehaviourPattern {
public:
    explicit GivenPlanPattern(std::function<ai::BAPStatement*()> make) : BehaviourPattern(kSlots), m_make(std::move(make))
    {
    }
    ai::BAPStatement* buildPlan(ai::Bot&) override
    {
        if (!m_make)
            return nullptr;
        ai::BAPStatement* plan = m_make();
        m_make = nullptr;
        return plan;
    }
    std::string getName() const override { return "GivenPlan"; }

private:
    std::function<ai::BAPStatement*()> m_make;
};

// A default behaviour that no decision ever chooses: the bot's update
// builds its plan while the bot has none.
class GivenPlanBehaviour final : public ai::Behaviour {
public:
    explicit GivenPlanBehaviour(std::function<ai::BAPStatement*()> make) : Behaviour(nullptr, nullptr, kSlots)
    {
        setIdentity(0, 0, new GivenPlanPattern(std::move(make)));
    }
    float evaluateUrgency(ai::Bot& bot, bool, float) override
    {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return false; }
};

} // namespace planhooks

namespace ai::test {

int botInterpreters(int playerId, const char* const* names, int count)
{
    ai::Bot* bot = botOf(playerId);
    ai::AIConsole* console = ai::AIConsole::instance();
    ai::AISettings* settings = ai::AISettings::instance();
    const int kind = bot ? scriptedKindOf(*bot) : -1;
    if (!console || !settings || kind < 0 || !names)
        return -1;
    int held = 0;
    for (int i = 0; i < count; ++i) {
        ai::StatementInterpreter* interpreter = names[i] ? console->findInterpreter(names[i]) : nullptr;
        if (!interpreter)
            continue;
        settings->addInterpreter(kind, interpreter);
        const ai::InterpreterTable* table = settings->getInterpreterTable(kind);
        if (table && table->getInterpreter(interpreter->getStatementType()) == interpreter)
            ++held;
    }
    return held;
}

bool givePoseFireResetPlan(int playerId, int pose, int button, double delay, double hold)
{
    ai::Bot* bot = botOf(playerId);
    ai::AISettings* settings = ai::AISettings::instance();
    const int kind = bot ? scriptedKindOf(*bot) : -1;
    if (!settings || kind < 0 || button < 0 || button > 63)
        return false;
    auto make = [pose, button, delay, hold]() -> ai::BAPStatement* {
        auto* plan = new ai::BAPSerial(planhooks::kGivenPlanTag, -1);
        plan->addStatement(new ai::BAPASoldierPose(pose, 0, true, -1));
        plan->addStatement(new ai::BAPATrigger(button, new ai::BAPConditionTrue(), nullptr,
                                               std::uint64_t{1} << button, 0, delay, true));
        plan->addStatement(new ai::BAPAResetControls(false, true, false, 0));
        plan->addStatement(new ai::BAPWhile(new ai::BAPConditionNot(new ai::BAPConditionTime(hold, false, false)), nullptr, 0));
        return plan;
    };
    return installScriptedBehaviour(kind, std::make_unique<planhooks::GivenPlanBehaviour>(make));
}

int botPlanCursor(int playerId)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot)
        return -2;
    auto* plan = dynamic_cast<ai::BAPSerial*>(bot->getCurrentPlan());
    return plan && plan->getTag() == planhooks::kGivenPlanTag && bot->isPlanRunning()
               ? static_cast<int>(plan->getCursor())
               : -1;
}

} // namespace ai::test
