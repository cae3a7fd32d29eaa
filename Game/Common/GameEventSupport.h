#pragma once
// What the game event classes share beside the event base: raw floats and
// plain unsigned fields on the bit stream, local notices, the players an
// event names, and the rule that an event a client sent acts for the
// sending connection's player, with one log line per connection for what a
// client sent that the server refuses.

#include <cstdint>

namespace net {
class BitStream;
}
namespace world {
class IPlayer;
}

namespace game {

class NetworkEvent;

// The player index that stands for the server itself (no sender).
constexpr int kServerSender = 255;

// n bits (1 to 32) of v.
bool writeEventBits(net::BitStream& stream, std::uint32_t v, std::uint32_t n);
// A float as its 32 raw bits.
bool writeRawFloat(net::BitStream& stream, float v);
float readRawFloat(net::BitStream& stream);

// An engine event posted at once on the local event manager; nothing
// without one.
void postLocalNotice(int category, int eventId, void* data);

// The player of that index, or null (also without a player manager).
world::IPlayer* findEventPlayer(int index);
// This machine's player; null on a dedicated server.
world::IPlayer* findLocalPlayer();
// True when the game logic is the server's and a local player exists (a
// server that is also a client).
bool isServerWithLocalPlayer();

// The sending connection's player for an event a client sent, or null when
// the event must be dropped (no such player); the drop is logged once per
// connection. Not for sender 255, which is the server itself.
world::IPlayer* findSenderPlayer(int playerId, NetworkEvent& event);
// Logs that an event from this connection was refused, the first time for
// that connection only.
void reportRefusedEvent(int connectionId, NetworkEvent& event, const char* reason);
// Forgets which connections were reported (a new game, the tests).
void clearRefusedEventReports();

} // namespace game
