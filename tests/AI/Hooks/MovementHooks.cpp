// The movement hook of the test library: a bot's vehicle kind gets a default
// behaviour whose plan is one movement statement to a point; the bot's own
// update builds the plan and runs it through the kind's interpreters.

#include "MovementHooks.h"
#include "HookBots.h"
#include "ScriptedPlans.h"

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace movehooks {

constexpr int kMovePlanTag = 9131;
constexpr int kMoveSlots = 64;

// Builds its plan for the first bot that asks, once.
class MovePlanPattern final : public ai::BehaviourPattern {
public:
    explicit MovePlanPattern(std::function<ai::BAPStatement*(ai::Bot&)> make)
        : BehaviourPattern(kMoveSlots), m_make(std::move(make))
    {
    }
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        if (!m_make)
            return nullptr;
        ai::BAPStatement* plan = m_make(bot);
        m_make = nullptr;
        return plan;
    }
    std::string getName() const override { return "GivenMovePlan"; }

private:
    std::function<ai::BAPStatement*(ai::Bot&)> m_make;
};

// A default behaviour no decision chooses.
class MovePlanBehaviour final : public ai::Behaviour {
public:
    explicit MovePlanBehaviour(std::function<ai::BAPStatement*(ai::Bot&)> make)
        : Behaviour(nullptr, nullptr, kMoveSlots)
    {
        setIdentity(0, 0, new MovePlanPattern(std::move(make)));
    }
    float evaluateUrgency(ai::Bot& bot, bool, float) override
    {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return false; }
};

} // namespace movehooks

namespace ai::test {

bool giveMovePlan(int playerId, int form, const float* point, float first, float second)
{
    ai::Bot* bot = botOf(playerId);
    ai::AISettings* settings = ai::AISettings::instance();
    const int kind = bot ? scriptedKindOf(*bot) : -1;
    if (!settings || kind < 0 || !point || (form != 0 && form != 1))
        return false;
    const math::Vec3 target(point[0], point[1], point[2]);
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    auto make = [form, target, first, second](ai::Bot& owner) -> ai::BAPStatement* {
        auto* plan = new ai::BAPSerial(movehooks::kMovePlanTag, -1);
        if (form == 0)
            plan->addStatement(new ai::BAPAMoveToFinding(owner, target, 0.0f, 0.0f, nullptr, 0xffffffffu,
                                                         0xffffffffu, 0, first, second));
        else
            plan->addStatement(new ai::BAPAMoveTo(owner, target, first, first, nullptr, 0xffffffffu, 0xffffffffu,
                                                  second, 0));
        return plan;
    };
    return installScriptedBehaviour(kind, std::make_unique<movehooks::MovePlanBehaviour>(make));
}

int movePlanRunning(int playerId)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot)
        return -1;
    ai::BAPStatement* plan = bot->getCurrentPlan();
    return plan && plan->getTag() == movehooks::kMovePlanTag && bot->isPlanRunning() ? 1 : 0;
}

} // namespace ai::test
