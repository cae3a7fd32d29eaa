// The game server's side of every client: connections and their states,
// admission and refusals, kicks, connection types and the bandwidth choke,
// and the players it creates and destroys.
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/JoinState.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/PlayerInfo.h"
#include "Game/Common/PlayerEvents.h"
#include "Core/EventManager.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/IOnlineServices.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/GameServer/PlayerNameText.h"
#include "Game/GameServer/PlayerAdmission.h"
#include "Game/GameServer/PlayerLookup.h"
#include "Game/Common/ServerInfo.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "Core/SettingsRepository.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "IO/Network/NetServer.h"
#include "Platform/Clock.h"

#include <cstdio>
#include <cstdlib>

namespace game {

// Looks the index up with find rather than operator[], so asking about an unknown player never
// adds an empty entry to m_connections. Callers get nullptr for an index without a connection and
// have to test for it.
ServerConnection* GameServer::getServerConnection(int playerIndex)
{
    auto it = m_connections.find(playerIndex);
    return it == m_connections.end() ? nullptr : it->second;
}

// Returns 0 both for a connection still in state 0 and for an index with no connection at all. A
// caller that must tell the two apart has to ask getServerConnection.
int GameServer::getConnectionState(int playerIndex)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    return connection ? connection->state : 0;
}

// The states climb from 0 through 1 (admitPlayer), 2 (onLoadComplete) and 3 (makeReady) to 4
// (onDatabaseComplete), so a missing connection, which reads as 0, is not ready either.
bool GameServer::isConnectionReady(int playerIndex)
{
    return getConnectionState(playerIndex) > 3;
}

int GameServer::countConnections()
{
    int count = 0;
    // The condition is a bool added as 0 or 1. The demo connection is left out because it has no
    // client behind it. Together with countConnectionsNotPlaying this covers each non-demo
    // connection exactly once.
    for (auto& entry : m_connections)
        count += entry.second->state == 4 && !entry.second->isDemoConnection();
    return count;
}

int GameServer::countConnectionsNotPlaying()
{
    int count = 0;
    for (auto& entry : m_connections)
        count += entry.second->state != 4 && !entry.second->isDemoConnection();
    return count;
}

// Accepts a null connection, and one without a block stream, by dropping the block silently.
// Callers get no sign that nothing was queued.
void GameServer::sendBlock(ServerConnection* connection, int kind, const std::uint8_t* bytes, std::uint32_t length)
{
    if (DataBlockStream* blocks = connection ? connection->getDataBlockStream() : nullptr)
        blocks->queueBlock(kind, bytes, static_cast<int>(length));
}

// Unlike sendBlock, this reads the connection's state before anything else, so the pointer must
// not be null. The flag given to getBlock tells whether the connection is still in state 0, and
// getBlock fills in length, so it has to run before sendBlock.
void GameServer::sendServerInfo(ServerConnection* connection)
{
    std::uint32_t length = 0;
    const std::uint8_t* block = ServerInfo::getInstance().getBlock(connection->state == 0, length);
    sendBlock(connection, 0, block, length);
}

// Without a map list no block of kind 5 is queued at all, not even an empty one.
void GameServer::sendMapList(ServerConnection* connection)
{
    if (MapList* maps = MapList::getIfAvailable()) {
        const std::uint32_t length = maps->getBlockSize();
        sendBlock(connection, 5, maps->getBlock(), length);
    }
}

// Returns true when a connection exists for the index afterwards, even if admitUnjoined has just
// queued its kick. Such a refused newcomer still gets its first blocks and stays in m_connections
// until carryOutKicks runs.
bool GameServer::createConnection(int playerIndex)
{
    // A second announcement of a connection that exists keeps it.
    if (m_connections.count(playerIndex))
        return true;
    // Indices are limited to 0 to 255; anything else is refused before any memory is allocated.
    if (playerIndex < 0 || playerIndex > 255)
        return false;
    const bool demo = playerIndex == Connection::kDemoConnectionId;
    ServerSettings* settings = g_serverSettings;
    auto* connection = new ServerConnection(demo, demo && settings ? settings->demoQuality : 1);
    connection->setConnectionId(playerIndex);
    connection->setExecuteFromConnection(true);
    if (GhostManager* ghosts = connection->getGhostStream())
        ghosts->setAcceptsGhosts(false);
    // The entry must be in the map before the calls below, because setConnectionType and
    // kickPlayer both find the connection by its index and would do nothing without it. From here
    // on the map owns the object, and carryOutKicks deletes it.
    m_connections[playerIndex] = connection;
    if (!demo) {
        setConnectionType(playerIndex, CTConnecting);
        applyBandwidthChoke();
        admitUnjoined(playerIndex);
    }
    // Admission: the server information and the map list.
    ++connection->admissionBlocks;
    sendServerInfo(connection);
    sendMapList(connection);
    return true;
}

