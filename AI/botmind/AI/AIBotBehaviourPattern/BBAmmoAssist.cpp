/*
 * Chooses the unit that a bot carrying an ammunition item should resupply, and how urgently. The
 * rating pass walks the candidate handles, filters them by health, ammunition and reach, and keeps
 * the one with the highest score. How low a candidate has run comes from the share function, which
 * reduces its weapons to one number. The outcome leaves through setChosen, or through setNone when
 * the bot has no object of its own or no candidate scores above zero.
 */
#include "AI/AIBotBehaviourPattern/BBAmmoAssist.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

bool BBAmmoAssist::hasItem(const Bot& bot) const
{
    return bot.hasItemType2();
}

int BBAmmoAssist::itemIndex(const Bot& bot) const
{
    return bot.getItemType2();
}

bool BBAmmoAssist::ammunitionShare(ObjectInformation& record, float& share)
{
    share = 1.0f;
    ArmamentInformation* armament = record.getArmament();
    if (!armament)
        return false;
    bool needs = false;
    for (const int weaponHandle : armament->getWeaponHandles()) {
        const WeaponInformation* weapon = plan::weapon(weaponHandle);
        if (!weapon)
            continue;
        const int type = weapon->getWeaponType();
        if (type != 0 && type != 8 && type != 5)
            continue;
        // Unlimited ammunition never runs short.
        const int reference = weapon->getAmmoCapacity();
        if (weapon->getAmmoCount() == -1 || reference == 0)
            continue;
        // With several clips the share is counted in whole clips, a started one as full. 45 rounds
        // at capacity 30 with 4 clips give 1.5, rounded up to 2, so 0.5; 91 rounds give 4 of 4, so
        // 1.0 and no need. With 0 or 1 clips the plain quotient stands.
        float s = static_cast<float>(weapon->getClipAmmoTotal()) / static_cast<float>(reference);
        const int clips = weapon->getClipCount();
        if (clips != 1 && clips != 0)
            s = std::ceil(s) / static_cast<float>(clips);
        if (!std::isfinite(s))
            continue;
        if (s < share)
            share = s;
        if (s < 0.99f)
            needs = true;
    }
    return needs;
}

float BBAmmoAssist::rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return setNone(bot);
    const int ownHandle = plan::ownHandle(bot);
    const int side = plan::sideOf(bot);
    const int index = getIndex();
    const float limit = support::needLimit(*own, itemIndex(bot));
    BotMessaging* radio = bot.getMessaging();
    const bool asked = support::hasRequests(radio, kRequestKind);
    const bool airborne = bot.isAirborne();
    const float range = item.getMaxRange();
    const float lowHealth = BotManager::getVehicleHealthThreshold();

    float best = 0.0f;
    int target = -1;
    int targetPlayer = -1;
    bool targetAsked = false;
    for (const int handle : candidates) {
        ObjectInformation* record = plan::object(handle);
        // 1. Humans with health left; a vehicle not too badly damaged.
        if (!record || !record->getPhysical() || !(support::healthOf(record) > 0.0f))
            continue;
        const int p = support::unitPlayerId(*record);
        if (support::playerHasBot(p))
            continue;
        if (!support::carries(record, ITSoldier)) {
            const ObjectInformation* vehicle = plan::object(record->getVehicleHandle(side));
            if (!(support::healthOf(vehicle) >= lowHealth))
                continue;
        }
        // 2. Short of ammunition.
        float share = 1.0f;
        if (!ammunitionShare(*record, share))
            continue;
        // 3.
        const bool requested = !airborne && asked && p >= 0 && radio->hasMessage(kRequestKind, p);
        // The share is below 0.99 by now, so a radio request alone admits the record, even at
        // share 0. Without a request a share of exactly 0 is skipped.
        if (!((requested && share < 1.0f) || (share > 0.0f && share < limit)))
            continue;
        float d = 0.0f;
        if (!support::inAssistReach(*own, *record, handle == ownHandle, range, d))
            continue;
        // 4.
        float v =
            support::weightedTemperature(bot, index, handle, *record) / (PredefinedCurves::sampleThird(share) * d);
        if (requested)
            v *= 70.0f;
        // 5.
        if (v > best) {
            best = v;
            target = handle;
            targetPlayer = p;
            targetAsked = requested;
        }
    }
    if (target == -1)
        return setNone(bot);
    const float v = best * support::weightTableFactor(bot, index);
    // The factor for a request is applied after the curve, so the curve cannot flatten it.
    float urgency = PredefinedCurves::sampleFirst(v) * scale * 4.0f;
    if (targetAsked)
        urgency *= 100.0f;
    return setChosen(bot, target, targetPlayer, urgency, 4);
}

std::unique_ptr<BehaviourBuilder> makeAmmoAssistBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBAmmoAssist, BBPAmmoAssist>>("BBPAmmoAssist");
}

} // namespace ai
