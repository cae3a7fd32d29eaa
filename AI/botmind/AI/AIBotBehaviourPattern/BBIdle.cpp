/*
 * Gives a bot its idle urgency and raises it while a vehicle should stand still, either for repair
 * or supply or for a comrade who wants a ride. evaluateUrgency settles the service wait first,
 * then lets answerRideRequests look for a passenger and answerCallOuts reply to people in the
 * vehicle, and finally passes the urgency on and the comrade to the pattern. Both kinds of wait
 * share one clock, a restart flag and a remembered health per bot slot. An evaluation that finds
 * no reason to wait clears all three, so the order of the steps matters.
 */
#include "AI/AIBotBehaviourPattern/BBIdle.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/IdlePatterns.h"
#include "AI/AIBotBehaviourPattern/PatternQueries.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"

#include <cmath>

namespace ai {

namespace {

// The vehicle the bot controls or sits in, with Mobile information; null
// for a soldier on foot.
const ObjectInformation* controlledVehicle(const Bot& bot, const ObjectInformation& own)
{
    // An object that is itself a vehicle is returned by its own address. answerRideRequests
    // depends on this when it compares addresses to tell a driver from a passenger.
    const ObjectInformation* vehicle = own.isVehicle() ? &own : plan::object(own.getVehicleHandle(plan::sideOf(bot)));
    // Requiring the Mobile part here lets evaluateUrgency read the speed without a check of its
    // own.
    if (!vehicle || (vehicle->getTypes() & informationTypeBit(ITSoldier)) != 0 || !vehicle->getMobile())
        return nullptr;
    return vehicle;
}

// A missing Physical part or a share that is not finite counts as full health, so unknown health
// never makes a vehicle wait for repair.
float healthShareOf(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    const float share = physical ? physical->getHealthShare() : 1.0f;
    return std::isfinite(share) ? share : 1.0f;
}

} // namespace

BBIdle::BBIdle(int index, int evaluationLevel, BBPIdle* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
               int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    const std::size_t slots = static_cast<std::size_t>(getSlotCount());
    // Zero means "no wait" in the start times and "nothing remembered" in the health values, so a
    // cleared slot looks the same as a new one.
    m_waitStart.assign(slots, 0.0);
    m_waitRestarted.assign(slots, 0);
    m_healthAtWait.assign(slots, 0.0f);
}

// Returns the bot's slot after making sure that all three arrays reach it, or -1 without a slot.
// Growing them together lets callers check the slot once and index each of them. Values already
// stored are kept.
int BBIdle::waitSlot(const Bot& bot)
{
    const int slot = slotOf(bot);
    if (slot < 0)
        return -1;
    const std::size_t needed = static_cast<std::size_t>(slot) + 1;
    if (m_waitStart.size() < needed) {
        m_waitStart.resize(needed, 0.0);
        m_waitRestarted.resize(needed, 0);
        m_healthAtWait.resize(needed, 0.0f);
    }
    return slot;
}

// The const getters do not grow the arrays; a bot whose slot is not there yet reads as having no
// wait.
double BBIdle::getWaitStart(const Bot& bot) const
{
    const int slot = botSlotIn(m_waitStart.size(), bot);
    return slot >= 0 ? m_waitStart[slot] : 0.0;
}

bool BBIdle::isWaitRestarted(const Bot& bot) const
{
    const int slot = botSlotIn(m_waitRestarted.size(), bot);
    return slot >= 0 && m_waitRestarted[slot] != 0;
}

float BBIdle::getHealthAtWait(const Bot& bot) const
{
    const int slot = botSlotIn(m_healthAtWait.size(), bot);
    return slot >= 0 ? m_healthAtWait[slot] : 0.0f;
}

// The base class is reset first, so the urgency of 1 and the cleared replan mark set below are
// what remains.
void BBIdle::resetFor(Bot& bot)
{
    Behaviour::resetFor(bot);
    const int slot = waitSlot(bot);
    if (slot >= 0) {
        m_waitStart[slot] = 0.0;
        m_waitRestarted[slot] = 0;
        m_healthAtWait[slot] = 0.0f;
    }
    setUrgency(bot, 1.0f);
    setReplan(bot, false);
}

bool BBIdle::isAllowedFor(ObjectInformation*, Bot&)
{
    return true;
}

// The second argument is ignored, so the waits are updated on each call and not only on full
// evaluations.
float BBIdle::evaluateUrgency(Bot& bot, bool, float scale)
{
    BBPIdle& pattern = *static_cast<BBPIdle*>(getPattern());
    // 1. An auto-controlled unit idles at 0.5 whatever the scale.
    if (bot.isAutoController()) {
        setUrgency(bot, kAutoControllerUrgency);
        // The -1 tells the pattern that there is no comrade. This branch returns before the wait
        // data is touched.
        pattern.receiveResult(bot, -1);
        return getUrgency(bot);
    }
    const int slot = waitSlot(bot);
    float urgency = scale;
    bool kept = false;
    int comrade = -1;
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* vehicle = own ? controlledVehicle(bot, *own) : nullptr;
    // 2. A vehicle that waits for repair or supply.
    if (vehicle && !bot.isKeptOutOfIdle() && slot >= 0) {
        const double now = plan::now();
        const float speed = vehicle->getMobile()->getSpeed();
        // Speed alone counts only for aircraft, above 3. A ground vehicle that is rolling is not
        // "moving" here unless the bot is airborne.
        const bool moving = bot.isAirborne() ||
                            ((vehicle->getTypes() & informationTypeBit(ITAir)) != 0 && speed > 3.0f);
        const float health = healthShareOf(*vehicle);
        const bool damaged = health < kDamagedBelow;
        // A wait needs all three: standing still, damage and an open request. A supply request
        // alone does not hold an undamaged vehicle.
        const bool waiting = !moving && damaged && (bot.isRepairRequested() || bot.isSupplyRequested());
        bot.setWaitingForService(waiting);
        // Mended since the wait began: say so once.
        if (!waiting && m_healthAtWait[slot] > 0.0f && health - m_healthAtWait[slot] > kMendedBy) {
            if (BotMessaging* radio = bot.getMessaging())
                radio->send(8, 7, 3, 1.0, -1);
            m_healthAtWait[slot] = 0.0f;
        }
        if (waiting) {
            // The clock starts on the first evaluation of a wait and is left alone on later ones.
            // A set restart flag means the running time belongs to a ride wait, so a service wait
            // starts afresh instead of inheriting it.
            if (m_waitStart[slot] == 0.0 || m_waitRestarted[slot] != 0) {
                m_waitStart[slot] = now;
                m_healthAtWait[slot] = health;
                m_waitRestarted[slot] = 0;
            }
            // Dropping both requests makes the waiting test fail on the next evaluation unless a
            // new request arrives. In this evaluation the raised urgency still applies.
            if (now - m_waitStart[slot] > kRequestKeptFor) {
                bot.setRepairRequested(false);
                bot.setSupplyRequested(false);
            }
            urgency = kServiceUrgency * scale;
            kept = true;
        }
        // 4. Comrades who radio for a ride.
        if (!waiting)
            comrade = answerRideRequests(bot, slot, *own, *vehicle, moving, urgency, kept);
        answerCallOuts(bot, slot, waiting, comrade);
    }
    // 3. Nothing to wait for.
    if (!kept) {
        bot.setRepairRequested(false);
        bot.setSupplyRequested(false);
        bot.setWaitingForService(false);
        if (slot >= 0) {
            m_waitStart[slot] = 0.0;
            m_waitRestarted[slot] = 0;
            m_healthAtWait[slot] = 0.0f;
        }
        urgency = scale;
    }
    // 4.
    setUrgency(bot, urgency);
    pattern.receiveResult(bot, comrade);
    return getUrgency(bot);
}

// Returns the player id of the comrade to wait for, or -1, and changes urgency and kept only when
// it finds one. The service wait takes precedence, as the caller comes here only when the vehicle
// is not waiting for it.
int BBIdle::answerRideRequests(Bot& bot, int slot, const ObjectInformation& own, const ObjectInformation& vehicle,
                               bool moving, float& urgency, bool& kept)
{
    int comrade = -1;
    BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* requests = radio ? radio->getInbox(2) : nullptr;
    if (!requests)
        return comrade;
    const int side = plan::sideOf(bot);
    const int ownVehicle = own.getVehicleHandle(side);
    const double now = plan::now();
    const math::Vec3 vehiclePosition = vehicle.getPosition();
    const bool aircraft = (vehicle.getTypes() & (informationTypeBit(ITAir) | informationTypeBit(ITHelicopter))) != 0;
    for (const BotMessage& message : *requests) {
        // 1. A bot's request counts only from inside this vehicle.
        Bot* senderBot = BotManager::instance() ? BotManager::instance()->getBotByPlayerId(message.sender) : nullptr;
        if (senderBot) {
            const ObjectInformation* wrapped = plan::object(senderBot->getWrappedObject());
            if (!wrapped || ownVehicle == -1 || wrapped->getVehicleHandle(side) != ownVehicle)
                continue;
        }
        // 2.
        IAIPlayer* player = patterns::playerAt(message.sender);
        const bool human = player && !player->isAI();
        // 3. A bot's own request is matched by the value its radio keeps
        // for it against the vehicle's game object; no radio keeps one, so
        // a bot's request never matches.
        if (!human)
            continue;
        const ObjectInformation* sender = patterns::playerObject(message.sender, side);
        // Only someone on foot needs a ride; a sender whose object is not a soldier is passed
        // over.
        if (!sender || (sender->getTypes() & informationTypeBit(ITSoldier)) == 0)
            continue;
        // 4. Within reach; facing the vehicle.
        const math::Vec3 toVehicle = vehiclePosition - sender->getPosition();
        // Distances are compared squared, which saves the square root, so the limits are squared
        // as well.
        const float distanceSquared = toVehicle.lengthSquared();
        const float limit = aircraft || human ? kHumanRideReach * kHumanRideReach : kBotRideReach * kBotRideReach;
        // The dot product of two unit vectors is the cosine of the angle between them: 1 when the
        // sender looks straight at the vehicle, 0 when it is at a right angle.
        const float facing = math::Vec3::dot(math::normalised(sender->getForwardAxis()), math::normalised(toVehicle));
        const bool faces = facing >= kFacingCosine;
        // 6. A driver standing by waits for the comrade.
        if (distanceSquared <= limit && !moving) {
            // With the flag clear, the clock starts now; once the flag is set below, later
            // evaluations leave the start alone and the elapsed time grows until kRideWait ends
            // the wait.
            if (m_waitRestarted[slot] == 0 || m_waitStart[slot] == 0.0)
                m_waitStart[slot] = now;
            // True only when the bot's own object is the vehicle. A passenger cannot hold the
            // vehicle and so never sets kept.
            const bool drives = &own == &vehicle;
            if (drives && now - m_waitStart[slot] < kRideWait) {
                // These urgencies replace the scaled value and are not multiplied by the scale,
                // unlike the service urgency.
                urgency = human && faces ? kFacingRiderUrgency : kRiderUrgency;
                kept = true;
                comrade = message.sender;
                m_waitRestarted[slot] = 1;
                // A human who faces the vehicle ends the search. Otherwise the loop goes on, and a
                // later request in reach replaces an earlier one.
                if (human && faces)
                    break;
            }
        }
    }
    return comrade;
}

// Answers call-outs from players in the bot's own vehicle, one message for each: one kind while it
// waits for service, another when it does not.
void BBIdle::answerCallOuts(Bot& bot, int slot, bool waiting, int comrade)
{
    BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* callOuts = radio ? radio->getInbox(11) : nullptr;
    if (!callOuts || callOuts->empty() || !radio->takeAll(11))
        return;
    // Not while a human comrade is on the way.
    if (IAIPlayer* player = patterns::playerAt(comrade); player && !player->isAI())
        return;
    const int side = plan::sideOf(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    const int vehicle = own ? own->getVehicleHandle(side) : -1;
    if (vehicle == -1)
        return;
    for (const BotMessage& message : *callOuts) {
        const ObjectInformation* sender = patterns::playerObject(message.sender, side);
        // Handles are compared as seen by the bot's side, and senders outside this vehicle get no
        // answer.
        if (!sender || sender->getVehicleHandle(side) != vehicle)
            continue;
        if (waiting) {
            radio->send(7, 7, 3, 1.0, -1);
        } else {
            radio->send(6, 7, 3, 1.0, -1);
            // Forgetting the health here means that no mended message follows for a wait that has
            // already been answered as over.
            m_healthAtWait[slot] = 0.0f;
        }
    }
}

namespace {

class IdleBuilder final : public BehaviourBuilder {
public:
    // The pattern is made first, so an unknown name returns null before a behaviour is allocated.
    // The same index goes to the pattern and the behaviour.
    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        BBPIdle* pattern = makeIdlePattern(patternTypeName, index);
        if (!pattern)
            return nullptr;
        return new BBIdle(index, evaluationLevel, pattern, curve, std::move(modifiers), behaviourSlotCount());
    }
    bool accepts(const std::string& patternTypeName) const override { return isIdlePatternName(patternTypeName); }
};

} // namespace

// Hands out the builder through its base type, as IdleBuilder is visible only in this source.
std::unique_ptr<BehaviourBuilder> makeIdleBuilder()
{
    return std::make_unique<IdleBuilder>();
}

} // namespace ai
