/*
 * Picks the soldier most worth healing from a list of candidates and turns that choice into the
 * behaviour's urgency. Two small overrides name the medic item, and the rating loop filters each
 * candidate, divides its temperature by a health and distance cost, raises the result for radio
 * requests and keeps the highest. The outcome leaves through setNone when nobody qualifies and
 * through setChosen otherwise.
 */
#include "AI/AIBotBehaviourPattern/BBMedicAssist.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

bool BBMedicAssist::hasItem(const Bot& bot) const
{
    return bot.hasItemType1();
}

int BBMedicAssist::itemIndex(const Bot& bot) const
{
    return bot.getItemType1();
}

float BBMedicAssist::rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return setNone(bot);
    const int ownHandle = plan::ownHandle(bot);
    const int index = getIndex();
    const int itemSlot = itemIndex(bot);
    BotMessaging* radio = bot.getMessaging();
    const bool asked = support::hasRequests(radio, BotMessaging::kKindMedic);
    const bool airborne = bot.isAirborne();
    const float range = item.getMaxRange();

    // With a start of 0 and a strict comparison below, a candidate rated 0 or NaN is never chosen,
    // and of two equal ones the earlier in the list wins.
    float best = 0.0f;
    int target = -1;
    int targetPlayer = -1;
    bool targetHuman = false;
    float targetDistance = range + 1.0f;
    bool humanAsked = false;
    for (const int handle : candidates) {
        ObjectInformation* record = plan::object(handle);
        // 1. Soldiers with a Physical part; humans from 99 %.
        if (!record || !support::carries(record, ITSoldier) || !record->getPhysical())
            continue;
        const int p = support::unitPlayerId(*record);
        const bool human = !support::playerHasBot(p);
        const float limit = human ? kHumanLimit : kBotLimit;
        // 2. The bot itself only when free to heal itself.
        const bool self = handle == ownHandle;
        if (self) {
            // Testing for -1 keeps a bot with no current weapon from matching an item index of -1.
            const int current = support::currentWeaponIndex(own);
            if (bot.isEngaged() || (current != -1 && current == itemSlot))
                continue;
        }
        // 3.
        if (record->getPhysical()->isWreck())
            continue;
        const float h = support::healthOf(record);
        BotMessage request;
        const bool requested = asked && !airborne && p >= 0 && radio->findMessageFrom(request, BotMessaging::kKindMedic, p);
        // 4.
        float d = 0.0f;
        // Written as a negation so that a NaN health is dropped too. At exactly 0.75 a bot is
        // skipped while a human is still rated. The reach test also fills d, which the rating
        // divides by.
        if (!(h < limit) || !support::inAssistReach(*own, *record, self, range, d))
            continue;
        // 5.
        float v =
            support::weightedTemperature(bot, index, handle, *record) / (PredefinedCurves::sampleFirst(1.0f - h) * d);
        // 6.
        if (requested && request.sender == p) {
            if (human) {
                v *= 3.0f;
                humanAsked = true;
            } else {
                v *= 1.5f;
            }
        }
        // 7.
        if (v > best) {
            best = v;
            target = handle;
            targetPlayer = p;
            targetHuman = human;
            targetDistance = d;
        }
    }
    if (target == -1)
        return setNone(bot);
    // 3. The urgency of the chosen patient.
    const float v = best * support::weightTableFactor(bot, index);
    // The table factor came in after the choice, so it changes how urgent the work is but not who
    // is healed. With a curve sample of 0.5 and a scale of 1, a bot patient gives 1 and a human 5;
    // the fixed urgency ignores the scale.
    float urgency;
    if (!targetHuman)
        urgency = PredefinedCurves::sampleFirst(v) * scale * 2.0f;
    else if (humanAsked && targetDistance < kAskedDistance)
        urgency = kAskedUrgency;
    else
        urgency = PredefinedCurves::sampleFirst(v) * scale * 10.0f;
    return setChosen(bot, target, targetPlayer, urgency, 1);
}

std::unique_ptr<BehaviourBuilder> makeMedicAssistBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBMedicAssist, BBPMedicAssist>>("BBPMedicAssist");
}

} // namespace ai
