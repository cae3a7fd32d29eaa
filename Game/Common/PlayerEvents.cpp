/*
 * Carries the creation, removal and renaming of players over the network and applies them on
 * arrival. An event built from a player copies what it needs at once; write and read then move
 * those fields in the same order and widths, and execute hands them to the game client. Without a
 * game client execute answers false. A rename can also go the other way, through executeFrom,
 * where the sender's connection decides whose name changes.
 */
#include "Game/Common/PlayerEvents.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"

namespace game {

namespace {

// A 40-character name keeps its first 31; one of exactly 31 is unchanged.
std::string playerEventCutName(const std::string& name)
{
    return name.size() > 31 ? name.substr(0, 31) : name;
}

} // namespace

CreatePlayerEvent::CreatePlayerEvent(world::IPlayer& player, bool remoteFlag)
    : team(player.getTeam()), spawnGroup(player.getSpawnGroup()), remote(remoteFlag), index(player.getIndex()),
      networkId(player.getNetworkId()), ai(player.hasFlags({world::PFIsAi, 0})),
      name(playerEventCutName(player.getName())), profileId(player.getProfileId()),
      spectator(player.getIsSpectator())
{
}

bool CreatePlayerEvent::write(net::BitStream& stream)
{
    // The type id goes out first but read does not take it in again, so it must already have been
    // consumed when read runs.
    writeTypeId(stream);
    // Three bits hold teams 0 to 7; the next field holds spawn groups 0 to 15.
    writeField(stream, static_cast<std::uint32_t>(team), 3);
    writeField(stream, static_cast<std::uint32_t>(spawnGroup), 4);
    stream.writeBool(remote);
    writeField(stream, static_cast<std::uint32_t>(index), 8);
    writeField(stream, static_cast<std::uint32_t>(networkId), 16);
    // Sixteen zero bits that read skips; dropping them on one side only would shift every later
    // field.
    writeField(stream, 0, 16);
    stream.writeBool(ai);
    writeNameField(stream, name);
    stream.writeSignedInt(profileId, 32);
    stream.writeBool(spectator);
    return finish(stream);
}

bool CreatePlayerEvent::read(net::BitStream& stream)
{
    team = static_cast<int>(stream.readUInt(3));
    spawnGroup = static_cast<int>(stream.readUInt(4));
    remote = stream.readBool();
    index = static_cast<int>(stream.readUInt(8));
    networkId = static_cast<int>(stream.readUInt(16));
    stream.readUInt(16);
    ai = stream.readBool();
    name = readNameField(stream);
    profileId = stream.readSignedInt(32);
    spectator = stream.readBool();
    return finish(stream);
}

void CreatePlayerEvent::onDelivered(int& connectionId)
{
    if (IGameServerServices* server = findEventGameServer())
        server->forceObjectUpdate(connectionId, networkId);
}

bool CreatePlayerEvent::execute()
{
    IGameClient* client = g_gameClient;
    if (!client)
        return false;
    PlayerCreation creation;
    creation.name = name;
    creation.index = index;
    creation.team = team;
    creation.remote = remote;
    // The receiver's own player, with remote false, is never created as ai, whatever the event
    // says.
    creation.ai = remote && ai;
    creation.networkId = networkId;
    creation.profileId = profileId;
    creation.spectator = spectator;
    return client->createPlayer(creation);
}

bool DestroyPlayerEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(index), 8);
    return finish(stream);
}

bool DestroyPlayerEvent::read(net::BitStream& stream)
{
    index = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

bool DestroyPlayerEvent::execute()
{
    IGameClient* client = g_gameClient;
    return client && client->removePlayer(index);
}

ChangePlayerNameEvent::ChangePlayerNameEvent(world::IPlayer& player)
    : index(player.getIndex()), name(playerEventCutName(player.getName()))
{
}

ChangePlayerNameEvent::ChangePlayerNameEvent(int playerIndex, const std::string& newName)
    : index(playerIndex), name(playerEventCutName(newName))
{
}

bool ChangePlayerNameEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(index), 8);
    writeNameField(stream, name);
    return finish(stream);
}

bool ChangePlayerNameEvent::read(net::BitStream& stream)
{
    index = static_cast<int>(stream.readUInt(8));
    name = readNameField(stream);
    return finish(stream);
}

bool ChangePlayerNameEvent::execute()
{
    IGameClient* client = g_gameClient;
    return client && client->renamePlayer(index, name);
}

bool ChangePlayerNameEvent::executeFrom(int playerId)
{
    IGameServerServices* server = findEventGameServer();
    if (!server)
        return false;
    // The server may rename any player, so here the index in the event counts.
    if (playerId == kServerSender)
        return server->changePlayerName(index, name);
    // A client renames its own player only, whatever index it names.
    if (!findSenderPlayer(playerId)) {
        logRefusedEvent(playerId, "a name change from a connection without a player");
        return false;
    }
    // The sender's id replaces the index, so a client that names player 7 but is player 3 renames
    // player 3.
    return server->changePlayerName(playerId, name);
}

} // namespace game
