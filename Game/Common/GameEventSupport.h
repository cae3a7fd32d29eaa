#pragma once
// What the game events share: the game server and players as an event's
// executor finds them, the sender rules of events that clients send (an
// event acts for the sending connection's player), the 32-byte name field
// and the checks on raw floats read from the wire.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace net {
class BitStream;
}
namespace world {
class IPlayer;
}

namespace game {

class IGameServerServices;
class ISquadManager;

// The player id the game server itself executes events with.
constexpr int kServerSender = 255;

// The running game server's services, or null.
IGameServerServices* findEventGameServer();
// The player of an index, or null (also without a player manager).
world::IPlayer* findEventPlayer(int index);
// The player a client's event acts for: the sender's player, null when the
// connection has none or the player does not exist. Sender 255 (the server
// itself) has no player.
world::IPlayer* findSenderPlayer(int sender);
// findSenderPlayer, logging the refused request ("<what> from a connection
// without a player") when there is none.
world::IPlayer* findSenderPlayerOrRefuse(int sender, const char* what);
// The squad manager of a running game server; null elsewhere.
ISquadManager* findEventSquadManager();
// The sender's connection has been admitted (it has a player, or its player
// record was accepted without one being made). The events that only
// move that connection through its join (load complete, ready, reset, the
// content answer) need no more than this.
bool isAdmittedSender(int sender);
// Logs a refused event from a sender: one line per connection, further
// refusals of that connection are counted silently.
void logRefusedEvent(int sender, const std::string& what);

// A name in 32 bytes: at most 31 characters, then zeros.
void writeNameField(net::BitStream& stream, const std::string& name);
// Reads 32 bytes; the name ends at the first zero byte or after 31
// characters, whatever the sender wrote.
std::string readNameField(net::BitStream& stream);

// A raw 32-bit float.
float readRawFloat(net::BitStream& stream);
void writeRawFloat(net::BitStream& stream, float value);
// Three raw floats; false when one is not finite.
bool readRawVector(net::BitStream& stream, math::Vec3& v);
void writeRawVector(net::BitStream& stream, const math::Vec3& v);
// The low bits of a value.
void writeField(net::BitStream& stream, std::uint32_t value, std::uint32_t bits);

} // namespace game
