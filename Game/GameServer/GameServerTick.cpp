// The game server's frame: receive from every client, run the simulation
// steps, hand the delivery reports to the connections, send to the clients,
// and the periodic chores (map list and server information broadcasts,
// input trimming). Also the network engine events the clients' packets
// raise.
#include "AI/Interface/IAI.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Platform/Clock.h"
#include "Game/Common/AISystem.h"
#include "Game/Common/AppliedInputSequence.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInfo.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/PlayerInputHistory.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/StringBlockStream.h"
#include "Game/Demo/Demo.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/GameLogic/VoteManager.h"
#include "Game/GameServer/AutoRecorder/AutoRecorder.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/ResponseManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "memcore/memcore.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/ServerNetStatistics.h"
#include "Game/Common/ServerInfo.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Frame times are measured on the real clock.
double gameServerTickClock()
{
    return static_cast<double>(platform::tickCounter()) / static_cast<double>(platform::ticksPerSecond());
}

// The sending player of a client's engine event: the remote record's
// sender, else a player index handed as the event's data.
int engineEventPlayer(core::Event* event, void* data)
{
    if (auto* remote = dynamic_cast<RemoteEngineEvent*>(event))
        return remote->sender;
    return data ? *static_cast<const int*>(data) : -1;
}

} // namespace

int GameServer::getGameStatus() const
{
    return g_gameLogic ? g_gameLogic->getGameStatus() : 0;
}

bool GameServer::update(int steps, float stepLength)
{
    if (stepLength < 0.0f) {
        // Pumping: the network only.
        receiveStep();
        serveConnections(false);
        return true;
    }
    // 1. A backlog of more than 10 steps is dropped.
    if (steps > kMaxStepsPerFrame) {
        steps = 1;
        ++m_overrunFrames;
    } else if (steps > 1) {
        m_extraSteps += steps - 1;
    }
    // 3.
    receiveStep();
    dropLateJoiners();
    // 4.
    if (steps > 0)
        postWaitingRadioMessages();
    // 5. While a demo is written every step reaches it.
    bool servedPerStep = false;
    for (int i = 0; i < steps; ++i) {
        simulationStep(stepLength);
        if (isRecordingDemo()) {
            serveConnections(true);
            servedPerStep = true;
        }
    }
    // 6.
    if (!servedPerStep)
        serveConnections(true);
    // 8.
    trimInputQueues();
    // 9. The online back ends' frame.
    if (m_onlineBackends)
        m_onlineBackends->update();
    if (m_statsManager && m_statsManager->isConnected())
        m_statsManager->think();
    // 11. The map list, when it changed.
    m_mapListCounter += steps;
    if (m_mapListCounter >= kMapListPeriod) {
        m_mapListCounter = 0;
        MapList* maps = MapList::getIfAvailable();
        if (maps && maps->hasChanged()) {
            for (auto& entry : m_connections)
                sendMapList(entry.second);
            maps->setChanged(false);
        }
    }
    // 12. The server information, when it changed.
    m_serverInfoCounter += steps;
    if (m_serverInfoCounter >= kServerInfoPeriod) {
        m_serverInfoCounter = 0;
        ServerInfo& info = ServerInfo::getInstance();
        if (info.isChanged()) {
            for (auto& entry : m_connections)
                sendServerInfo(entry.second);
            info.setChanged(false);
        }
    }
    // 13. The votes.
    if (VoteManager* votes = VoteManager::existingInstance())
        votes->update(stepLength);
    // 14. The ban list's expiry sweep.
    if (BanList* bans = BanList::getInstance())
        bans->sweep();
    // 15. The statistics requests.
    m_statsRequestCounter += steps;
    if (m_statsRequestCounter >= kStatsRequestPeriod) {
        m_statsRequestCounter = 0;
        m_statsRequests.advance([this](IStatsRequest* request) { completeStatsRequest(request); });
    }
    // The voice-server link: routing tables and challenges.
    if (VoipServerConnection* voip = VoipServerConnection::getIfExists())
        voip->update(static_cast<float>(steps) * stepLength);
    // 16. The runtime statistics' frame, while their log is written.
    m_netStatistics->logFrame();
    // 17. A finished or failed demo upload.
    if (m_autoRecorder)
        m_autoRecorder->pollUploadResult();
    return true;
}

