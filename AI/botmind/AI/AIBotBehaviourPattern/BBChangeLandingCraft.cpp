/*
 * Decides, for a bot sitting in a vehicle, whether it stays put, moves to another seat or gets
 * out, and how urgent that is. A full pass weighs the seats, then tests the reasons for leaving,
 * and only then considers a better seat, so leaving overrides any seat score. A chosen target goes
 * to the pattern through handOver, and finish stores the urgency. The replan flag is derived from
 * the previous target or the pattern's active state, so it has to be set before either is changed.
 * The builder at the end pairs the behaviour with one of two patterns.
 */
#include "AI/AIBotBehaviourPattern/BBChangeLandingCraft.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIBotBehaviourPattern/BBChange.h"
#include "AI/AIBotBehaviourPattern/ChangePatterns.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>

namespace ai {

using support::carries;

BBChangeLandingCraft::BBChangeLandingCraft(int index, int evaluationLevel, BehaviourPattern* pattern,
                                           UrgencyCurve* curve, BehaviourWeights modifiers, int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    keepTargets();
}

bool BBChangeLandingCraft::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

// The vehicle's own unit is tested first, then its occupants until the cursor turns -1. A handle
// that resolves to no object, or an object without a unit, counts as not controlled.
bool BBChangeLandingCraft::noControllingPlayerAboard(const ObjectInformation& vehicle, int side)
{
    auto controlled = [](const ObjectInformation* r) { return r && r->getUnit() && r->getUnit()->hasControllingPlayer(); };
    if (controlled(&vehicle))
        return false;
    int cursor = vehicle.beginOccupants();
    for (int h = vehicle.firstOccupantHandle(cursor, side); cursor != -1; h = vehicle.nextOccupantHandle(cursor, side))
        if (controlled(plan::object(h)))
            return false;
    return true;
}

bool BBChangeLandingCraft::hasArrived(const ObjectInformation& vehicle)
{
    // Missing data means "not arrived": no physical part, no mobile part, or a set state flag
    // without a reference point.
    const PhysicalInformation* physical = vehicle.getPhysical();
    if (!physical)
        return false;
    math::Vec3 point;
    if (physical->getStateFlagB() && !physical->getReferencePoint(point))
        return false;
    const MobileInformation* mobile = vehicle.getMobile();
    if (!mobile || !(mobile->getSpeed() < kArrivedSpeed))
        return false;
    // Without the state flag the point is the origin.
    if (!physical->getStateFlagB())
        point = math::Vec3();
    // Both limits are strict and the distance is compared squared: an offset of 3 and 2 gives 13
    // and counts as arrived, one of exactly 4 gives 16 and does not.
    return support::squaredDistance(point, mobile->getPathRecords().currentMap.position) < kArrivedDistanceSquared;
}

void BBChangeLandingCraft::handOver(Bot& bot, int target, bool seatSwitch, const ObjectInformation& vehicle)
{
    BehaviourPattern* pattern = getPattern();
    // For an aircraft BBPChange is tried first; with any other pattern the code falls through to
    // the casts below.
    if (carries(&vehicle, ITAir)) {
        if (auto* change = dynamic_cast<BBPChange*>(pattern)) {
            change->setSeatTarget(target, seatSwitch, false, bot);
            return;
        }
    }
    if (auto* craft = dynamic_cast<BBPChangeLandingCraft*>(pattern))
        craft->setTarget(target, seatSwitch, bot);
    else if (auto* change = dynamic_cast<BBPChange*>(pattern))
        change->setSeatTarget(target, seatSwitch, false, bot);
}

float BBChangeLandingCraft::finish(Bot& bot, float urgency)
{
    // The claim test uses the behaviour's own target, which is -1 when getting out, and not the
    // seat handed to the pattern.
    if (urgency > 0.0f && BBChange::isClaimedByOther(getTarget(bot), bot))
        urgency = 0.0f;
    setUrgency(bot, urgency);
    return getUrgency(bot);
}

float BBChangeLandingCraft::evaluateUrgency(Bot& bot, bool full, float)
{
    BehaviourPattern* pattern = getPattern();
    // The short pass gives up the active plan but, unlike the other exits with zero urgency,
    // leaves the stored target alone.
    if (!full) {
        setReplan(bot, pattern->isActiveFor(bot));
        pattern->deactivateFor(bot);
        return finish(bot, 0.0f);
    }
    const int side = plan::sideOf(bot);
    const int ownHandle = plan::ownHandle(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* vehicle = own ? plan::object(own->getVehicleHandle(side)) : nullptr;
    if (!own || !vehicle) {
        setReplan(bot, pattern->isActiveFor(bot));
        pattern->deactivateFor(bot);
        setTarget(bot, -1);
        return finish(bot, 0.0f);
    }
    const float k = support::weightTableFactor(bot, getIndex());
    // 1. Seat weights.
    float ownWeight = 1.0f;
    float otherWeight = 1.0f;
    bool skipSeats = false;
    const bool drives = vehicle == own;
    if (drives) {
        // A bot flying the aircraft scores no seats, so bestHandle stays its own and it can only
        // stay or get out.
        skipSeats = carries(own, ITAir);
    } else if (!(vehicle->getUnit() && vehicle->getUnit()->hasControllingPlayer()) && !carries(own, ITNaval)) {
        // In a vehicle whose own unit has no controlling player, a passenger's present seat is
        // marked down to draw it to the vehicle's main seat. With k = 1 and scores of 40 each, the
        // present seat is worth 10 and the main seat of a ground vehicle 40, before the bonus
        // below.
        ownWeight = 0.25f;
        otherWeight = carries(own, ITAir) ? 1.5f : 1.0f;
    }
    // 2. The seats: the vehicle first, then its occupants.
    float best = 0.0f;
    int bestHandle = ownHandle;
    float ownValue = 0.0f;
    bool stuck = false;
    if (!skipSeats) {
        std::vector<int> seats{vehicle->getVehicleHandle(side)};
        int cursor = vehicle->beginOccupants();
        for (int h = vehicle->firstOccupantHandle(cursor, side); cursor != -1; h = vehicle->nextOccupantHandle(cursor, side))
            seats.push_back(h);
        for (const int h : seats) {
            ObjectInformation* seat = plan::object(h);
            if (!seat)
                continue;
            float v = scoreVehicle(bot, *seat, seat != own, own, side);
            // An infinite or NaN score would spoil the comparison with best and the ratio best /
            // ownValue.
            if (!std::isfinite(v))
                v = 0.0f;
            const float weight = seat == own ? ownWeight : (seat->isVehicle() ? otherWeight : 0.25f);
            v *= weight * k;
            if (seat == vehicle && noControllingPlayerAboard(*vehicle, side) && vehicle->getMobile()) {
                // Without a path the remaining seats need no scores, because stuck leads straight
                // to the get-out branch.
                if (vehicle->getMobile()->getOwnPathState().idB < 0) {
                    stuck = true;
                    v = 0.0f;
                    if (seat == own)
                        ownValue = v;
                    break;
                }
                // The bonus is added after weight and k, so it is not scaled: 40 becomes 140.
                v += 100.0f;
            }
            if (seat == own)
                ownValue = v;
            // On a tie the earlier seat wins, and the vehicle comes first. If no value is above 0,
            // the bot keeps its seat.
            if (v > best) {
                best = v;
                bestHandle = h;
            }
        }
    }
    // 3. Arrival.
    bool arrived = false;
    if (!carries(vehicle, ITAir)) {
        arrived = hasArrived(*vehicle);
    } else if (drives) {
        if (const BotSquadMember* member = bot.getSquadMember()) {
            const bool free = noControllingPlayerAboard(*vehicle, side);
            // With a player still aboard the pilot has not arrived. It sends message kind 0
            // instead, already within the wider limits, and the cooldown keeps it from repeating
            // this at each pass.
            arrived = member->isNearOrderPosition(100.0f, 1600.0f) && free;
            BotMessaging* radio = bot.getMessaging();
            if (!free && member->isNearOrderPosition(225.0f, 2500.0f) && radio && !radio->isCoolingDown(0))
                radio->send(0, 7, 10, 0.0, -1);
        }
    }
    // 4. Get out.
    const BotMessaging* radio = bot.getMessaging();
    // A waiting message is enough; it is not removed here. An aircraft's passenger never gets
    // arrived set, so it leaves on this or on stuck.
    const bool toldOut = carries(vehicle, ITAir) && radio && radio->getInbox(0) && !radio->getInbox(0)->empty();
    if (arrived || stuck || toldOut) {
        const int seat = support::gameSeat(bot);
        // Without the object the game reports for the bot's player there is
        // nothing to get out to.
        if (!plan::object(seat)) {
            setReplan(bot, pattern->isActiveFor(bot));
            pattern->deactivateFor(bot);
            setTarget(bot, -1);
            return finish(bot, 0.0f);
        }
        // Reads the old target before it is cleared, so a replan is requested only if a seat
        // change was pending.
        setReplan(bot, getTarget(bot) != -1);
        setTarget(bot, -1);
        handOver(bot, seat, false, *vehicle);
        bot.resetInputs(true, true, true);
        return finish(bot, kLeaveUrgency);
    }
    // 5. A better seat, or stay.
    if (bestHandle == ownHandle) {
        setReplan(bot, pattern->isActiveFor(bot));
        pattern->deactivateFor(bot);
        setTarget(bot, -1);
        return finish(bot, 0.0f);
    }
    // A new plan only when the seat changed, not at every pass.
    setReplan(bot, bestHandle != getTarget(bot));
    setTarget(bot, bestHandle);
    handOver(bot, bestHandle, true, *vehicle);
    // Own value 10 and best 40 sample the curve at 0.5 x 40 / 10 = 2. A present seat worth nothing
    // would divide by zero, so best alone counts: 0.5 x 40 = 20.
    float urgency = 4.0f * PredefinedCurves::sampleFirst(ownValue > 0.0f ? 0.5f * best / ownValue : 0.5f * best);
    const UnitInformation* unit = own->getUnit();
    if (unit && plan::now() - unit->getValueByType(side) < kBoardingTime)
        urgency *= 6.0f;
    // 6.
    return finish(bot, urgency);
}

namespace {

class ChangeLandingCraftBuilder final : public BehaviourBuilder {
public:
    // Behaviour and pattern must share the same index and slot count. An unknown pattern name
    // returns null before anything is allocated.
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        const int slots = behaviourSlotCount();
        BehaviourPattern* pattern = nullptr;
        if (patternTypeName == "BBPChangeLandingCraft")
            pattern = new BBPChangeLandingCraft(index, slots);
        else if (patternTypeName == "BBPChange")
            pattern = new BBPChange(index, slots);
        if (!pattern)
            return nullptr;
        return new BBChangeLandingCraft(index, evaluationLevel, pattern, curve, std::move(modifiers), slots);
    }
    bool accepts(const std::string& patternTypeName) const override
    {
        // Keep these names in step with the ones build handles, or an accepted name would yield
        // null.
        return patternTypeName == "BBPChangeLandingCraft" || patternTypeName == "BBPChange";
    }
};

} // namespace

std::unique_ptr<BehaviourBuilder> makeChangeLandingCraftBuilder()
{
    return std::make_unique<ChangeLandingCraftBuilder>();
}

} // namespace ai
