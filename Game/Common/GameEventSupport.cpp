/*
 * Gives game events a common way to reach the server, players and squad manager, to tie a request
 * to the player of the connection it came from, and to read and write raw fields. The look-ups
 * return null when a link in the chain is absent, so callers test one result. Refusals share a
 * single logging path that speaks once per sender.
 */
#include "Game/Common/GameEventSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Game/Common/Connection.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace game {

IGameServerServices* findEventGameServer()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<IGameServerServices*>(classes->getSingletonInterface("Game", kIdGameServerServices))
                   : nullptr;
}

world::IPlayer* findEventPlayer(int index)
{
    world::IPlayerManager* players = world::g_playerManager;
    // A negative index is turned away before it reaches the player manager.
    return players && index >= 0 ? players->getPlayer(index) : nullptr;
}

world::IPlayer* findSenderPlayer(int sender)
{
    // The server's own id, 255, is never looked up as a connection.
    if (sender < 0 || sender == kServerSender)
        return nullptr;
    INetworkGameServer* server = getNetworkGameServer();
    Connection* connection = server ? server->getConnection(sender) : nullptr;
    if (!connection || !connection->getPlayer())
        return nullptr;
    // The connection number doubles as the player index, so an event can act only for its own
    // sender's player.
    return findEventPlayer(sender);
}

world::IPlayer* findSenderPlayerOrRefuse(int sender, const char* what)
{
    world::IPlayer* p = findSenderPlayer(sender);
    if (!p)
        logRefusedEvent(sender, std::string(what) + " from a connection without a player");
    return p;
}

ISquadManager* findEventSquadManager()
{
    // The global pointer is handed out only while a game server is registered.
    return findEventGameServer() ? g_squadManager : nullptr;
}

bool isAdmittedSender(int sender)
{
    if (sender < 0 || sender == kServerSender)
        return false;
    INetworkGameServer* server = getNetworkGameServer();
    Connection* connection = server ? server->getConnection(sender) : nullptr;
    // Weaker than findSenderPlayer: a state of 1 or more is enough, even with no player yet.
    return connection && (connection->getPlayer() || connection->state >= 1);
}

namespace {

// Senders without a connection whose refusals were logged.
std::set<int>& gameEventRefusalsLogged()
{
    static std::set<int> logged;
    return logged;
}

} // namespace

void logRefusedEvent(int sender, const std::string& what)
{
    INetworkGameServer* server = getNetworkGameServer();
    Connection* connection = server ? server->getConnection(sender) : nullptr;
    // With a connection, the connection remembers that it was logged; otherwise the set does,
    // where insert reports true only the first time a sender is added.
    const bool first = connection ? connection->markRefusalLogged() : gameEventRefusalsLogged().insert(sender).second;
    if (!first)
        return;
    QV_LOG << "Refused " << what << " from connection " << sender
           << " (further refusals of this connection are not logged)";
}

void writeNameField(net::BitStream& stream, const std::string& name)
{
    // Zeroed first, so the bytes after a short name go out as zeros and not as leftover stack
    // contents.
    char field[32] = {};
    // Stopping at 31 keeps the last byte zero: a 40-character name loses its last 9 characters.
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 31));
    stream.writeBits(field, 256);
}

std::string readNameField(net::BitStream& stream)
{
    char field[32] = {};
    stream.readBits(field, 256);
    // The bound of 31 means a field without any zero byte still ends inside the buffer.
    return std::string(field, strnlen(field, 31));
}

float readRawFloat(net::BitStream& stream)
{
    return std::bit_cast<float>(stream.readUInt(32));
}

void writeRawFloat(net::BitStream& stream, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    stream.writeBits(&bits, 32);
}

bool readRawVector(net::BitStream& stream, math::Vec3& v)
{
    // All three are read before any check, so the stream moves 96 bits either way. On false, v
    // already holds the bad values and must not be used.
    v.x = readRawFloat(stream);
    v.y = readRawFloat(stream);
    v.z = readRawFloat(stream);
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void writeRawVector(net::BitStream& stream, const math::Vec3& v)
{
    writeRawFloat(stream, v.x);
    writeRawFloat(stream, v.y);
    writeRawFloat(stream, v.z);
}

void writeField(net::BitStream& stream, std::uint32_t value, std::uint32_t bits)
{
    // At most 32 bits may be asked for, as the source is a single 32-bit value.
    stream.writeBits(&value, bits);
}

} // namespace game
