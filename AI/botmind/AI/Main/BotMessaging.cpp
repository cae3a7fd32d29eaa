/*
 * Keeps one bot's radio traffic: an inbox for each message kind, and a queue of messages waiting
 * to go out. Received messages are filed by sender, and the bot's code looks them up or takes
 * them, which marks them handled so that a request is answered once. The regular update drops old
 * messages and, at intervals, checks the bot's health, releases the horn and transmits what is due
 * through the team radio handler. Lifetimes and cooldowns per kind are read once at construction,
 * and all times are game time, so a clock that jumps back has to be allowed for.
 */
#include "AI/Main/BotMessaging.h"

#include "AI/Main/Bot.h"
#include "AI/Main/RadioWorld.h"
#include "AI/Main/TeamRadioHandler.h"

#include <cmath>

namespace ai {

namespace {

bool isKind(int kind)
{
    return kind >= 0 && kind < BotMessaging::kKinds;
}

} // namespace

BotMessaging::BotMessaging(Bot& bot, RadioWorld& world) : m_bot(bot), m_world(world), m_inboxes(kKinds)
{
    for (int kind = 0; kind < kKinds; ++kind) {
        RadioKindData data;
        // A kind the world does not know keeps the initial lifetime and cooldown of the members.
        if (m_world.getKind(kind, data)) {
            m_lifetime[kind] = data.lifetime;
            m_cooldown[kind] = data.cooldown;
        }
    }
    reset();
}

// Empties the traffic but keeps the lifetimes and cooldowns. The constructor ends with it, so a
// new object and a reset one start with the same queues and send times.
void BotMessaging::reset()
{
    m_radio = TeamRadioHandler::getInstance();
    for (double& time : m_nextSendTime)
        time = 0.0;
    for (auto& box : m_inboxes)
        box.clear();
    // A priority queue has no clear, so an empty one is assigned.
    m_outgoing = decltype(m_outgoing)();
    m_lastUpdate = 0.0;
}

// Gives null for a kind out of range; the callers test that instead of checking the kind
// themselves.
std::list<BotMessage>* BotMessaging::inbox(int kind)
{
    return isKind(kind) ? &m_inboxes[kind] : nullptr;
}

const std::list<BotMessage>* BotMessaging::getInbox(int kind) const
{
    return isKind(kind) ? &m_inboxes[kind] : nullptr;
}

float BotMessaging::getLifetime(int kind) const
{
    return isKind(kind) ? m_lifetime[kind] : 0.0f;
}

float BotMessaging::getCooldown(int kind) const
{
    return isKind(kind) ? m_cooldown[kind] : 0.0f;
}

void BotMessaging::receive(int kind, std::int32_t value, int sender, bool muted)
{
    std::list<BotMessage>* box = inbox(kind);
    if (!box)
        return;
    const double now = m_world.getGameTime();
    // Kinds 0 and 1 cancel each other per sender: when sender 4 has a kind 0 message waiting and
    // sends kind 1, the kind 0 one is removed.
    if (kind == 0 || kind == 1)
        m_inboxes[kind == 0 ? 1 : 0].remove_if([sender](const BotMessage& m) { return m.sender == sender; });
    for (BotMessage& message : *box) {
        if (message.sender == sender) {
            message.value = value;
            message.time = now;
            // A repeated message renews the one already held, so a sender has at most one per
            // kind. Clearing the mark lets the bot take the request again.
            message.handled = false;
            return;
        }
    }
    BotMessage message;
    message.value = value;
    message.sender = sender;
    message.time = now;
    message.muted = muted;
    message.kind = kind;
    box->push_front(message);
}

void BotMessaging::send(int kind, int a, int b, double delay, int recipient)
{
    if (!isKind(kind))
        return;
    const double now = m_world.getGameTime();
    // Within the cooldown the message is dropped, not postponed.
    if (now < m_nextSendTime[kind])
        return;
    // A delay that is no number would break the queue's order: none.
    if (!std::isfinite(delay))
        delay = 0.0;
    OutgoingMessage message;
    message.kind = kind;
    message.a = a;
    message.b = b;
    message.recipient = recipient;
    message.dueTime = now + delay;
    message.sequence = m_sequence++;
    m_outgoing.push(message);
    // The cooldown runs from the call, not from the due time. With a cooldown of 5, a message
    // queued at 10 with a delay of 2 is due at 12, and the next is accepted at 15.
    m_nextSendTime[kind] = now + m_cooldown[kind];
}

// Goes past both queue and cooldown: it neither waits for the send time nor moves it.
void BotMessaging::sendNow(int kind, int a, int b, int recipient)
{
    if (!isKind(kind))
        return;
    OutgoingMessage message;
    message.kind = kind;
    message.a = a;
    message.b = b;
    message.recipient = recipient;
    message.dueTime = m_world.getGameTime();
    transmit(message);
}

void BotMessaging::transmit(const OutgoingMessage& message)
{
    if (!m_radio)
        return;
    RadioBroadcast broadcast;
    broadcast.kind = message.kind;
    broadcast.speaker = broadcast.subject = m_bot.getPlayerIndex();
    broadcast.messageInt = message.a;
    broadcast.side = m_bot.getTeam();
    // Only the low byte is kept, so a recipient of -1 goes out as 255.
    broadcast.flag = static_cast<std::uint8_t>(message.recipient & 0xff);
    // The handler drops a kind the game does not know.
    m_radio->broadcast(broadcast);
}

void BotMessaging::update()
{
    const double now = m_world.getGameTime();
    for (int kind = 0; kind < kKinds; ++kind) {
        // A send time that has passed is set to 0, so that it cannot block sending again if the
        // game clock later jumps back.
        if (now > m_nextSendTime[kind])
            m_nextSendTime[kind] = 0.0;
        std::list<BotMessage>& box = m_inboxes[kind];
        for (auto it = box.begin(); it != box.end(); ++it) {
            if (!(it->time + m_lifetime[kind] > now)) {
                box.erase(it, box.end());
                break;
            }
        }
    }
    // After the clock jumped back the difference would stay negative, and no outgoing pass would
    // run until the old time was reached again.
    if (now < m_lastUpdate)
        m_lastUpdate = now;
    if (now - m_lastUpdate > kOutgoingInterval) {
        m_lastUpdate = now;
        outgoingPass(now);
    }
}

void BotMessaging::outgoingPass(double now)
{
    healthCheck();
    RadioVehicleState vehicle;
    if (m_hornPressed && m_world.getVehicleState(m_bot, vehicle) && vehicle.hasHorn &&
        now - m_lastHornTime > kHornHold) {
        m_bot.setInput(BIFire, 0.0f);
        m_hornPressed = false;
    }
    while (!m_outgoing.empty()) {
        // Copied, because the pop below destroys the queue's top before it is transmitted.
        const OutgoingMessage message = m_outgoing.top();
        if (message.dueTime > now)
            break;
        const std::list<BotMessage>& box = m_inboxes[message.kind];
        // A recent message of the same kind in the inbox holds this one back. It stays on top, so
        // everything queued behind it waits as well.
        if (!box.empty() && now - box.front().time < m_cooldown[message.kind])
            break;
        m_outgoing.pop();
        transmit(message);
    }
}

// Runs with each outgoing pass and may ask again each time; the cooldown in send keeps the calls
// apart. Health of 0 or less makes no call.
void BotMessaging::healthCheck()
{
    RadioVehicleState vehicle;
    if (!m_world.getVehicleState(m_bot, vehicle) || !vehicle.exists)
        return;
    if (m_bot.isAirborne() || (vehicle.isStatic && vehicle.speed > kStaticMovingSpeed) || !vehicle.canBeDamaged)
        return;
    const float h = vehicle.health;
    const bool isVehicle = vehicle.armourType != 0;
    const float limit = isVehicle ? kVehicleCallBelow : kSoldierCallBelow;
    if (!(h > 0.0f && h < limit))
        return;
    if (m_bot.getInteractionFlagA() || vehicle.carriesAid)
        return;
    if (isVehicle)
        send(kKindRepair, 6, 5, 0.0, 0);
    else
        send(kKindMedic, 0, 5, 0.0, -1);
}

// Finds handled and muted messages too. The output is written only when the answer is true.
bool BotMessaging::findMessageFrom(BotMessage& out, int kind, int sender) const
{
    const std::list<BotMessage>* box = getInbox(kind);
    if (!box)
        return false;
    for (const BotMessage& message : *box) {
        if (message.sender == sender) {
            out = message;
            return true;
        }
    }
    return false;
}

// True if at least one message was newly taken. A second call answers false until a sender repeats
// its message or a new one arrives; muted messages do not count.
bool BotMessaging::takeAll(int kind)
{
    std::list<BotMessage>* box = inbox(kind);
    if (!box)
        return false;
    bool taken = false;
    for (BotMessage& message : *box) {
        if (!message.handled && !message.muted) {
            message.handled = true;
            taken = true;
        }
    }
    return taken;
}

bool BotMessaging::take(const BotMessage& message)
{
    std::list<BotMessage>* box = inbox(message.kind);
    if (!box)
        return false;
    for (BotMessage& held : *box) {
        // The time must match as well: if the sender repeated the message after the caller's copy
        // was made, the copy is outdated and the renewed message is left untaken.
        if (held.sender == message.sender && held.time == message.time) {
            if (held.handled || held.muted)
                return false;
            held.handled = true;
            return true;
        }
    }
    return false;
}

bool BotMessaging::takeFrom(int kind, int sender)
{
    std::list<BotMessage>* box = inbox(kind);
    if (!box)
        return false;
    bool taken = false;
    for (BotMessage& message : *box) {
        if (message.sender == sender && !message.handled && !message.muted) {
            message.handled = true;
            taken = true;
        }
    }
    return taken;
}

bool BotMessaging::hasMessage(int kind, int sender) const
{
    const std::list<BotMessage>* box = getInbox(kind);
    if (!box)
        return false;
    // A sender of -1 asks for a message from anyone.
    if (sender == -1)
        return !box->empty();
    for (const BotMessage& message : *box)
        if (message.sender == sender)
            return true;
    return false;
}

bool BotMessaging::isCoolingDown(int kind) const
{
    return isKind(kind) && m_world.getGameTime() < m_nextSendTime[kind];
}

void BotMessaging::reportEnemy(int targetHandle)
{
    if (m_radio)
        m_radio->reportSpotted(m_bot.getPlayerIndex(), targetHandle, m_bot.getTeam());
}

void BotMessaging::callOut(int targetPlayer)
{
    if (targetPlayer < 0 || !m_world.playerExists(targetPlayer))
        return;
    const double now = m_world.getGameTime();
    const double interval = m_world.isAIPlayer(targetPlayer) ? kCallOutAIInterval : kCallOutInterval;
    // Horn and radio call-outs share this one time, so using either delays the other.
    if (now - m_lastHornTime < interval)
        return;
    RadioVehicleState vehicle;
    if (m_world.getVehicleState(m_bot, vehicle) && vehicle.hasHorn) {
        if (vehicle.drivenByAI) {
            m_bot.setInput(BIFire, 1.0f);
            // Remembered so that the outgoing pass lets go of the button once the hold time is
            // over.
            m_hornPressed = true;
        }
    } else {
        sendNow(kKindCallOut, 6, 3, targetPlayer);
    }
    m_lastHornTime = now;
}

} // namespace ai
