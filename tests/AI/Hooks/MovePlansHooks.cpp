// The hook that gives many bots each its own movement plan: the kinds of
// the bots get a default behaviour whose pattern looks the bot's order up
// by its player and builds the plan once for each order given.

#include "MovePlansHooks.h"
#include "HookBots.h"
#include "ScriptedPlans.h"

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/BAPSerial.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/Main/Bot.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace moveplanshooks {

constexpr int kMovePlansTag = 9141;
constexpr int kSlots = 64;

struct Order {
    int form = 0;
    math::Vec3 point;
    float first = 0.0f;
    float second = 0.0f;
    bool built = false;
};

// The orders of the last call, by player.
std::map<int, Order> g_orders;

class MovePlansPattern final : public ai::BehaviourPattern {
public:
    MovePlansPattern() : BehaviourPattern(kSlots) {}
    ai::BAPStatement* buildPlan(ai::Bot& bot) override
    {
        const auto found = g_orders.find(bot.getPlayerIndex());
        if (found == g_orders.end() || found->second.built)
            return nullptr;
        Order& order = found->second;
        order.built = true;
        auto* plan = new ai::BAPSerial(kMovePlansTag, -1);
        if (order.form == 0)
            plan->addStatement(new ai::BAPAMoveToFinding(bot, order.point, 0.0f, 0.0f, nullptr, 0xffffffffu,
                                                         0xffffffffu, 0, order.first, order.second));
        else
            plan->addStatement(new ai::BAPAMoveTo(bot, order.point, order.first, order.first, nullptr, 0xffffffffu,
                                                  0xffffffffu, order.second, 0));
        return plan;
    }
    std::string getName() const override { return "GivenMovePlans"; }
};

// A default behaviour no decision chooses.
class MovePlansBehaviour final : public ai::Behaviour {
public:
    MovePlansBehaviour() : Behaviour(nullptr, nullptr, kSlots) { setIdentity(0, 0, new MovePlansPattern()); }
    float evaluateUrgency(ai::Bot& bot, bool, float) override
    {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    bool isAllowedFor(ai::ObjectInformation*, ai::Bot&) override { return false; }
};

} // namespace moveplanshooks

namespace ai::test {

int giveMovePlans(const int* playerIds, const float* orders, int count)
{
    if (!playerIds || !orders || count <= 0)
        return -1;
    std::map<int, moveplanshooks::Order> given;
    std::set<int> kinds;
    for (int i = 0; i < count; ++i) {
        const float* o = orders + 6 * i;
        for (int k = 0; k < 6; ++k)
            if (!std::isfinite(o[k]))
                return -1;
        ai::Bot* bot = botOf(playerIds[i]);
        const int kind = bot ? scriptedKindOf(*bot) : -1;
        if (kind < 0 || (o[0] != 0.0f && o[0] != 1.0f))
            return -1;
        kinds.insert(kind);
        moveplanshooks::Order& order = given[playerIds[i]];
        order.form = static_cast<int>(o[0]);
        order.point = math::Vec3(o[1], o[2], o[3]);
        order.first = o[4];
        order.second = o[5];
    }
    moveplanshooks::g_orders = std::move(given);
    // Installing drops the plans the kinds' bots hold and has them ask for
    // new ones, which the pattern builds from the orders above.
    for (int kind : kinds)
        if (!installScriptedBehaviour(kind, std::make_unique<moveplanshooks::MovePlansBehaviour>()))
            return -1;
    return count;
}

int movePlansRunning(int playerId)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot)
        return -1;
    ai::BAPStatement* plan = bot->getCurrentPlan();
    return plan && plan->getTag() == moveplanshooks::kMovePlansTag && bot->isPlanRunning() ? 1 : 0;
}

} // namespace ai::test