// Limits how many connections may exist without having joined. The newcomer is entered last, so
// the count covers the others alone. Kicks are merely queued here, so the connection that makes
// room and the new one exist side by side until carryOutKicks.
void GameServer::admitUnjoined(int playerIndex)
{
    const std::uint32_t now = platform::milliseconds32();
    // Those on their way out (a kick queued) no longer count.
    int waiting = 0;
    auto oldest = m_unjoinedSince.end();
    for (auto it = m_unjoinedSince.begin(); it != m_unjoinedSince.end(); ++it) {
        if (m_pendingKicks.count(it->first))
            continue;
        ++waiting;
        // Ages are compared, not start times, because the 32-bit millisecond clock wraps. Unsigned
        // subtraction stays right across the wrap: since 0xFFFFFF00 and now 0x00000100 give an age
        // of 0x200, or 512 ms. The end iterator stands for no candidate yet.
        if (oldest == m_unjoinedSince.end() || now - it->second > now - oldest->second)
            oldest = it;
    }
    if (waiting >= kMaxUnjoinedConnections) {
        // Peers that connect and never join must not hold the server: the
        // oldest of them makes room, unless even it is too young to have
        // answered, and then the newcomer is refused.
        if (now - oldest->second >= kUnjoinedGraceMs) {
            kickPlayer(oldest->first, KRTimeOut, "");
        } else {
            // A refused newcomer is not entered in m_unjoinedSince, so it takes no waiting place
            // and dropLateJoiners never looks at it.
            kickPlayer(playerIndex, KRServerFull, "");
            return;
        }
    }
    m_unjoinedSince[playerIndex] = now;
}

// Queues a timeout for connections that have not got through admitPlayer in time. The loop may
// call kickPlayer while walking m_unjoinedSince because the entry is erased later, in
// carryOutKicks.
void GameServer::dropLateJoiners()
{
    const ServerSettings* settings = g_serverSettings;
    // The setting is in seconds and the clock in milliseconds, so 30 becomes 30000. Without
    // settings the default of a fresh ServerSettings applies.
    const std::uint32_t deadline =
        static_cast<std::uint32_t>(settings ? settings->joinDeadline : ServerSettings().joinDeadline) * 1000u;
    const std::uint32_t now = platform::milliseconds32();
    for (const auto& [index, since] : m_unjoinedSince)
        if (now - since > deadline && !m_pendingKicks.count(index))
            kickPlayer(index, KRTimeOut, "");
}

