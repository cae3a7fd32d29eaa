/*
 * Filters radio traffic in both directions between the game, reached through RadioWorld, and the
 * bots. Incoming messages pass deliver(), which drops those the bot should not hear and gives the
 * rest to its BotMessaging. Outgoing ones pass broadcast() and reportSpotted(), which compare the
 * game time with stored times before calling the world. reset() puts those times back to "never"
 * and sizes the spot tables to the current strategic objects.
 */
#include "AI/Main/TeamRadioHandler.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"

#include <cmath>

namespace ai {

namespace {

TeamRadioHandler* g_radio = nullptr;
// Player indexes the game hands out.
constexpr int kMaxPlayers = 512;

bool isKind(int kind)
{
    return kind >= 0 && kind < BotMessaging::kKinds;
}

// Sides 1 and 2 become array indexes 0 and 1; another side gives -1, which callers must test
// before indexing.
int sideSlot(int side)
{
    return side == 1 || side == 2 ? side - 1 : -1;
}

} // namespace

TeamRadioHandler::TeamRadioHandler(RadioWorld& world) : m_world(world)
{
    if (!g_radio)
        g_radio = this;
}

TeamRadioHandler::~TeamRadioHandler()
{
    // Another living handler does not take over: getInstance() returns null until a new one is
    // constructed.
    if (g_radio == this)
        g_radio = nullptr;
}

TeamRadioHandler* TeamRadioHandler::getInstance()
{
    return g_radio;
}

void TeamRadioHandler::reset()
{
    m_kind2Time[0] = m_kind2Time[1] = kNever;
    m_vehicleSpotTime = kNever;
    std::vector<math::Vec3> objects;
    m_world.getStrategicObjectPositions(objects);
    for (auto& table : m_spotTables)
        table.assign(objects.size(), SpotEntry());
}

double TeamRadioHandler::getKind2Time(int side) const
{
    const int slot = sideSlot(side);
    return slot < 0 ? kNever : m_kind2Time[slot];
}

void TeamRadioHandler::deliver(int kind, std::int32_t value, int senderPlayer, Bot& bot, bool muted)
{
    RadioKindData data;
    if (!isKind(kind) || !m_world.getKind(kind, data))
        return;
    if (senderPlayer < 0 || senderPlayer >= kMaxPlayers || senderPlayer == bot.getPlayerIndex())
        return;
    BotMessaging* messaging = bot.getMessaging();
    if (!messaging)
        return;
    const bool human = !m_world.isAIPlayer(senderPlayer);
    // Only a human sender's view is tested; when the world cannot supply the view, the message
    // still goes through.
    if (kind == 2 && human) {
        math::Vec3 position;
        math::Vec3 direction;
        if (m_world.getPlayerView(senderPlayer, position, direction)) {
            const math::Vec3 toBot = bot.getPlayerVehiclePosition() - position;
            const float lengths = std::sqrt((toBot.x * toBot.x + toBot.y * toBot.y + toBot.z * toBot.z) *
                                            (direction.x * direction.x + direction.y * direction.y +
                                             direction.z * direction.z));
            // The sign of the dot product is enough: looking along (0, 0, 1), a bot at offset (3,
            // 0, -4) gives -4 and is dropped, while one exactly to the side gives 0 and hears it.
            const float along = toBot.x * direction.x + toBot.y * direction.y + toBot.z * direction.z;
            // More than 90 degrees away from where the sender looks.
            if (lengths > 0.0f && along < 0.0f)
                return;
        }
    }
    if ((kind == 0 || kind == 1) && human)
        m_world.tellSeats(senderPlayer, kind);
    messaging->receive(kind, value, senderPlayer, muted);
}

void TeamRadioHandler::broadcast(const RadioBroadcast& message)
{
    RadioKindData data;
    if (!isKind(message.kind) || !m_world.getKind(message.kind, data))
        return;
    if (message.kind == 2) {
        const int slot = sideSlot(message.side);
        const double now = m_world.getGameTime();
        // After a broadcast at 100 s, one at 115 s is held back and one at 120 s goes out. A side
        // other than 1 or 2 has no slot and so no limit.
        if (slot >= 0 && now - m_kind2Time[slot] < kKind2Interval) {
            // A held-back message still reaches the subject's own bot, muted, if the speaker index
            // is valid. The stored time stays as it was, so held-back messages do not lengthen the
            // wait.
            const bool validSpeaker = message.speaker >= 0 && message.speaker < kMaxPlayers;
            if (validSpeaker && m_world.isAIPlayer(message.subject))
                if (Bot* bot = m_world.getBotOfPlayer(message.subject))
                    if (BotMessaging* messaging = bot->getMessaging())
                        messaging->receive(message.kind, message.messageInt, message.speaker, true);
            return;
        }
        if (slot >= 0)
            m_kind2Time[slot] = now;
    }
    m_world.broadcast(message.speaker, kBroadcastConstant, message.messageInt, data, message.subject, message.side,
                      message.flag);
}

void TeamRadioHandler::reportSpotted(int reporterPlayer, int targetHandle, int side)
{
    const int slot = sideSlot(side);
    RadioSpottedTarget target;
    if (slot < 0 || !m_world.getSpottedTarget(targetHandle, side, target) || !target.attackable ||
        !target.hasPhysical || m_world.suppressesReports(reporterPlayer))
        return;
    const int type = target.armourType;
    const bool wide = type == 4 || type == 5;
    // Compared with squared distances, so the ranges are 100 for types 4 and 5 and 30 for the
    // others.
    const float rangeSquared = wide ? kVehicleSpotRangeSquared : kSpotRangeSquared;
    std::vector<math::Vec3> objects;
    m_world.getStrategicObjectPositions(objects);
    std::size_t found = objects.size();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const float dx = objects[i].x - target.position.x;
        const float dz = objects[i].z - target.position.z;
        // Height is ignored, and the first object in list order within range wins, not the
        // nearest. Offsets of 60 and 80 give exactly 10000, which still counts for the wide range.
        if (dx * dx + dz * dz <= rangeSquared) {
            found = i;
            break;
        }
    }
    if (found == objects.size())
        return;
    const double now = m_world.getGameTime();
    if (wide) {
        // One time serves both sides and all objects here, unlike the per-side, per-object entries
        // below.
        if (now - m_vehicleSpotTime <= kSpotInterval)
            return;
        m_vehicleSpotTime = now;
    } else {
        std::vector<SpotEntry>& table = m_spotTables[slot];
        // The object list may have grown since reset(); new entries start at "never" and so count
        // as stale.
        if (found >= table.size())
            table.resize(objects.size());
        SpotEntry& entry = table[found];
        const bool stale = now - entry.reportTime > kSpotInterval;
        // Within the 60 s, a type 2 target may still follow a report of type 0 or 1. The entry
        // then holds type 2, so the next report for this object waits until it is stale.
        if (!stale && !((entry.reportKind == 0 || entry.reportKind == 1) && type == 2))
            return;
        entry.reportKind = type;
        entry.reportTime = now;
    }
    m_world.reportSpotted(reporterPlayer, targetHandle, side);
}

float TeamRadioHandler::lastSeenAt(IAIObject* object, int side)
{
    float certainty = 0.0f;
    // A certainty that is NaN or infinite is turned into 0, so callers get a finite number.
    if (!m_world.getCertaintyAt(object, side, m_world.getGameTime(), certainty) || !std::isfinite(certainty))
        return 0.0f;
    return certainty;
}

} // namespace ai
