/*
 * Finds the seat or vehicle a bot should move to and how much it wants to. evaluateUrgency gathers
 * the units near the bot on a full pass and hands them to evaluateAmong. That method compares the
 * bot's present vehicle and its seats, then the object the game reports for the player, then the
 * nearby vehicles, all against one running best value. Radio messages from other players raise
 * some candidates, narrow the search or rule it out. The winner becomes the stored target and is
 * handed to the change pattern; when the bot's own handle is still the best at the end, setNone
 * withdraws the behaviour.
 */
#include "AI/AIBotBehaviourPattern/BBChange.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/VehicleScoring.h"
#include "AI/AIBotBehaviourPattern/ChangePatterns.h"
#include "AI/AIBotBehaviourPattern/SupportQueries.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

using support::carries;

// Stands for having no approach point; seats inside the bot's present vehicle are passed on with
// it.
const math::Vec3 kChangeNoPoint(-666.0f, -666.0f, -666.0f);

// The record a handle names; null for -1 or a handle that no longer
// resolves (the lookup every candidate and seat takes, kept inline).
const ObjectInformation* changeRecord(int handle)
{
    return handle == -1 ? nullptr : objectInformationOf(handle);
}

// Calls visit with the handle, for the side, of each part the vehicle's
// game object carries (the record's occupant cursor, read from the game
// object at once; -1 for a part without one) until visit answers false.
template <class Visit>
void changeForEachSeat(const ObjectInformation& vehicle, int side, Visit visit)
{
    IAIObject* game = vehicle.getGameObject();
    if (!game || !game->hasChildren())
        return;
    // The cursor ends the walk, not the part: a null part with a valid cursor is still visited, as
    // -1.
    int cursor = 0;
    for (IAIObject* part = game->firstChild2(cursor); cursor != -1; part = game->nextChild2(cursor))
        if (!visit(part ? part->getKnowledgeHandle(side) : -1))
            return;
}

float changeSeatValue(const Bot& bot, const ObjectInformation* object, bool isOther, const ObjectInformation* own, int side)
{
    if (!object)
        return 0.0f;
    // A value that is not finite becomes 0. evaluateAmong assigns the first value to best without
    // comparing, and with NaN there every later comparison would be false. The const_cast is
    // needed because scoreVehicle takes a non-const record.
    const float value = scoreVehicle(bot, *const_cast<ObjectInformation*>(object), isOther, own, side);
    return std::isfinite(value) ? value : 0.0f;
}

const BotMessage* changeFirstMessage(const Bot& bot, int kind)
{
    const BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* box = radio ? radio->getInbox(kind) : nullptr;
    // Takes the front message whoever sent it, so callers test the sender themselves. The pointer
    // leads into the inbox's own list and holds only while that message stays there.
    return box && !box->empty() ? &box->front() : nullptr;
}

// The first message of the kind whose sender the bot may act for.
const BotMessage* changeFirstUsable(const Bot& bot, int kind)
{
    const BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* box = radio ? radio->getInbox(kind) : nullptr;
    if (box)
        for (const BotMessage& message : *box)
            if (support::isUsableSender(message.sender))
                return &message;
    return nullptr;
}

// The handle, for the side, of the object the player sits in; -1 without.
int changeSeatOfPlayer(int playerId, int side)
{
    IAIPlayer* player = support::playerOf(playerId);
    IAIObject* object = player ? player->getVehicleAIObject() : nullptr;
    return object ? object->getKnowledgeHandle(side) : -1;
}

// The vehicle, for the side, the player sits in; -1 without.
int changeVehicleOfPlayer(int playerId, int side)
{
    const ObjectInformation* record = support::playerRecord(playerId, side);
    return record ? record->getVehicleHandle(side) : -1;
}

float changeMessageFactor(const BotMessage* message)
{
    // The factor multiplies a value, so a missing message or a number that is not finite counts as
    // the neutral 1.
    const float f = message ? static_cast<float>(message->value) : 1.0f;
    return std::isfinite(f) ? f : 1.0f;
}

bool changeHasPath(const MobileInformation& mobile)
{
    return mobile.getOwnPathState().idB >= 0;
}