// Takes a connection from state 0 to state 1 and gives it a player. Each refusal queues a kick and
// returns with the state unchanged, so the client stays unjoined until carryOutKicks removes it.
// The demo connection skips the checks and the player and goes straight to the last step.
void GameServer::admitPlayer(int playerIndex, const PlayerInfo& given)
{
    // 1.
    ServerConnection* connection = getServerConnection(playerIndex);
    if (!connection)
        return;
    // The name is text from here on: the reserved list, the player and
    // everything that shows him see it without control characters.
    PlayerInfo info = given;
    info.name = playerNameText(given.name);
    if (!connection->isDemoConnection()) {
        ServerSettings* settings = g_serverSettings;
        // 2.
        if (settings && settings->getRanked() && info.profileId == 0) {
            kickPlayer(playerIndex, KRDisconnect, "");
            return;
        }
        // 3. The scripts hear of the attempt before the player exists; one
        // of them may abort it.
        if (g_pythonHost)
            g_pythonHost->dispatchEvent(kScriptEventPrePlayerConnect,
                                        {playerIndex, ScriptValue::text(info.name)});
        // 4. A script aborted this attempt.
        if (m_abortedConnection == playerIndex) {
            // The mark is cleared as it is used, so that it refuses this one attempt and not the
            // next client to get the same index.
            m_abortedConnection = -1;
            kickPlayer(playerIndex, KRReservedSlot, "");
            return;
        }
        // 5 to 7: a full server (with reserved slots), a profile id in play,
        // a player already at the index.
        IPlayerRoster* roster = currentPlayerRoster();
        // Everything the decision needs is gathered here first, so decideAdmission works from
        // plain facts. Without a roster the player count and the player list keep their defaults.
        AdmissionFacts facts;
        facts.internet = m_internet;
        facts.maxPlayers =
            core::g_settingsRepository ? core::g_settingsRepository->getInt("GSMaxNrOfPlayers", 64) : 64;
        facts.numReservedSlots = settings ? settings->getNumReservedSlots() : 0;
        facts.isReserved = [this](const std::string& name) { return isReservedName(name); };
        if (roster) {
            std::vector<IServerPlayer*> players;
            roster->getPlayers(players);
            facts.playerCount = static_cast<int>(players.size());
            for (IServerPlayer* player : players) {
                AdmissionPlayer known;
                known.index = player->getIndex();
                known.name = player->getName();
                known.profileId = player->getProfileId();
                // A player may have no connection, as with AI players, so this is looked up for
                // each one and not assumed.
                known.connected = getServerConnection(known.index) != nullptr;
                facts.reservedSlotsInUse += isReservedName(known.name);
                facts.players.push_back(known);
            }
        }
        const AdmissionDecision decision = decideAdmission(playerIndex, info, facts);
        // The kicks are queued whether or not the newcomer is admitted: the decision may remove
        // someone else to let this one in, or remove the newcomer itself.
        for (const AdmissionKick& kick : decision.kicks)
            kickPlayer(kick.index, kick.reason, "");
        if (!decision.admit)
            return;
        // 8. Without a player object the client is still admitted.
        if (IServerPlayer* player = createPlayerObject(info.name, playerIndex)) {
            // These values are set before the player is announced, because the creation events are
            // built from the player object.
            player->setRemote(true);
            player->setProfileId(info.profileId);
            player->setAuthText(info.authentication);
            player->setVoiceOn(info.voiceOn);
            connection->setPlayer(player->getNetworkPlayer());
            if (m_hooks.playerCreated)
                m_hooks.playerCreated(player, playerIndex);
            else
                announcePlayerCreated(player, playerIndex);
            if (g_pythonHost)
                g_pythonHost->dispatchEvent(kScriptEventPlayerConnect, {ScriptValue::player(playerIndex)});
        }
    }
    // 9. The joiner hears of the players already here and of its own
    // unlocks.
    connection->sendPlayers();
    // The state may change only after the announcement above, which relies on the joiner still
    // being in state 0 to give it its own copy. Leaving m_unjoinedSince then ends the join
    // deadline for this client.
    connection->state = 1;
    m_unjoinedSince.erase(playerIndex);
    if (m_levelState != 0)
        sendLevelInfo(connection);
}

// Called once for each finished level block. With two pending, the first call leaves one and the
// state stays as it was; the second reaches zero and sets state 2. A call with none pending also
// sets state 2, and the count never drops below zero.
void GameServer::onLoadComplete(int playerIndex)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    if (!connection)
        return;
    if (connection->pendingLevelBlocks > 0)
        --connection->pendingLevelBlocks;
    if (connection->pendingLevelBlocks == 0)
        connection->state = 2;
}

// Moves the client to state 3. The initial state and the squad state are sent first, and the
// level's objects are released afterwards, so nothing is released before the client has been sent
// what it builds on.
void GameServer::makeReady(int playerIndex)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    if (!connection)
        return;
    if (m_hooks.sendInitialState)
        m_hooks.sendInitialState(connection);
    else
        connection->sendInitialState();
    // The squads' names and privacy that differ from the start.
    if (ISquadManager* squads = g_squadManager)
        squads->sendSquadState(playerIndex);
    // The client has the level's objects now.
    releaseLevelObjects(connection, true);
    connection->state = 3;
    connection->dirty = true;
    // The demo connection gets no player in admitPlayer, so a missing player is normal here.
    if (IServerPlayer* player = playerAt(playerIndex))
        player->setConnected(true);
}

