#pragma once
// What the rank, round, kill, commander, voice and request events share
// beside the common event helpers: plain unsigned fields, local notices,
// remote notices for one player or every ready client, the local player,
// and the sender rule with the refusal logged once per connection.

#include "Game/Common/GameEventSupport.h"

#include <cstdint>

namespace net {
class BitStream;
}
namespace world {
class IPlayer;
}

namespace game {

class IGameServerServices;
class NetworkEvent;

// An engine event posted at once on the local event manager; nothing
// without one.
void postLocalNotice(int category, int eventId, void* data);
// A remote engine event of that channel and id with a copy of the payload
// for one player's client (sendEventToConnectedPlayer); with executeNow the
// server posts it on its own event manager too.
void sendRemoteNotice(IGameServerServices& services, int playerIndex, int channel, int eventId, const void* payload,
                      int length, bool executeNow);
// The same for every ready client, not posted here.
void sendRemoteNoticeToReadyClients(IGameServerServices& services, int channel, int eventId, const void* payload,
                                    int length);

// This machine's player; null on a dedicated server.
world::IPlayer* findLocalPlayer();
// True when the game logic is the server's and a local player exists (a
// server that is also a client).
bool isServerWithLocalPlayer();

// The sending connection's player for an event a client sent, or null when
// the event must be dropped (no connection or no player); the drop is
// logged once per connection. Not for sender 255, the server itself.
world::IPlayer* findSenderPlayer(int playerId, NetworkEvent& event);
// Logs that an event from this connection was refused, the first refusal
// of the connection only.
void reportRefusedEvent(int connectionId, NetworkEvent& event, const char* reason);

} // namespace game