// A vehicle of another side with a controlling player in it.
bool changeEnemyHeld(const ObjectInformation& record, int handle, int side, const InformationEnvironment* environment)
{
    // Without an environment nobody counts as holding the vehicle.
    return record.getSide() != side && environment && environment->hasControllingPlayerInVehicle(handle, side);
}

} // namespace

BBChange::BBChange(int index, int evaluationLevel, BBPChange* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
                   int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    // The stored target is read back by the cheap pass, by the search for a pickup call and by the
    // test for a new plan.
    keepTargets();
}

BBPChange& BBChange::changePattern() const
{
    return *static_cast<BBPChange*>(getPattern());
}

bool BBChange::isAllowedFor(ObjectInformation*, Bot& bot)
{
    return !bot.isAutoController();
}

bool BBChange::isOverturned(const ObjectInformation& object)
{
    // Element 5 is the up axis's own y component: 1 when upright, 0 when lying on its side,
    // negative when upside down. A vehicle tilted by 60 degrees gives 0.5 and still counts as
    // upright.
    return object.getTransform().m[5] < 0.01f;
}

// Lowers the worth of seats in a vehicle nobody controls: a seat valued 10 counts 7.7 in an empty
// ground vehicle and 5 in an empty aircraft, but 10 once a player controls it. includeControlled
// applies the reduction in spite of a controlling player; evaluateAmong sets it when the bot's own
// record is the vehicle.
float BBChange::getSeatFactor(const ObjectInformation* vehicle, bool includeControlled)
{
    if (!vehicle || !vehicle->getUnit() || !vehicle->getMobile())
        return 1.0f;
    if (vehicle->getUnit()->hasControllingPlayer() && !includeControlled)
        return 1.0f;
    if (carries(vehicle, ITNaval))
        return 1.0f;
    if (carries(vehicle, ITGround))
        return 0.77f;
    if (carries(vehicle, ITAir))
        return 0.5f;
    return 1.0f;
}

float BBChange::applyDistanceDamping(float urgency, float d)
{
    // The divisor grows from 1 at 10 m or less to 15 at 70 m or more. At 40 m the share is 0.5 and
    // the urgency is divided by 8.
    const float share = std::clamp((d - 10.0f) / 60.0f, 0.0f, 1.0f);
    return urgency / (share * 14.0f + 1.0f);
}

bool BBChange::isEnemyHeld(int handle, const Bot& bot) const
{
    const ObjectInformation* record = plan::object(handle);
    return record && changeEnemyHeld(*record, handle, plan::sideOf(bot), InformationEnvironment::instance());
}

// False when the game reports no seat that resolves, or when the bot's own aircraft is between 2
// and 12 m above the ground, both limits excluded. evaluateAmong uses it just for the seats of the
// present vehicle; its later steps run regardless.
bool BBChange::canChange(const Bot& bot) const
{
    if (!plan::object(support::gameSeat(bot)))
        return false;
    const ObjectInformation* own = plan::ownObject(bot);
    if (own && own->isVehicle() && carries(own, ITAir)) {
        const math::Vec3 p = own->getPosition();
        const AerialHeightMap* map = aerialHeightMap();
        // The height map answers when there is one, otherwise the record's own height is used.
        const float height = map ? map->getHeightAboveGround(p) : own->getHeightAboveGround();
        if (height > 2.0f && height < 12.0f)
            return false;
    }
    return true;
}

bool BBChange::isRequestedVehicle(int handle, const Bot& bot) const
{
    const ObjectInformation* record = plan::object(handle);
    if (!record)
        return false;
    const int side = plan::sideOf(bot);
    // A vehicle another side controls is refused before the messages are read.
    if (record->getSide() != side && record->getUnit() && record->getUnit()->hasControllingPlayer())
        return false;
    const BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* box = radio ? radio->getInbox(1) : nullptr;
    if (!box)
        return false;
    for (const BotMessage& message : *box) {
        // Only a living human player's call counts (the game names him).
        if (message.handled || !support::isUsableSender(message.sender))
            continue;
        const int seat = changeSeatOfPlayer(message.sender, side);
        if (seat < 0)
            continue;
        if (seat == handle)
            return true;
        // The caller may sit in a part and not in the vehicle's main object, so the occupants are
        // compared as well.
        int cursor = record->beginOccupants();
        for (int h = record->firstOccupantHandle(cursor, side); cursor != -1; h = record->nextOccupantHandle(cursor, side))
            if (h == seat)
                return true;
    }
    return false;
}

