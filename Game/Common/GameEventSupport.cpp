#include "Game/Common/GameEventSupport.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/GameLogic/IGameLogic.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <bit>
#include <bitset>

namespace game {

namespace {

// Connection ids run 0 to 255 (the demo connection is 129).
std::bitset<256> g_refusalReported;

} // namespace

bool writeEventBits(net::BitStream& stream, std::uint32_t v, std::uint32_t n)
{
    return stream.writeBits(&v, n);
}

bool writeRawFloat(net::BitStream& stream, float v)
{
    return writeEventBits(stream, std::bit_cast<std::uint32_t>(v), 32);
}

float readRawFloat(net::BitStream& stream)
{
    return std::bit_cast<float>(stream.readUInt(32));
}

void postLocalNotice(int category, int eventId, void* data)
{
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(category, eventId, data, 0.0f);
}

world::IPlayer* findEventPlayer(int index)
{
    return world::g_playerManager ? world::g_playerManager->getPlayer(index) : nullptr;
}

world::IPlayer* findLocalPlayer()
{
    return world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
}

bool isServerWithLocalPlayer()
{
    return g_gameLogic && g_gameLogic->isServer() && findLocalPlayer();
}

world::IPlayer* findSenderPlayer(int playerId, NetworkEvent& event)
{
    world::IPlayer* player = findEventPlayer(playerId);
    if (!player)
        reportRefusedEvent(playerId, event, "the connection has no player");
    return player;
}

void reportRefusedEvent(int connectionId, NetworkEvent& event, const char* reason)
{
    const auto slot = static_cast<std::size_t>(connectionId) & 0xFF;
    if (g_refusalReported.test(slot))
        return;
    g_refusalReported.set(slot);
    QV_LOG << "Network event " << event.getTypeId() << " ("
           << NetworkEventRegistry::instance().findName(event.getTypeId()) << ") from connection " << connectionId
           << " refused: " << reason;
}

void clearRefusedEventReports()
{
    g_refusalReported.reset();
}

} // namespace game