void GameServer::serveConnections(bool refreshStates)
{
    if (refreshStates)
        refreshNetworkStates();
    const double now = gameServerTickClock();
    const float frameTime = static_cast<float>(now - m_lastFrameTime);
    m_lastFrameTime = now;
    deliveryStep(frameTime);
    sendStep(frameTime);
}

void GameServer::refreshNetworkStates()
{
    if (m_connections.empty() || !g_networkManager)
        return;
    g_networkManager->updateStates();
    // What changed is owed to every client that has a ghost of it.
    for (auto& item : m_connections)
        if (GhostManager* ghosts = item.second->getGhostStream())
            ghosts->mergeChangedStates(*g_networkManager);
}

void GameServer::simulationStep(float stepLength)
{
    if (m_simulationHook)
        m_simulationHook(stepLength);
    // 1.
    if (GameLogic* logic = getGameLogic())
        logic->update(stepLength);
    // 2. The AI while a round is played.
    if (getGameStatus() == 1)
        if (ai::IAI* aiObject = getAIObject(); aiObject && aiObject->isInitialized())
            aiObject->update(static_cast<double>(stepLength));
    // 3.
    if (core::g_eventManager)
        core::g_eventManager->update(stepLength);
    // 4.
    playerUpdates(stepLength);
    // 5. Objects and physics stand still while paused.
    if (getGameStatus() != 4) {
        if (TriggerManager* triggers = g_triggerManager)
            triggers->update();
        world::IObjectManager* objects = world::g_objectManager;
        physics::ResponsePhysicsManager* responses = physics::g_responsePhysicsManager;
        if (objects)
            objects->update(stepLength, 0, 3);
        TitanManager::getInstance().update(core::getTick());
        controlledObjectPhysicsPass(false, stepLength);
        physics::PhysicsNodeManager* nodes = physics::g_physicsNodeManager;
        if (nodes)
            nodes->update(stepLength, 0, nullptr);
        if (responses) {
            responses->resetStatistics();
            responses->requestCandidateSearch();
        }
        if (objects)
            objects->processCullerUpdates();
        if (responses) {
            responses->nextCollisionFrame();
            responses->collide(stepLength, nullptr);
        }
        controlledObjectPhysicsPass(true, stepLength);
        if (responses)
            responses->endStep();
        if (nodes)
            nodes->postUpdate();
    }
    // 6.
    ++m_stepCounter;
    vosk::zum::memory::nextPhysicFrame();
}

namespace {

// The player's controlled object sits on a parent object.
bool tickPlayerRidesOnParent(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* player = players ? players->getPlayer(playerIndex) : nullptr;
    world::IObject* controlled = player ? player->getVehicle() : nullptr;
    return controlled && controlled->getParent();
}

// The player behind a roster entry: one of the player list, or an auto
// controller (those live only in the manager's auto-controller list).
world::IPlayer* tickRulesPlayer(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (world::IPlayer* player = players ? players->getPlayer(playerIndex) : nullptr)
        return player;
    PlayerManager* manager = getPlayerManager();
    return manager ? manager->getAutoControllerPlayer(playerIndex) : nullptr;
}

} // namespace

void GameServer::playerUpdates(float stepLength)
{
    IPlayerRoster* roster = currentPlayerRoster();
    if (!roster)
        return;
    std::vector<IServerPlayer*> players;
    roster->getPlayers(players);
    // Four passes: the playing humans (and players without a connection),
    // then the AI players; each first those whose controlled object stands
    // on its own, then those whose object rides on a parent.
    m_physicsPassPlayers.clear();
    std::vector<IServerPlayer*> passes[6];
    for (IServerPlayer* player : players) {
        const bool ai = player->isAI();
        if (!ai) {
            ServerConnection* connection = getServerConnection(player->getIndex());
            if (connection && connection->state != 4)
                continue;
        }
        passes[(ai ? 2 : 0) + (tickPlayerRidesOnParent(player->getIndex()) ? 1 : 0)].push_back(player);
    }
    // Then the same two passes over the auto controllers that are active
    // (seated in their controller): their bots' input drives the object.
    if (PlayerManager* manager = getPlayerManager()) {
        for (world::IPlayer* controller : manager->getAutoControllerPlayers()) {
            auto* player = dynamic_cast<Player*>(controller);
            IServerPlayer* face = player && player->isAutoControllerActive() ? serverFaceOf(player) : nullptr;
            if (!face)
                continue;
            const world::IObject* controlled = player->getVehicle();
            passes[controlled && controlled->getParent() ? 5 : 4].push_back(face);
        }
    }
    for (auto& pass : passes) {
        for (IServerPlayer* player : pass) {
            updatePlayerInput(player, stepLength);
            if (m_netServer)
                m_netTime = m_netServer->getTime();
        }
    }
}