// The reverse of isRequestedVehicle: it starts from the requester's vehicle and looks for the
// target among that vehicle and its occupants, so any seat of it satisfies the request.
bool BBChange::isTargetOfRequest(int target, int requester, int side)
{
    const ObjectInformation* vehicle = plan::object(changeVehicleOfPlayer(requester, side));
    if (!vehicle)
        return false;
    if (vehicle == plan::object(target))
        return true;
    int cursor = vehicle->beginOccupants();
    for (int h = vehicle->firstOccupantHandle(cursor, side); cursor != -1; h = vehicle->nextOccupantHandle(cursor, side))
        if (h == target)
            return true;
    return false;
}

void BBChange::declineRequest(Bot& bot, int requester) const
{
    BotMessaging* radio = bot.getMessaging();
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* other = support::playerRecord(requester, plan::sideOf(bot));
    // takeAll stands last in the condition, so the requests stay in the inbox when a record is
    // missing. They are taken even if the requester turns out to be too far away for an answer.
    if (!radio || !own || !other || !radio->takeAll(1))
        return;
    // Answers only a requester closer than 15 m (225 is 15 squared).
    if (support::squaredDistance(own->getPosition(), other->getPosition()) < 225.0f)
        radio->send(7, 6, 3, 1.0, -1);
}

namespace {

// Rejects the plane and the bot's own object.
class TakeOffFilter final : public IInformationFilter {
public:
    TakeOffFilter(const ObjectInformation* plane, const ObjectInformation* own) : m_plane(plane), m_own(own) {}
    // Compares addresses, so it works only with the very records the environment hands to the
    // filter, not with copies.
    bool accept(const ObjectInformation& record) override { return &record != m_plane && &record != m_own; }

private:
    const ObjectInformation* m_plane;
    const ObjectInformation* m_own;
};

} // namespace

// Tests a box aligned with the plane's axes that reaches far ahead of it and slightly around it;
// any unit in it other than the plane and the bot blocks the path. Without an environment or a
// physical record the path counts as clear.
bool BBChange::isTakeOffPathClear(const ObjectInformation& plane, const Bot& bot) const
{
    IAIInformationEnvironment* environment = support::environment();
    const PhysicalInformation* physical = plane.getPhysical();
    if (!environment || !physical)
        return true;
    const math::AABB box = physical->getCollisionBox();
    // Half the box's size along each axis. Half sizes of 5, 2 and 6 m give a space from -6 to 6 m
    // sideways, -2.4 to 2.4 m in height and from 3.6 m behind to 72 m ahead.
    const math::Vec3 extent = (box.getMax() - box.getMin()) * 0.5f;
    const math::Mat4 t = plane.getTransform();
    const math::Vec3 p = plane.getPosition();
    const math::Vec3 axes[3] = {t.getRow(0), t.getRow(1), t.getRow(2)};
    // Ranges along right, up and forward.
    const float lo[3] = {-1.2f * extent.x, -1.2f * extent.y, -0.6f * extent.z};
    const float hi[3] = {1.2f * extent.x, 1.2f * extent.y, 12.0f * extent.z};
    InformationFrustum frustum;
    // A point is inside when all six planes give 0 or less. With the axis (1, 0, 0), the plane at
    // x = 100 and a range of -6 to 6, the upper plane ends in -106 and the lower in 94, which
    // leaves x from 94 to 106.
    for (int i = 0; i < 3; ++i) {
        const math::Vec3& a = axes[i];
        const float ap = a.x * p.x + a.y * p.y + a.z * p.z;
        // a.(q - p) <= hi, and a.(q - p) >= lo.
        float* upper = frustum.planes[2 * i];
        upper[0] = a.x, upper[1] = a.y, upper[2] = a.z, upper[3] = -ap - hi[i];
        float* lower = frustum.planes[2 * i + 1];
        lower[0] = -a.x, lower[1] = -a.y, lower[2] = -a.z, lower[3] = ap + lo[i];
    }
    // The three bits of c choose the high or low end along right, up and forward: corner 5 is
    // high, low, high.
    for (int c = 0; c < 8; ++c)
        frustum.corners[c] = p + axes[0] * ((c & 1) ? hi[0] : lo[0]) + axes[1] * ((c & 2) ? hi[1] : lo[1]) +
                             axes[2] * ((c & 4) ? hi[2] : lo[2]);
    TakeOffFilter filter(&plane, plan::ownObject(bot));
    std::vector<int> found;
    const int side = plan::sideOf(bot);
    // Asked with the flag true and then false; a hit in either blocks the path. The second query
    // can reuse the list because it is known to be empty by then.
    environment->queryFrustum(found, frustum, side, true, &filter);
    if (!found.empty())
        return false;
    environment->queryFrustum(found, frustum, side, false, &filter);
    return found.empty();
}

