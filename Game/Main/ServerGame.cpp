/*
 * Adapts the game server and the global game objects to two interfaces: the main loop's per-frame
 * calls and the status screen's report. Ticks go to the GameServer held by reference, which must
 * outlive this object, while object work goes to the object manager when there is one. The globals
 * are tested at each use, so the calls also work before a game logic or object manager exists and
 * after it is gone.
 */
#include "Game/Main/ServerGame.h"

#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Common/ServerInfo.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/Network/NetServer.h"
#include "Scene/Object/IObjectManager.h"

namespace game {

namespace {

// The round phase of a round being played (after the start countdown).
constexpr int kRoundPhasePlaying = 3;

} // namespace

bool ServerGame::hasGameLogic()
{
    return g_gameLogic != nullptr;
}

bool ServerGame::update(int steps, float stepLength)
{
    return m_server.update(steps, stepLength);
}

void ServerGame::preUpdateObjects()
{
    if (world::g_objectManager)
        world::g_objectManager->processDestroyedObjects();
}

void ServerGame::updateRagdolls(float)
{
    // No ragdoll runs on this server's objects yet.
}

void ServerGame::updateObjects(float seconds)
{
    if (world::g_objectManager)
        world::g_objectManager->handleFrameUpdate(seconds);
}

void ServerGame::updatePlayers(float)
{
    // The players' per-frame work runs in the game server's steps.
}

bool ServerGame::runsAntiCheat()
{
    return m_server.runsAntiCheat();
}

int ServerGame::getTimeScaleValue()
{
    return core::g_system ? core::g_system->getTimeScale() : 100;
}

// Returns 0 without a game logic, a value that StatusMonitor::statusText shows as "[unknown]".
int ServerGame::getGameStatus()
{
    return g_gameLogic ? g_gameLogic->getGameStatus() : 0;
}

// Writes only the fields whose source exists and resets none, so the caller must pass a fresh
// view, as StatusMonitor::update does. With no settings, network or map entry, the view's defaults
// remain.
void ServerGame::getStatus(ServerStatusView& view)
{
    ServerSettings* settings = g_serverSettings;
    // Depends on the game logic alone; the screen shows "[no game]" while this is false, even if
    // the network is already up.
    view.server = g_gameLogic != nullptr;
    if (settings) {
        view.ranked = settings->getRanked();
        view.serverName = settings->serverName;
        view.internet = settings->internet;
        view.maxPlayers = settings->getMaxPlayers();
        view.reservedSlots = settings->getNumReservedSlots();
        view.roundsPerMap = settings->roundsPerMap;
    }
    if (net::NetServer* network = m_server.getNetServer()) {
        view.hasNetwork = true;
        view.address = network->getAddressText();
        view.port = network->getPort();
    }
    if (MapList* maps = MapList::getIfAvailable()) {
        // The current index may have no entry; hasEntry then stays false and the screen leaves map
        // and mode blank.
        if (const MapListEntry* entry = maps->getMap(maps->getCurrentIndex())) {
            view.hasEntry = true;
            view.mapName = entry->mapName;
            view.gameMode = entry->gameMode;
            view.entrySize = entry->size;
        }
    }
    // Makes the screen show gameMapSize after the game mode instead of the map list's entrySize.
    view.hasGame = true;
    view.punkBusterRunning = m_server.runsAntiCheat();
    view.gameMapSize = m_server.getMapSize();
    view.currentTick = core::getTick();
    view.connectedPlayers = m_server.countConnections();
    view.connectingPlayers = m_server.countConnectionsNotPlaying();
    view.gameStatus = getGameStatus();
    // While a round is played under a time limit, the tick it ends at.
    if (g_gameLogic && g_gameLogic->getRoundPhase() == kRoundPhasePlaying)
        view.timeLimitEndTick = g_gameLogic->getPhaseEndTick();
}

} // namespace game