void GameServer::updatePlayerInput(IServerPlayer* player, float stepLength)
{
    PlayerInputHistory* history = player->getInputHistory();
    if (!history)
        return;
    const int status = getGameStatus();
    PlayerInput input;
    if (player->isAI()) {
        // An AI player uses the input its controller left in the player's AI
        // input record (the input history holds none for it).
        if (const PlayerInput* left = player->getAIInput())
            input = *left;
        else
            history->getCurrentInput().unpack(input);
        sanitizePlayerInput(input);
        if (status == 1 || status == 3) {
            GameLogic* logic = getGameLogic();
            world::IPlayer* rulesPlayer = tickRulesPlayer(player->getIndex());
            if (logic && rulesPlayer)
                logic->handlePlayerInput(rulesPlayer, rulesPlayer->getVehicle(), input);
            player->applyInput(input, stepLength);
            stepControlledObject(player->getIndex(), stepLength);
        }
        return;
    }
    int& idle = m_stepsWithoutInput[player->getIndex()];
    if (history->takeOldest()) {
        m_lastInputSequence = history->getCurrentSequence();
        setAppliedInputSequence(m_lastInputSequence);
        idle = 0;
    } else {
        ++idle;
    }
    if (idle <= kInputIdleSteps)
        history->getCurrentInput().unpack(input);
    sanitizePlayerInput(input);
    // The game rules of the step's input first (using, leaving, firing,
    // kits, seats), then the player's own handling of it.
    if (status == 1) {
        GameLogic* logic = getGameLogic();
        world::IPlayer* rulesPlayer = world::g_playerManager ? world::g_playerManager->getPlayer(player->getIndex())
                                                             : nullptr;
        if (logic && rulesPlayer)
            logic->handlePlayerInput(rulesPlayer, rulesPlayer->getVehicle(), input);
    }
    if (status == 1 || status == 0) {
        player->applyInput(input, stepLength);
        stepControlledObject(player->getIndex(), stepLength);
    }
}

namespace {

// The object the player controls when the world's step leaves it out: an
// object whose updates were switched off when he took it. A seat riding on a
// vehicle counts only with withParent (its physics is the vehicle's). An
// auto controller's object (a mounted gun its bot operates) is held out the
// same way, so its player is looked up in the auto controllers too.
world::IObject* tickHeldOutControlledObject(int playerIndex, bool withParent = false)
{
    world::IPlayer* player = tickRulesPlayer(playerIndex);
    world::IObject* controlled = player ? player->getVehicle() : nullptr;
    if (!controlled || (controlled->getParent() && !withParent) || !isObjectPhysicsDisabled(controlled) ||
        (controlled->getFlags() & world::OFIsDisabled))
        return nullptr;
    return controlled;
}

} // namespace

void GameServer::stepControlledObject(int playerIndex, float stepLength)
{
    // A seat on a vehicle (a gunner's, with its gun) is stepped here too:
    // the world's step leaves it out as well.
    world::IObject* controlled = tickHeldOutControlledObject(playerIndex, true);
    if (!controlled)
        return;
    updateObjectTree(controlled, stepLength, 0, false);
    if (controlled->getParent())
        return;
    if (std::find(m_physicsPassPlayers.begin(), m_physicsPassPlayers.end(), playerIndex) == m_physicsPassPlayers.end())
        m_physicsPassPlayers.push_back(playerIndex);
}

void GameServer::controlledObjectPhysicsPass(bool responses, float stepLength)
{
    for (int index : m_physicsPassPlayers) {
        world::IObject* controlled = tickHeldOutControlledObject(index);
        if (!controlled)
            continue;
        if (responses)
            updateObjectTreeResponses(controlled, false, stepLength);
        else
            updateObjectTreePhysicsNodes(controlled, false, stepLength);
    }
    if (responses)
        m_physicsPassPlayers.clear();
}

void sanitizePlayerInput(PlayerInput& input)
{
    for (float& value : input.values) {
        if (!std::isfinite(value))
            value = 0.0f;
    }
}