bool BBChange::isClaimedByOther(int target, const Bot& bot)
{
    const ObjectInformation* record = plan::object(target);
    // A claim by the bot's own player does not count, so the bot does not shut itself out of a
    // vehicle it has claimed.
    return record && record->isClaimed() && record->getClaimingPlayer() != bot.getPlayerIndex();
}

float BBChange::setNone(Bot& bot)
{
    // Whether the pattern is active is read before it is deactivated below; afterwards there would
    // be nothing left to show that a plan has to go.
    setReplan(bot, getPattern()->isActiveFor(bot));
    setTarget(bot, -1);
    getPattern()->deactivateFor(bot);
    setUrgency(bot, 0.0f);
    return 0.0f;
}

float BBChange::evaluateUrgency(Bot& bot, bool full, float scale)
{
    if (!full) {
        // The cheap pass scores nothing. It keeps the last urgency while the target resolves, but
        // sets it to 0 if the pattern has been deactivated in the meantime.
        if (plan::object(getTarget(bot))) {
            setReplan(bot, false);
            if (!getPattern()->isActiveFor(bot))
                setUrgency(bot, 0.0f);
            return getUrgency(bot);
        }
        // The target is gone: the old urgency is read first, so that a new plan is asked for only
        // if there was one to lose.
        setReplan(bot, getUrgency(bot) != 0.0f);
        setUrgency(bot, 0.0f);
        getPattern()->deactivateFor(bot);
        return 0.0f;
    }
    // The list is a member reused between calls. Clearing it first keeps handles from an earlier
    // call out when there is no object or environment to ask.
    m_nearby.clear();
    const ObjectInformation* own = plan::ownObject(bot);
    if (own)
        if (IAIInformationEnvironment* environment = support::environment())
            environment->findUnitsNearAsker(m_nearby, own->getPosition(), support::BotAsker(bot));
    return evaluateAmong(bot, m_nearby, scale);
}