// Last step of joining: state 4 is what isConnectionReady and countConnections look for. With the
// content check on, an unverified client is kicked instead and keeps its earlier state. A
// startSimulation hook replaces both events below.
void GameServer::onDatabaseComplete(int playerIndex)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    if (!connection)
        return;
    if (!connection->isDemoConnection() && m_contentCheck.isEnabled() &&
        !connection->contentVerified) {
        kickPlayer(playerIndex, KRContentCheck, "");
        return;
    }
    connection->state = 4;
    if (m_hooks.startSimulation) {
        m_hooks.startSimulation(playerIndex);
        return;
    }
    // The client starts its simulation and learns the game status.
    auto* start = new PostRemoteEvent(core::kEventCategoryNetwork, 3, false, nullptr, 0, 0.0f);
    sendEventToPlayerAnyState(start, playerIndex);
    start->release();
    const std::int32_t status = getGameStatus();
    std::uint8_t payload[4];
    // The status goes out as four bytes, lowest first, whatever the byte order of the host: 0x0102
    // becomes 02 01 00 00. The cast to unsigned keeps the shift well defined for negative values,
    // so -1 becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i)
        payload[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(status) >> (8 * i));
    auto* gameStatus = new PostRemoteEvent(core::kEventCategoryGameLogic, 1, false, payload, 4, 0.0f);
    sendEventToPlayerAnyState(gameStatus, playerIndex);
    gameStatus->release();
}

// Creates the player in the roster and ties it to voice and network. Returns nullptr without a
// roster or when every name was refused. Announcing the player is left to the caller, which first
// sets its remote, AI and profile values.
IServerPlayer* GameServer::createPlayerObject(const std::string& name, int index)
{
    IPlayerRoster* roster = currentPlayerRoster();
    if (!roster)
        return nullptr;
    // Drawn before the player exists, so only the others' numbers count.
    const std::uint16_t voiceNumber = pickUniquePlayerNumber();
    // The name is cut before a suffix is added, so a suffixed name can be longer than
    // kMaxNameLength. For Bob at index 5 the order of tries is Bob, Bob_5, then Bob_0, Bob_1 and
    // so on up to Bob_256.
    const std::string cut = name.substr(0, kMaxNameLength);
    IServerPlayer* player = roster->createPlayer(cut, index);
    if (!player)
        player = roster->createPlayer(cut + "_" + std::to_string(index), index);
    // The roster refuses a taken index too: the suffixes stop once every
    // player could have been tried, so a taken index cannot loop forever.
    for (int suffix = 0; !player && suffix <= 256; ++suffix)
        player = roster->createPlayer(cut + "_" + std::to_string(suffix), index);
    // Its voice number, unique among the players.
    if (player)
        if (world::IPlayer* worldPlayer = world::g_playerManager ? world::g_playerManager->getPlayer(index) : nullptr)
            worldPlayer->setVoipSession(voiceNumber);
    // 3. Its network state goes out under index + 1.
    if (player && g_networkManager && index >= 0 && index < 0xffff)
        g_networkManager->registerNetworkable(player->getStateNetworkable(), static_cast<std::uint16_t>(index + 1));
    return player;
}

// Creates a player that has no joining client: an AI player, or the local player at 255. Returns
// its index, or -1 when AI is not enabled, no index is free or the roster refuses.
int GameServer::createPlayer(const std::string& name, bool isAI)
{
    IPlayerRoster* roster = currentPlayerRoster();
    if (!roster)
        return -1;
    int index = 255;
    if (isAI) {
        // AI players count down from 254; 255 stays the local player and
        // "no sender".
        if (!m_aiAvailable) {
            std::fprintf(stderr, "Failed to create ai player, AI not enabled.\n");
            return -1;
        }
        index = 254;
        // Any player at an index blocks it, human or AI. With 254 and 253 taken the new AI player
        // gets 252; when even 0 is taken the index falls to -1 and creation fails.
        while (index >= 0 && roster->getPlayer(index))
            --index;
        if (index < 0)
            return -1;
    } else if (roster->getPlayer(index)) {
        return -1;
    }
    IServerPlayer* player = createPlayerObject(name, index);
    if (!player)
        return -1;
    player->setAI(isAI);
    // An AI player counts as remote, while the local player is marked connected at once because it
    // never passes through makeReady.
    player->setRemote(isAI);
    if (!isAI)
        player->setConnected(true);
    if (m_hooks.playerCreated)
        m_hooks.playerCreated(player, -1);
    else
        announcePlayerCreated(player, -1);
    // 5.
    if (g_pythonHost)
        g_pythonHost->dispatchEvent(kScriptEventPlayerConnect, {ScriptValue::player(index)});
    return index;
}