void GameServer::trimInputQueues()
{
    for (auto& entry : m_connections) {
        IServerPlayer* player = playerAt(entry.first);
        if (!player)
            continue;
        if (PlayerInputHistory* history = player->getInputHistory()) {
            while (history->size() > kInputQueueKeep)
                history->takeOldest();
        }
        player->resetFrameCounter();
    }
}

void GameServer::receiveStep()
{
    if (!m_netServer)
        return;
    for (;;) {
        int id = -1;
        std::uint32_t length = 0;
        const net::PRResult result = m_netServer->receive(id, m_receiveBuffer.data(),
                                                          static_cast<std::uint32_t>(m_receiveBuffer.size()), length);
        switch (result) {
        case net::PROk: {
            ServerConnection* connection = getServerConnection(id);
            if (!connection)
                break;
            net::BitStream stream(m_receiveBuffer.data(), length);
            stream.setReadBuffer(m_receiveBuffer.data(), length);
            stream.setMode(net::BitStream::kModeRead);
            if (!connection->readPacket(&stream))
                kickPlayer(id, KRReceiveFailed, "");
            break;
        }
        case net::PRNewConnection:
            if (!createConnection(id))
                kickPlayer(id, KRDisconnect, "");
            break;
        case net::PRTimeOut:
            kickPlayer(id, KRTimeOut, "");
            break;
        case net::PRDisconnect:
            kickPlayer(id, KRDisconnect, "");
            break;
        case net::PRNoPacket:
            handOutOfBandDatagrams();
            carryOutKicks();
            return;
        default:
            break;
        }
    }
}

void GameServer::handOutOfBandDatagrams()
{
    // Taken every time, so none waits for an anti-cheat that is off.
    std::vector<net::OutOfBandDatagram> datagrams;
    m_netServer->getFilters().takeOutOfBand(0, datagrams);
    if (!m_antiCheat || !m_hooks.antiCheatPacket)
        return;
    for (const net::OutOfBandDatagram& datagram : datagrams)
        m_hooks.antiCheatPacket(datagram.bytes.data(), static_cast<std::uint32_t>(datagram.bytes.size()),
                                datagram.sender);
}

void GameServer::deliveryStep(float frameTime)
{
    if (!m_netServer)
        return;
    // 1. The bandwidth is shared again every 10 seconds.
    m_chokeTimer -= frameTime;
    if (m_chokeTimer <= 0.0f) {
        m_chokeTimer = kChokeInterval;
        applyBandwidthChoke();
    }
    // 2.
    for (auto& entry : m_connections) {
        const int index = entry.first;
        ServerConnection* connection = entry.second;
        if (m_levelState == 2 && connection->state == 2)
            makeReady(index);
        connection->sendTimer -= frameTime;
        connection->scopingTimer -= frameTime;
        std::uint32_t ping = 0;
        if (m_netServer->getLastRoundTrip(index, ping))
            connection->setLastRoundTrip(static_cast<int>(ping));
        bool delivered = false;
        while (m_netServer->popDelivery(index, delivered)) {
            if (!connection->packetNotify(delivered)) {
                kickPlayer(index, KRSendFailed, "");
                break;
            }
        }
    }
}

void GameServer::sendStep(float)
{
    if (!m_netServer)
        return;
    // 1.
    int viewDistance =
        core::g_settingsRepository ? core::g_settingsRepository->getInt("GSViewDistance", 850) : 850;
    const float radius = ServerConnection::scopingRadius(viewDistance);
    // 2. The most overdue scoping first.
    std::vector<ServerConnection*> order;
    for (auto& entry : m_connections)
        order.push_back(entry.second);
    std::stable_sort(order.begin(), order.end(),
                     [](ServerConnection* a, ServerConnection* b) { return a->scopingTimer < b->scopingTimer; });
    int passes = 0;
    for (ServerConnection* connection : order) {
        const bool demo = connection->isDemoConnection();
        if (!demo && connection->sendTimer > 0.0f)
            continue;
        // a.
        const int rate = connection->getPacketsPerSecond();
        connection->sendTimer += rate > 0 ? 1.0f / static_cast<float>(rate) : 1.0f;
        if (connection->state == 4 && !connection->dirty)
            connection->scopingEnabled = false;
        else
            connection->scopingEnabled = true;
        // b, c.
        const int index = connection->getConnectionId();
        if (!connection->buildPacket(static_cast<int>(m_stepCounter), radius, passes)) {
            kickPlayer(index, KRSendFailed, "");
            continue;
        }
        // d, e.
        net::BitStream& packet = connection->getPacketStream();
        if (packet.getLength() == 0)
            continue;
        if (demo) {
            // The demo gets the packet, stamped with the tick once the
            // connection plays, and it counts as delivered at once.
            if (m_demo)
                m_demo->writePacket(connection->state == 4 ? static_cast<int>(core::getTick()) : -1, packet);
            connection->packetNotify(true);
            continue;
        }
        const net::PRResult sent = m_netServer->sendStream(index, packet, false);
        if (sent == net::PROk)
            connection->setSendBlocked(false);
        else if (sent == net::PRSendBufferOverflow)
            connection->setSendBlocked(true);
        else
            kickPlayer(index, KRSendFailed, "");
        m_netServer->flushConnection(index);
    }
}

