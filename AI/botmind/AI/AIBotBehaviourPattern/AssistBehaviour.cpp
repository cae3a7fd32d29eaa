/*
 * Finds and keeps a patient for a bot that carries a support item. evaluateUrgency either confirms
 * the stored target cheaply or gathers candidates, which evaluateCandidates passes to the derived
 * class's rate. The outcome is stored per bot as target, urgency and replan flag through setChosen
 * or setNone, which also keep the pattern in step.
 */
#include "AI/AIBotBehaviourPattern/AssistBehaviour.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

AssistBehaviour::AssistBehaviour(int index, int evaluationLevel, AssistPattern* pattern, UrgencyCurve* curve,
                                 BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

bool AssistBehaviour::keepsStoredTarget(const ObjectInformation& target) const
{
    // A target without physical information is kept, since it cannot be told to be a wreck.
    const PhysicalInformation* physical = target.getPhysical();
    return !physical || !physical->isWreck();
}

float AssistBehaviour::evaluateUrgency(Bot& bot, bool full, float scale)
{
    if (!hasItem(bot))
        return dropWork(bot);
    if (!full) {
        const ObjectInformation* stored = plan::object(getTarget(bot));
        if (stored && keepsStoredTarget(*stored)) {
            setReplan(bot, false);
            if (!getPattern()->isActiveFor(bot))
                setUrgency(bot, 0.0f);
            return getUrgency(bot);
        }
        // The old urgency must be read before the next line clears it: a replan is asked for only
        // if there was work to abandon.
        setReplan(bot, getUrgency(bot) != 0.0f);
        setUrgency(bot, 0.0f);
        getPattern()->deactivateFor(bot);
        return 0.0f;
    }
    std::vector<int> candidates;
    const ObjectInformation* own = plan::ownObject(bot);
    const WeaponInformation* item = support::weaponAt(own, itemIndex(bot));
    if (item)
        if (IAIInformationEnvironment* environment = support::environment()) {
            const float range = item->getMaxRange();
            // An infinite, NaN or non-positive range skips the query, and the empty list still
            // goes on to be rated.
            if (std::isfinite(range) && range > 0.0f)
                environment->findFriendlyOrNeutralUnits(candidates, own->getPosition(), support::BotAsker(bot), range);
        }
    return evaluateCandidates(bot, candidates, scale);
}

float AssistBehaviour::evaluateCandidates(Bot& bot, const std::vector<int>& candidates, float scale)
{
    // Checked again because this method is public and can be called without evaluateUrgency.
    if (!hasItem(bot))
        return dropWork(bot);
    const WeaponInformation* item = support::weaponAt(plan::ownObject(bot), itemIndex(bot));
    if (!item) {
        setUrgency(bot, 0.0f);
        return 0.0f;
    }
    return rate(bot, candidates, *item, scale);
}

float AssistBehaviour::setChosen(Bot& bot, int target, int requester, float urgency, int orderKind)
{
    // A new plan only when the target changed, not at every pass.
    setReplan(bot, target != getTarget(bot));
    // Must follow the comparison above, which needs the previous target.
    setTarget(bot, target);
    assistPattern().setTarget(target, itemIndex(bot), requester, bot);
    // An urgency of 0.6 with an order urgency of 1.5 is stored as 0.9.
    setUrgency(bot, urgency * squadOrderUrgency(bot, target, orderKind));
    return getUrgency(bot);
}

float AssistBehaviour::setNone(Bot& bot)
{
    setUrgency(bot, 0.0f);
    // Reads the stored target before it is cleared; -1 means none, so repeated calls do not ask
    // for another replan.
    setReplan(bot, getTarget(bot) != -1);
    setTarget(bot, -1);
    getPattern()->deactivateFor(bot);
    return 0.0f;
}

float squadOrderUrgency(const Bot& bot, int target, int kind)
{
    const BotSquadManager* manager = BotSquadManager::instance();
    const BotSquadMember* member = bot.getSquadMember();
    // 1.0 is neutral in the product in setChosen, leaving the urgency unchanged.
    if (!manager || !member)
        return 1.0f;
    return manager->getOrderUrgency(member, target, kind, plan::sideOf(bot));
}

} // namespace ai