// Takes the player out of everything that refers to it and removes it from the roster last, since
// each earlier step still uses the object. The scripts and the announcement therefore see a player
// that can still be looked up. The connection itself is not closed here; carryOutKicks does that.
void GameServer::destroyPlayer(IServerPlayer* player)
{
    if (!player)
        return;
    const int index = player->getIndex();
    // 1.-3. It dies and leaves what it sits in.
    unseatLeavingPlayer(player);
    // 4. The player's squad and command are given up.
    if (ISquadManager* squads = g_squadManager) {
        if (player->getSquadId() > 0)
            squads->leaveSquad(player->getTeam(), player->getSquadId(), index, false);
        if (player->isCommander())
            squads->resignCommander(player->getTeam());
    }
    // 5.
    if (g_pythonHost)
        g_pythonHost->dispatchEvent(kScriptEventPlayerDisconnect, {ScriptValue::player(index)});
    // 6.
    destroyLeavingPlayersCamera(player);
    if (m_hooks.playerDestroyed)
        m_hooks.playerDestroyed(player);
    else
        announcePlayerDestroyed(player);
    // The connection's pointer is cleared before the roster lets go of the player, so it is not
    // left pointing at a removed one.
    if (ServerConnection* connection = getServerConnection(index))
        connection->setPlayer(nullptr);
    if (IPlayerRoster* roster = currentPlayerRoster())
        roster->removePlayer(player);
}

// A world player without a server side comes through as null, which the other overload ignores.
void GameServer::destroyPlayer(world::IPlayer* player)
{
    destroyPlayer(serverFaceOf(player));
}

// Announces a new player locally and then to the clients. A joiner of 0 or more also gets a copy
// of its own. If the player manager has no player under the index, nobody is told.
void GameServer::announcePlayerCreated(IServerPlayer* player, int joiner)
{
    // The events carry the world's view of the player, which the player
    // manager holds under the same index.
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* created = players ? players->getPlayer(player->getIndex()) : nullptr;
    if (!created)
        return;
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryGame, 4, created);
    // The joiner's own connection is not connected yet (state 0): the
    // others get the remote copy, the joiner its own.
    auto* toOthers = new CreatePlayerEvent(*created, true);
    // The remote copy must go out while the joiner is in state 0; once it had state 1, it could
    // receive this copy as well as its own.
    sendEventToAll(toOthers);
    toOthers->release();
    if (joiner >= 0) {
        auto* own = new CreatePlayerEvent(*created, false);
        sendEventToPlayerAnyState(own, joiner);
        own->release();
    }
}

// The network event needs just the index, so the clients are told even when the world player is
// already missing; only the local event depends on it. destroyPlayer calls this before the roster
// removal for that reason.
void GameServer::announcePlayerDestroyed(IServerPlayer* player)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* leaving = players ? players->getPlayer(player->getIndex()) : nullptr;
    if (core::g_eventManager && leaving)
        core::g_eventManager->sendEvent(core::kEventCategoryGame, 2, leaving);
    auto* destroyed = new DestroyPlayerEvent(player->getIndex());
    sendEventToAll(destroyed);
    destroyed->release();
}

// Only queues the kick: the player and connection live on until carryOutKicks, so this may be
// called while walking the connections or players. The ban list is told even for an index without
// a connection, but nothing is queued for one.
void GameServer::kickPlayer(int playerIndex, int reason, const std::string& text)
{
    // The ban list announces the kick first.
    if (BanList* bans = BanList::getInstance())
        bans->notifyKick(playerIndex);
    if (!getServerConnection(playerIndex))
        return;
    // A later kick of the same player replaces the earlier one.
    m_pendingKicks[playerIndex] = PendingKick{playerIndex, reason, text};
}

// Answers from the player's own flag and not from the connection states, so it also works for a
// player without a connection.
bool GameServer::isPlayerConnected(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* player = players ? players->getPlayer(playerIndex) : nullptr;
    return player && player->isConnected();
}

bool GameServer::getPlayerAddress(int playerIndex, std::string& out)
{
    std::string text;
    if (!m_netServer || !m_netServer->getConnectionAddressText(playerIndex, text))
        return false;
    // Drops the port: host:4711 becomes host. Without a colon, find returns npos and the whole
    // text is kept. When the lookup above fails, out is left as it was.
    out = text.substr(0, text.find(':'));
    return !out.empty();
}

