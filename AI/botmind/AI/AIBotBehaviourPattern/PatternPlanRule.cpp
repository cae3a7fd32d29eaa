/*
 * Carries out the steps that let a bot's running plan stay or throw it away. A pattern asks
 * clearWhenInactive first, then keptPlan, and calls clearForNewPlan only when neither settled the
 * matter, since that call destroys the plan keptPlan could have returned.
 */
#include "AI/AIBotBehaviourPattern/PatternPlanRule.h"

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/Bot.h"

namespace ai {

void clearSquadActivity(Bot& bot)
{
    // The side plan is not kept by the bot; its squad activity is.
    if (BotSquadMember* member = bot.getSquadMember())
        member->clearActivity();
}

void deleteRunningPlan(Bot& bot)
{
    BAPStatement* plan = bot.getCurrentPlan();
    // The bot lets go of the plan before it is deleted, so it never holds a pointer to freed
    // memory.
    bot.setCurrentPlan(nullptr);
    delete plan;
}

bool clearWhenInactive(const BehaviourPattern& pattern, Bot& bot)
{
    if (pattern.isActiveFor(bot))
        return false;
    clearSquadActivity(bot);
    deleteRunningPlan(bot);
    return true;
}

BAPStatement* keptPlan(Bot& bot, int tag)
{
    BAPStatement* plan = bot.getCurrentPlan();
    if (!plan || bot.needsNewPlan() || plan->getTag() != tag)
        return nullptr;
    return plan;
}

void clearForNewPlan(Bot& bot)
{
    clearSquadActivity(bot);
    deleteRunningPlan(bot);
}

} // namespace ai
