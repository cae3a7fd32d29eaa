/*
 * Chooses which damaged vehicle a bot should repair and how urgent that is. The helpers list the
 * players aboard, to match them with radio requests, and tell whether a human is among them; the
 * rating loop uses both to filter the candidates, then weighs temperature against damage and
 * distance. Two links on the bot matter here: associated object A is read as the vehicle under
 * repair, and associated object B receives the vehicle chosen.
 */
#include "AI/AIBotBehaviourPattern/BBRepairVehicle.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/UnitInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>
#include <vector>

namespace ai {

namespace {

// The players of the vehicle and of its seats, for the side.
std::vector<int> repairPlayersAboard(const ObjectInformation& vehicle, int side)
{
    std::vector<int> players;
    const int own = support::unitPlayerId(vehicle);
    // The vehicle's own player goes in first, so his request is found before one from a seat. That
    // matters in step 7 of the rating, where the sender is compared with the record's player.
    if (own >= 0)
        players.push_back(own);
    // The cursor ends the walk, not the handle: it becomes -1 after the last occupant. A handle
    // that no longer resolves to an object is skipped without stopping the loop.
    int cursor = vehicle.beginOccupants();
    for (int h = vehicle.firstOccupantHandle(cursor, side); cursor != -1; h = vehicle.nextOccupantHandle(cursor, side))
        if (const ObjectInformation* seat = plan::object(h)) {
            const int p = support::unitPlayerId(*seat);
            if (p >= 0)
                players.push_back(p);
        }
    return players;
}

bool repairHumanControls(const ObjectInformation* record)
{
    const UnitInformation* unit = record ? record->getUnit() : nullptr;
    // A player id alone is not enough; without a controlling player the unit does not count as
    // human. An id that resolves to no player gives false as well.
    if (!unit || !unit->hasControllingPlayer())
        return false;
    IAIPlayer* player = support::playerOf(unit->getPlayerId());
    return player && !player->isAI();
}

bool repairHumanAboard(const ObjectInformation& vehicle, int side)
{
    if (repairHumanControls(&vehicle))
        return true;
    int cursor = vehicle.beginOccupants();
    for (int h = vehicle.firstOccupantHandle(cursor, side); cursor != -1; h = vehicle.nextOccupantHandle(cursor, side))
        if (repairHumanControls(plan::object(h)))
            return true;
    return false;
}

} // namespace

bool BBRepairVehicle::hasItem(const Bot& bot) const
{
    return bot.hasItemType4();
}

int BBRepairVehicle::itemIndex(const Bot& bot) const
{
    return bot.getItemType4();
}

float BBRepairVehicle::rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale)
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
    const BotSquadMember* member = bot.getSquadMember();
    const bool atOrderPosition = member && member->isAtOrderPosition();
    const int repairing = bot.getAssociatedObjectA();

    float best = 0.0f;
    int target = -1;
    int targetPlayer = -1;
    float targetDistance = 100.0f;
    bool targetHumanAboard = false;
    bool humanRequest = false;
    for (const int handle : candidates) {
        ObjectInformation* record = plan::object(handle);
        // 1. Vehicles only, not the bot's own.
        if (!record || !record->getPhysical() || support::carries(record, ITSoldier) || handle == ownHandle)
            continue;
        // 2. Boats only with a human aboard.
        const ObjectInformation* vehicle = plan::object(record->getVehicleHandle(side));
        // The search covers the vehicle the record refers to, or the record itself when that
        // handle does not resolve, so such a candidate is still judged.
        const bool human = repairHumanAboard(vehicle ? *vehicle : *record, side);
        if (support::carries(record, ITNaval) && !human)
            continue;
        // 3.
        const float h = support::healthOf(record);
        const int p = support::unitPlayerId(*record);
        // 4. A request from anyone aboard.
        int sender = -1;
        if (asked && !airborne)
            for (const int player : repairPlayersAboard(vehicle ? *vehicle : *record, side))
                if (radio->hasMessage(kRequestKind, player)) {
                    sender = player;
                    break;
                }
        const bool requested = sender != -1;
        // With a limit of 0.6, an unrequested vehicle at 0.5 health is rated and one at 0.7 is
        // not. A request lifts both the limit and the order position rule, so 0.95 is accepted
        // then, but full health still is not.
        if (!requested) {
            if (atOrderPosition || !(h > 0.0f && h < limit))
                continue;
        } else if (!(h < 1.0f)) {
            continue;
        }
        // 5.
        float d = 0.0f;
        if (!support::inAssistReach(*own, *record, false, range, d))
            continue;
        // 6. The vehicle under repair keeps its value.
        float v;
        // With temperature 10, distance 20 and a curve sample of 0.5, an unlisted vehicle gets 10
        // / (0.5 * 20) = 1. If it is the one under repair it gets 10 / 20 = 0.5, whatever its
        // damage. A listed vehicle takes the curve in either case.
        if (support::weightTableLists(bot, index, handle))
            v = support::urgencyWeight(bot) * record->getTemperature() / (PredefinedCurves::sampleFirst(1.0f - h) * d);
        else
            v = record->getTemperature() /
                ((handle == repairing ? 1.0f : PredefinedCurves::sampleFirst(1.0f - h)) * d);
        // 7.
        if (requested && sender == p) {
            // A request from a seat got the vehicle past step 4 but adds no weight here. One from
            // the record's own player turns 0.4 into 0.6 for a bot and 1.2 for a human.
            if (support::playerHasBot(p)) {
                v *= 1.5f;
            } else {
                v *= 3.0f;
                humanRequest = true;
            }
        }
        // 8.
        if (v > best) {
            best = v;
            target = handle;
            targetDistance = d;
            targetPlayer = p;
            targetHumanAboard = human;
        }
    }
    if (target == -1) {
        // Cleared along with the choice, so the bot does not stay linked to the vehicle of an
        // earlier pass.
        bot.setAssociatedObjectB(-1);
        return setNone(bot);
    }
    const float v = best * support::weightTableFactor(bot, index);
    // With a curve sample of 0.3 and a scale of 1, a human aboard gives 3 and a vehicle without
    // one 0.6. The 100 for a human's request is not scaled.
    float urgency;
    if (targetHumanAboard)
        urgency = humanRequest && targetDistance < 50.0f ? 100.0f : PredefinedCurves::sampleFirst(v) * scale * 10.0f;
    else
        urgency = PredefinedCurves::sampleFirst(v) * scale * 2.0f;
    const float stored = setChosen(bot, target, targetPlayer, urgency, 2);
    // The link follows the urgency that setChosen returned, not the one passed in, so a choice
    // that ends at 0 leaves no vehicle linked.
    bot.setAssociatedObjectB(stored > 0.0f ? target : -1);
    return stored;
}

std::unique_ptr<BehaviourBuilder> makeRepairVehicleBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBRepairVehicle, BBPRepairVehicle>>("BBPRepairVehicle");
}

} // namespace ai