// Returns -1 when no kick is queued. The answer lasts only until carryOutKicks empties the queue.
int GameServer::getPendingKickReason(int playerIndex) const
{
    auto it = m_pendingKicks.find(playerIndex);
    return it == m_pendingKicks.end() ? -1 : it->second.reason;
}

// The result is a message for the administrator, and an empty text means that a player was found
// and passed to kickPlayer.
std::string GameServer::kickPlayerByNameOrIndex(const std::string& text)
{
    IPlayerRoster* roster = currentPlayerRoster();
    // An administrator's index here is at most three digits.
    IServerPlayer* player = !roster ? nullptr
                                    : lookUpPlayerByNameOrIndex<IServerPlayer>(
                                          text, [roster](const std::string& name) { return roster->findPlayer(name); },
                                          [roster](int index) { return roster->getPlayer(index); }, 3);
    if (!player)
        return "Player not found.";
    kickPlayer(player->getIndex(), KRAdminKick, "");
    return "";
}

void GameServer::carryOutKicks()
{
    std::map<int, PendingKick> kicks;
    // The queue is emptied into a local map first. Destroying a player runs script handlers and
    // hooks, and a kick they queue then goes into the fresh map for the next call instead of
    // changing the one being walked.
    kicks.swap(m_pendingKicks);
    for (auto& entry : kicks) {
        const PendingKick& kick = entry.second;
        // The player goes first, while its connection still exists, because destroyPlayer clears
        // the connection's pointer to it.
        if (IServerPlayer* player = playerAt(kick.playerIndex))
            destroyPlayer(player);
        auto it = m_connections.find(kick.playerIndex);
        if (it != m_connections.end()) {
            // The demo connection has no peer to tell.
            const bool demo = it->second->isDemoConnection();
            // The demo flag was read above because the object is gone from here on. The network
            // layer is told last, with the reason and text that were queued.
            delete it->second;
            m_connections.erase(it);
            m_unjoinedSince.erase(kick.playerIndex);
            if (m_netServer && !demo)
                m_netServer->disconnect(kick.playerIndex, kick.reason, kick.text);
        }
    }
}

// Sets the type, capped at m_highestConnectionType, and takes the packet size and rate from it.
// Returns false for an unknown type or a missing connection, but a capped type still returns true.
bool GameServer::setConnectionType(int playerIndex, int type)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    if (type < CTConnecting || type >= CTNumTypes || !connection)
        return false;
    if (type > m_highestConnectionType)
        type = m_highestConnectionType;
    connection->setConnectionType(type);
    if (!connection->isDemoConnection()) {
        // Starting again from the type's full rate undoes an earlier choke on this connection, so
        // the choke has to be applied again afterwards. The demo connection keeps its own size and
        // rate.
        connection->setPacketSize(connection->getRatePacketSize());
        connection->setPacketsPerSecond(connection->getRatePacketsPerSecond());
    }
    applyBandwidthChoke();
    return true;
}

// Shrinks packets when the connections together could send more than the limit; packet rates stay
// as they are. Returns the limit, or 0 when none is set or there are no connections. The empty
// test also guards the division below.
int GameServer::applyBandwidthChoke()
{
    const int choke = g_serverSettings ? g_serverSettings->bandwidthChoke : 0;
    m_lastChoke = choke;
    if (choke <= 0 || m_connections.empty())
        return 0;
    long long sum = 0;
    // The sum is rate times packet size over all connections, the demo included, in 64 bits so
    // that large products cannot overflow.
    for (auto& entry : m_connections)
        sum += static_cast<long long>(entry.second->getPacketsPerSecond()) * entry.second->getPacketSize();
    if (choke >= sum)
        return choke;
    // Equal shares: with a limit of 24000 and connections of 20 x 600, 20 x 600 and 20 x 300, the
    // sum is 30000 and each share 8000. The first two drop to 8000 / 20 = 400 bytes; the third
    // needs 6000 and is left alone. What it does not use is not passed on.
    const int budget = choke / static_cast<int>(m_connections.size());
    for (auto& entry : m_connections) {
        ServerConnection* connection = entry.second;
        const int rate = connection->getPacketsPerSecond();
        if (rate <= 0 || static_cast<long long>(rate) * connection->getPacketSize() <= budget)
            continue;
        const int size = budget / rate;
        // The lower bound wins over the share, so with many connections the total can stay above
        // the limit.
        connection->setPacketSize(size < kMinChokedPacketSize ? kMinChokedPacketSize : size);
    }
    return choke;
}