void GameServer::handleNetworkEvent(int eventId, core::Event* event, void* data)
{
    (void)data;
    switch (eventId) {
    case 1: {
        auto* block = dynamic_cast<DataBlockReadyEvent*>(event);
        if (!block)
            return;
        if (block->blockId == 1) {
            PlayerInfo info;
            if (block->length < 0 || !info.read(block->bytes.get(), static_cast<std::uint32_t>(block->length))) {
                // A record that does not read (too long, cut) drops the client.
                kickPlayer(block->connectionId, KRReceiveFailed, "");
                return;
            }
            admitPlayer(block->connectionId, info);
        } else if (block->blockId == kDataBlockRemoteCommand && block->length >= 0) {
            // A remote administrator's line for the administration script
            // (a text; a closing NUL is not part of it). It comes from a
            // player, whom the script knows by his index until his
            // PlayerDisconnect: a connection without a player has no index
            // to give, and a login it made would outlive it under the id
            // that the next connection gets.
            if (!playerAt(block->connectionId))
                return;
            std::string text(reinterpret_cast<const char*>(block->bytes.get()), static_cast<std::size_t>(block->length));
            if (!text.empty() && text.back() == '\0')
                text.pop_back();
            if (g_pythonHost)
                g_pythonHost->dispatchEvent(kScriptEventRemoteCommand,
                                            {block->connectionId, ScriptValue::text(std::move(text))});
        }
        return;
    }
    case kNetworkEventRemoteConsoleCommand:
        // A "rcon" line of the server's own console (a plain event with the
        // text).
        if (data && data != event && g_pythonHost)
            g_pythonHost->dispatchEvent(kScriptEventRemoteCommand,
                                        {-1, ScriptValue::text(static_cast<const char*>(data))});
        return;
    case 2:
        onLoadComplete(engineEventPlayer(event, data));
        return;
    case 4:
        onDatabaseComplete(engineEventPlayer(event, data));
        return;
    case 5:
        markConnectionDirty(engineEventPlayer(event, data));
        return;
    case 6:
    case 7:
    case 12:
        if (auto* remote = dynamic_cast<RemoteEngineEvent*>(event))
            onPlayerChoice(eventId, remote->sender, remote->payload, remote->length);
        return;
    case 11: {
        auto* text = dynamic_cast<StringReceivedEvent*>(event);
        if (text)
            onClientText(text->sender, text->firstValue, text->secondValue, text->fourthValue, text->thirdValue,
                         text->text);
        return;
    }
    case 17:
        onNetworkableDestroyed(static_cast<world::IObject*>(data));
        return;
    case kNetworkEventRemoteConsoleFeedback:
        // Only the plain event carries the record (a posted event of this id
        // carries itself).
        if (data && data != event)
            deliverConsoleFeedback(*static_cast<const RemoteConsoleFeedback*>(data));
        acknowledgeEndOfRoundGuard();
        return;
    case 20:
        acknowledgeEndOfRoundGuard();
        return;
    default:
        return;
    }
}

void GameServer::onSuicide(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* player = players && playerIndex >= 0 ? players->getPlayer(playerIndex) : nullptr;
    if (!player || !player->isAlive())
        return;
    // The scripts learn of the death first: the player killed himself (no
    // weapon, no assists, no object).
    if (g_pythonHost)
        g_pythonHost->dispatchEvent(GEPlayerKilled, {ScriptValue::player(playerIndex), ScriptValue::player(playerIndex),
                                                      ScriptValue::none(), ScriptValue::none(), ScriptValue::none()});
    if (g_gameLogic)
        g_gameLogic->killPlayer(player, true, true);
}

} // namespace game