float BBChange::evaluateAmong(Bot& bot, const std::vector<int>& nearby, float scale)
{
    const int side = plan::sideOf(bot);
    const int ownHandle = plan::ownHandle(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return setNone(bot);
    const bool onFoot = carries(own, ITSoldier);
    // best is the value to beat and current the value of the seat the bot holds, never below 0,
    // which the urgency is later measured against. bestHandle starts as the bot's own handle,
    // which means staying. A candidate must be strictly better, so on a tie the earlier one
    // remains.
    float best = 0.0f;
    float current = 0.0f;
    int bestHandle = ownHandle;
    math::Vec3 approach = kChangeNoPoint;
    bool gameSeatChosen = false;
    bool requestChosen = false;
    bool leaveNow = false;
    bool pickupForTarget = false;
    int lastRequester = -1;

    // 1. Leave a marked area at once.
    if (!carries(own, ITAir))
        if (const BotSquadManager* squads = BotSquadManager::instance()) {
            const math::Vec3 p = own->getPosition();
            double age = 0.0;
            int markSide = 0;
            // Only a mark older than kMarkAge counts. The flag lifts the game-reported seat to
            // kPreferredValue and shuts out the search of nearby vehicles.
            if (squads->isNearMarkedArea(p.x, p.y, p.z, side, age, markSide) && age > kMarkAge)
                leaveNow = true;
        }

    // 2. The vehicle the bot is in and its seats.
    const int vehicleHandle = own->getVehicleHandle(side);
    const ObjectInformation* vehicle = plan::object(vehicleHandle);
    if ((onFoot || canChange(bot)) && vehicle) {
        float value = 0.0f;
        bool aircraft = false;
        // The bot's own record is the vehicle itself. Its value is doubled, or raised by 1.2 for a
        // soldier, so that small differences do not cause a change: a driver's place valued 3
        // counts 6, and a seat valued 5 does not draw the bot away. With more than one seat taken
        // a fixed value replaces the score.
        if (vehicleHandle == ownHandle) {
            const UnitInformation* unit = vehicle->getUnit();
            const float base = !onFoot && unit && unit->getSeatsTaken() > 1 ? kDriverWithPassengers
                                                                            : changeSeatValue(bot, vehicle, false, own, side);
            value = onFoot ? base + 1.2f : 2.0f * base;
            best = value;
            current = std::max(value, 0.0f);
            aircraft = carries(vehicle, ITAir);
        } else {
            value = changeSeatValue(bot, vehicle, true, own, side);
        }
        const PhysicalInformation* physical = vehicle->getPhysical();
        // An overturned aircraft without state flag A offers none of its seats; values already set
        // above remain.
        const bool wrecked = carries(vehicle, ITAir) && isOverturned(*vehicle) && physical && !physical->getStateFlagA();
        if (!wrecked) {
            if (value != 0.0f && vehicleHandle != ownHandle)
                best = value;
            // The flag is set only when the bot's own record is the aircraft, so a bot in one of
            // its other seats still compares the seats.
            if (!aircraft) {
                const float factor = getSeatFactor(vehicle, vehicleHandle == ownHandle);
                int cursor = vehicle->beginOccupants();
                for (int h = vehicle->firstOccupantHandle(cursor, side); cursor != -1;
                     h = vehicle->nextOccupantHandle(cursor, side)) {
                    const ObjectInformation* seat = plan::object(h);
                    // The vehicle may be listed among its own occupants; it has been scored above
                    // already.
                    if (!seat || seat == vehicle)
                        continue;
                    float v;
                    // The bot's present seat gets the same preference as above and enters the same
                    // contest, so the order in which the seats come does not matter.
                    if (h == ownHandle) {
                        const float s = changeSeatValue(bot, seat, false, own, side);
                        v = factor * (onFoot ? s + 1.2f : 2.0f * s);
                        current = std::max(v, 0.0f);
                    } else {
                        v = factor * changeSeatValue(bot, seat, true, own, side);
                    }
                    if (v > best) {
                        best = v;
                        bestHandle = h;
                        approach = kChangeNoPoint;
                    }
                }
            }
        }
    }

    // 3. The object the game already reports for the bot's player.
    const BotMessage* getOut = changeFirstUsable(bot, 0);
    const int gameSeatHandle = support::gameSeat(bot);
    const ObjectInformation* gameSeatObject = plan::object(gameSeatHandle);
    // A get-out call multiplies the value for a bot that is not on foot: 0.5 with a message factor
    // of 2 becomes 100. For a bot in an aircraft the call sets kPreferredValue instead. Leaving a
    // marked area, or holding a seat worth next to nothing, sets it with or without a call.
    if (gameSeatObject && gameSeatHandle != ownHandle) {
        float value = changeSeatValue(bot, gameSeatObject, false, own, side);
        if (getOut) {
            if (!onFoot)
                value *= 100.0f * changeMessageFactor(getOut);
            if (carries(own, ITAir))
                value = kPreferredValue;
        }
        if (leaveNow || current < 0.001f)
            value = kPreferredValue;
        if (value > best) {
            best = value;
            bestHandle = gameSeatHandle;
            gameSeatChosen = true;
        }
    }

    // 4. The driver of the stored target asked for passengers.
    const int stored = getTarget(bot);
    const ObjectInformation* storedRecord = plan::object(stored);
    // -1 when the target is gone or belongs to no vehicle. The loop below excludes it because a
    // sender without a vehicle also gives -1 and would match.
    const int storedVehicle = storedRecord ? storedRecord->getVehicleHandle(side) : -1;
    const BotMessage* pickup = changeFirstMessage(bot, 1);
    if (storedRecord && onFoot && bot.getMessaging() && bot.getMessaging()->getInbox(1))
        for (const BotMessage& message : *bot.getMessaging()->getInbox(1))
            if (support::isUsableSender(message.sender) && changeVehicleOfPlayer(message.sender, side) == storedVehicle &&
                storedVehicle != -1) {
                pickupForTarget = true;
                break;
            }

    // 5. The vehicles near the bot.
    const BotMessage* firstGetOut = changeFirstMessage(bot, 0);
    // The nearby vehicles are left out when the game's seat has won, when the first get-out
    // message comes from a usable sender, when the bot is in an aircraft or when it must leave a
    // marked area.
    if (!gameSeatChosen && (!firstGetOut || !support::isUsableSender(firstGetOut->sender)) && !carries(own, ITAir) &&
        !leaveNow) {
        const float r2 = kNearRadius * kNearRadius;
        const bool pickupUsable = pickup && support::isUsableSender(pickup->sender);
        const int pickupSeat = pickupUsable ? changeSeatOfPlayer(pickup->sender, side) : -1;
        const float ownRadius = std::isfinite(own->getCollisionRadius()) ? own->getCollisionRadius() : 0.0f;
        const bool badlyHurt = onFoot && support::healthOf(own) < 0.25f;
        // Nothing in the loop moves the bot or changes what it is.
        const math::Vec3 ownPosition = own->getPosition();
        const bool ownMobile = own->getMobile() != nullptr;
        const InformationEnvironment* environment = InformationEnvironment::instance();
        for (const int h : nearby) {
            // 1.
            const bool requested = pickup && onFoot && isRequestedVehicle(h, bot);
            // Noted before the tests below, so a requested vehicle that is then ruled out still
            // leads to an answer through declineRequest.
            if (requested)
                lastRequester = pickup->sender;
            // 2.
            const ObjectInformation* record = changeRecord(h);
            if (!record)
                continue;
            const std::uint32_t types = record->getTypes();
            if (h == vehicleHandle || h == ownHandle || support::carriesType(types, ITSoldier) ||
                (pickupForTarget && h != storedVehicle))
                continue;
            const bool air = support::carriesType(types, ITAir);
            const PhysicalInformation* physical = record->getPhysical();
            // 3. A boat only for a rider its driver asked for.
            if (support::carriesType(types, ITNaval) &&
                !(pickupUsable && pickupSeat == h && physical && physical->getStateFlagA() && physical->getStateFlagB()))
                continue;
            // 4.
            IAIObject* game = record->getGameObject();
            if ((game && game->getActiveFlag() == 0) || changeEnemyHeld(*record, h, side, environment))
                continue;
            // 5. A vehicle off the paths only for a rider its driver asked for.
            const MobileInformation* mobile = record->getMobile();
            if (!air && mobile && !changeHasPath(*mobile) && !(pickupUsable && pickupSeat == h))
                continue;
            // 6.
            if (!air && isOverturned(*record))
                continue;
            // 7.
            const math::Vec3 position = record->getPosition();
            const float d2 = support::squaredDistance(ownPosition, position);
            // Something without a mobile record is considered only up to about 0.71 of the near
            // radius, since half the squared radius is the limit. A position that is not finite is
            // skipped.
            if (!std::isfinite(d2) || (!mobile && d2 > 0.5f * r2))
                continue;
            // The factor is 1 up to about 0.79 of the near radius, where the squared ratio is
            // 0.625, then falls: at the radius itself it is 0.2 + 0.5 = 0.7. Beyond that it goes
            // on down and is held at 0.
            const float f = std::max(0.0f, std::min((r2 - 0.8f * d2) / r2, 0.5f) + 0.5f);
            // 8. Reachability, asked once the vehicle or one of its seats
            // would become the best: an unreachable one changes nothing.
            // The end of a path the target keeps must lie within reach of
            // it; other targets are approached at their position.
            int reachable = -1;
            math::Vec3 point = approach;
            // The answer is worked out at the first call and kept, -1 meaning not yet asked, so a
            // vehicle and all its seats share one test.
            auto isReachable = [&]() {
                if (reachable < 0) {
                    reachable = 1;
                    if (ownMobile) {
                        const UnitInformation* unit = record->getUnit();
                        if ((unit && unit->getUseNoPathfindingToGetToObject()) || !mobile) {
                            point = position;
                        } else {
                            const float radius = record->getCollisionRadius();
                            // The two collision radii together: with 3 m and 0.5 m the path must
                            // end less than 3.5 m from the vehicle.
                            const float reach = (std::isfinite(radius) ? radius : 0.0f) + ownRadius;
                            reachable = support::squaredDistance(mobile->getPathRecords().currentMap.position,
                                                                 position) < reach * reach;
                        }
                    }
                }
                return reachable == 1;
            };
            // 9.
            float boost = 1.0f;
            if (pickupForTarget)
                boost = 5.0f;
            else if (badlyHurt && d2 < 400.0f)
                boost = 5.0f;
            if (requested)
                boost *= changeMessageFactor(pickup);
            const float v = changeSeatValue(bot, record, true, own, side) * f * boost;
            if (v > best) {
                // Goes on to the next vehicle without trying the seats, because they share the
                // answer.
                if (!isReachable())
                    continue;
                // A blocked take-off rules out the plane itself, but its other seats are still
                // tried below. The path is tested last because it takes up to two queries.
                const bool plane = air && !support::carriesType(types, ITHelicopter);
                if (!plane || isTakeOffPathClear(*record, bot)) {
                    best = v;
                    bestHandle = h;
                    requestChosen = requested;
                    gameSeatChosen = false;
                    approach = point;
                }
            }
            // The seat factor is read at the first seat: most vehicles near
            // a bot carry nobody.
            float factor = -1.0f;
            changeForEachSeat(*record, side, [&](int s) {
                const ObjectInformation* seat = changeRecord(s);
                if (!seat || seat == record)
                    return true;
                // Negative means not yet read; getSeatFactor returns nothing below 0.5.
                if (factor < 0.0f)
                    factor = getSeatFactor(record, false);
                const float sv = changeSeatValue(bot, seat, true, own, side) * f * factor * boost;
                if (sv > best) {
                    // Returning false ends the walk over this vehicle's parts.
                    if (!isReachable())
                        return false;
                    best = sv;
                    bestHandle = s;
                    requestChosen = requested;
                    gameSeatChosen = false;
                    approach = point;
                }
                return true;
            });
        }
    }

    // 7. Nothing better than what the bot has.
    if (bestHandle == ownHandle) {
        // A soldier who stays where he is still owes the caller an answer.
        if (onFoot && lastRequester != -1)
            declineRequest(bot, lastRequester);
        return setNone(bot);
    }
    // 6.
    // A new plan only when the target changed, not at every pass.
    setReplan(bot, bestHandle != stored);
    setTarget(bot, bestHandle);
    // pickup points into the inbox that declineRequest empties through takeAll, so this has to
    // stay after the last use of pickup.
    if (onFoot && lastRequester != -1 && !isTargetOfRequest(bestHandle, lastRequester, side))
        declineRequest(bot, lastRequester);
    const ObjectInformation* bestRecord = plan::object(bestHandle);
    // The test for -1 keeps a bot and a target that both lack a vehicle from counting as sharing
    // one.
    const bool sameVehicle =
        bestRecord && vehicleHandle != -1 && bestRecord->getVehicleHandle(side) == vehicleHandle;
    changePattern().setTarget(bestHandle, approach, sameVehicle, requestChosen, bot);
    // With nothing to lose the best value itself counts, otherwise ten times its ratio to the
    // present one: at scale 1, a best of 6 gives 6 when current is 0 and 20 when current is 3.
    float urgency = current == 0.0f ? scale * best : scale * (best / current) * 10.0f;
    // When the bot moves to the game's seat while its own object is badly damaged, it sends a
    // message of kind 0, the kind read above as a get-out call.
    if (gameSeatChosen && support::healthOf(own) <= BotManager::getVehicleHealthThreshold() + 0.1f)
        if (BotMessaging* radio = bot.getMessaging())
            radio->sendNow(0, 7, 10, -1);
    // Only the urgency drops to 0; target and pattern stay set, and the next full pass judges the
    // claim again.
    if (urgency > 0.0f && isClaimedByOther(bestHandle, bot))
        urgency = 0.0f;
    urgency = applyDistanceDamping(urgency, support::distanceBetween(own, bestRecord));
    setUrgency(bot, urgency);
    return getUrgency(bot);
}

std::unique_ptr<BehaviourBuilder> makeChangeBuilder()
{
    return std::make_unique<SinglePatternBuilder<BBChange, BBPChange>>("BBPChange");
}

} // namespace ai