bool GameServer::changePlayerName(int playerIndex, const std::string& name)
{
    IServerPlayer* player = playerAt(playerIndex);
    // A new name passes the same door as the first one.
    const std::string cut = playerNameText(name).substr(0, kMaxNameLength);
    // The comparison uses the cleaned and cut name, so a request that differs only in what is
    // removed counts as no change.
    if (!player || player->getName() == cut)
        return false;
    if (!player->setName(cut)) {
        // A refused name is tried again with suffixes from _0 upwards, stopping at the first one
        // accepted.
        for (int suffix = 0; suffix <= 256; ++suffix) {
            if (player->setName(cut + "_" + std::to_string(suffix)))
                break;
        }
    }
    return true;
}

// The player manager chooses the index and creates the player, so this does not go through
// createPlayerObject. It is then marked as AI and remote, just as createPlayer does. Returns -1 on
// failure.
int GameServer::createAutoControllerPlayer()
{
    PlayerManager* manager = getPlayerManager();
    world::IPlayer* player =
        manager ? manager->createAutoControllerPlayer(manager->nextAutoControllerIndex()) : nullptr;
    if (!player)
        return -1;
    if (IServerPlayer* face = serverFaceOf(player)) {
        face->setAI(true);
        face->setRemote(true);
    }
    return player->getIndex();
}

std::string GameServer::listPlayers()
{
    std::string text;
    IPlayerRoster* roster = currentPlayerRoster();
    if (!roster)
        return text;
    std::vector<IServerPlayer*> players;
    roster->getPlayers(players);
    for (IServerPlayer* player : players) {
        char head[32];
        // The index is padded to three places so that the names line up: player 7 gives "Id:  7 -
        // ".
        std::snprintf(head, sizeof head, "Id:%3d - ", player->getIndex());
        text += head + player->getName();
        if (player->isRemote()) {
            text += " is remote ";
            std::string address;
            // A remote player may have no address, as AI players are remote too; the ip part is
            // then left out.
            if (m_netServer && m_netServer->getConnectionAddressText(player->getIndex(), address))
                text += "ip: " + address;
        } else {
            text += " is local.";
        }
        if (player->isAI())
            text += " is an AI bot.";
        text += "\n";
    }
    return text;
}

// Stores the voice setting on the server's player, then tells the clients. Without a join state to
// make the event, the setting still changes but nobody is told.
void GameServer::setPlayerValue(int playerIndex, bool voiceOn)
{
    IServerPlayer* player = playerAt(playerIndex);
    if (!player)
        return;
    player->setVoiceOn(voiceOn);
    IJoinState* events = getJoinState();
    if (NetworkEvent* event = events ? events->makeVoipOnOffEvent(playerIndex, voiceOn) : nullptr) {
        sendEventToAll(event);
        event->release();
    }
}

void GameServer::forceObjectUpdate(int playerIndex, int networkId)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    GhostManager* ghosts = connection ? connection->getGhostStream() : nullptr;
    // The range is checked before the id is narrowed to 16 bits; otherwise 65537 would turn into 1
    // and update another object.
    if (!ghosts || !g_networkManager || networkId <= 0 || networkId > 0xffff)
        return;
    const auto id = static_cast<std::uint16_t>(networkId);
    // The client knows the object now: its tree may be sent to it, in full.
    if (world::IObject* object = g_networkManager->findObject(id))
        connection->setReleasedForTree(object, true);
    if (RegistrationEntry* entry = g_networkManager->lookupIdEntry(id))
        ghosts->markForFullUpdate(entry);
}

void GameServer::queueUnlockQuery(int, std::uint32_t profileId)
{
    // Without the online services (or while the profile's last refresh is
    // under way) the player keeps the unlocks it has.
    IOnlineServices* online = getOnlineServices();
    IScriptRequest* request = online ? online->createUnlocksRequest(profileId, true) : nullptr;
    if (!request)
        return;
    // A queued request belongs to the queue; one that is refused is still owned here and must be
    // deleted. It is sent only once queued, so no request is under way without an owner.
    if (!queueStatsRequest(request)) {
        delete request;
        return;
    }
    request->send();
}

// Sets the same flag that makeReady sets; an index without a connection is ignored.
void GameServer::markConnectionDirty(int playerIndex)
{
    if (ServerConnection* connection = getServerConnection(playerIndex))
        connection->dirty = true;
}

} // namespace game
