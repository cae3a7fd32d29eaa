/*
 * Helpers through which events reach the engine's event manager, remote clients and the local
 * player. Local notices go straight to the event manager; remote ones are wrapped in a
 * PostRemoteEvent and handed to the server services. The sender lookup reports its own refusals,
 * so callers just return when it gives null.
 */
#include "Game/Common/RoundEventSupport.h"

#include "Core/EventManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <string>

namespace game {

void postLocalNotice(int category, int eventId, void* data)
{
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(category, eventId, data, 0.0f);
}

void sendRemoteNotice(IGameServerServices& services, int playerIndex, int channel, int eventId, const void* payload,
                      int length, bool executeNow)
{
    auto* event = new PostRemoteEvent(channel, eventId, executeNow, payload, length, 0.0f);
    services.sendEventToConnectedPlayer(event, playerIndex);
    // Gives up the reference held here; the event must not be touched afterwards.
    event->release();
}

void sendRemoteNoticeToReadyClients(IGameServerServices& services, int channel, int eventId, const void* payload,
                                    int length)
{
    auto* event = new PostRemoteEvent(channel, eventId, false, payload, length, 0.0f);
    services.sendEventToReadyClients(event);
    event->release();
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
    // The overload with one argument does the lookup; this one adds the report of the refusal.
    world::IPlayer* player = findSenderPlayer(playerId);
    if (!player)
        reportRefusedEvent(playerId, event, "the connection has no player");
    return player;
}

void reportRefusedEvent(int connectionId, NetworkEvent& event, const char* reason)
{
    // A refused request gives text such as "RequestEvent (a request kind above 4)".
    logRefusedEvent(connectionId, NetworkEventRegistry::instance().findName(event.getTypeId()) + " (" + reason + ")");
}

} // namespace game
