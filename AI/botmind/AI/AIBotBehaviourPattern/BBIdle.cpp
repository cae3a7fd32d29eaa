#include "AI/AIBotBehaviourPattern/BBIdle.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotBehaviourPattern/IdlePatterns.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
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
    const ObjectInformation* vehicle = own.isVehicle() ? &own : plan::object(own.getVehicleHandle(plan::sideOf(bot)));
    if (!vehicle || (vehicle->getTypes() & informationTypeBit(ITSoldier)) != 0 || !vehicle->getMobile())
        return nullptr;
    return vehicle;
}

float healthShareOf(const ObjectInformation& object)
{
    const PhysicalInformation* physical = object.getPhysical();
    const float share = physical ? physical->getHealthShare() : 1.0f;
    return std::isfinite(share) ? share : 1.0f;
}

// The record, for the side, of the object a player controls; null without.
const ObjectInformation* playerObject(int playerIndex, int side)
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    IAIPlayer* const* players = factory ? factory->getAIPlayers() : nullptr;
    if (!players || playerIndex < 0 || playerIndex >= kAIPlayerTableSize || !players[playerIndex])
        return nullptr;
    IAIObject* object = players[playerIndex]->getVehicleAIObject();
    return object ? plan::object(object->getKnowledgeHandle(side)) : nullptr;
}

} // namespace

BBIdle::BBIdle(int index, int evaluationLevel, BBPIdle* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
               int slotCount)
    : Behaviour(std::move(modifiers), curve, slotCount)
{
    setIdentity(index, evaluationLevel, pattern);
    const std::size_t slots = static_cast<std::size_t>(getSlotCount());
    m_waitStart.assign(slots, 0.0);
    m_waitRestarted.assign(slots, 0);
    m_healthAtWait.assign(slots, 0.0f);
}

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

float BBIdle::evaluateUrgency(Bot& bot, bool, float scale)
{
    BBPIdle& pattern = *static_cast<BBPIdle*>(getPattern());
    // 1. An auto-controlled unit idles at 0.5 whatever the scale.
    if (bot.isAutoController()) {
        setUrgency(bot, kAutoControllerUrgency);
        pattern.receiveResult(bot, -1);
        return getUrgency(bot);
    }
    const int slot = waitSlot(bot);
    float urgency = scale;
    bool kept = false;
    const int comrade = -1;
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* vehicle = own ? controlledVehicle(bot, *own) : nullptr;
    // 2. A vehicle that waits for repair or supply.
    if (vehicle && !bot.isKeptOutOfIdle() && slot >= 0) {
        const double now = plan::now();
        const float speed = vehicle->getMobile()->getSpeed();
        const bool moving = bot.isAirborne() ||
                            ((vehicle->getTypes() & informationTypeBit(ITAir)) != 0 && speed > 3.0f);
        const float health = healthShareOf(*vehicle);
        const bool damaged = health < kDamagedBelow;
        const bool waiting = !moving && damaged && (bot.isRepairRequested() || bot.isSupplyRequested());
        bot.setWaitingForService(waiting);
        // Mended since the wait began: say so once.
        if (!waiting && m_healthAtWait[slot] > 0.0f && health - m_healthAtWait[slot] > kMendedBy) {
            if (BotMessaging* radio = bot.getMessaging())
                radio->send(8, 7, 3, 1.0, -1);
            m_healthAtWait[slot] = 0.0f;
        }
        if (waiting) {
            if (m_waitStart[slot] == 0.0 || m_waitRestarted[slot] != 0) {
                m_waitStart[slot] = now;
                m_healthAtWait[slot] = health;
                m_waitRestarted[slot] = 0;
            }
            if (now - m_waitStart[slot] > kRequestKeptFor) {
                bot.setRepairRequested(false);
                bot.setSupplyRequested(false);
            }
            urgency = kServiceUrgency * scale;
            kept = true;
        }
        answerCallOuts(bot, slot, waiting);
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

void BBIdle::answerCallOuts(Bot& bot, int slot, bool waiting)
{
    BotMessaging* radio = bot.getMessaging();
    const std::list<BotMessage>* callOuts = radio ? radio->getInbox(11) : nullptr;
    if (!callOuts || callOuts->empty() || !radio->takeAll(11))
        return;
    const int side = plan::sideOf(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    const int vehicle = own ? own->getVehicleHandle(side) : -1;
    if (vehicle == -1)
        return;
    for (const BotMessage& message : *callOuts) {
        const ObjectInformation* sender = playerObject(message.sender, side);
        if (!sender || sender->getVehicleHandle(side) != vehicle)
            continue;
        if (waiting) {
            radio->send(7, 7, 3, 1.0, -1);
        } else {
            radio->send(6, 7, 3, 1.0, -1);
            m_healthAtWait[slot] = 0.0f;
        }
    }
}

namespace {

class IdleBuilder final : public BehaviourBuilder {
public:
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

std::unique_ptr<BehaviourBuilder> makeIdleBuilder()
{
    return std::make_unique<IdleBuilder>();
}

} // namespace ai
