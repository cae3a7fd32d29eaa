// The game server's levels: the level information record every client gets
// (data block 2), loading the current map-list entry through the game logic
// with the end-of-round guard, unloading, and the client content check.
#include "AI/Interface/IAI.h"
#include "Game/Common/AISystem.h"
#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/LevelObjectRegistration.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Objects/Game/AutoControllerLink.h"
#include "Game/GameServer/ServerNetStatistics.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/Common/ServerInfo.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/Console/IConsole.h"
#include "Platform/Clock.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"

namespace game {

namespace {

std::string levelSetting(const char* name, const char* fallback)
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    return settings ? settings->getString(name, fallback) : std::string(fallback);
}

// Real time in seconds (the guard waits on it whatever the game clock does).
double levelClock()
{
    return static_cast<double>(platform::tickCounter()) / static_cast<double>(platform::ticksPerSecond());
}

// The network ids held by the objects of a tree.
void levelCollectNetworkIds(world::IObject* object, std::vector<std::uint16_t>& ids)
{
    if (const NetworkableBase* networkable = networkableOf(object))
        if (networkable->id != 0)
            ids.push_back(networkable->id);
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        levelCollectNetworkIds(child, ids);
}

} // namespace

void GameServer::releaseLevelObjects(ServerConnection* connection, bool add)
{
    if (!connection || !g_networkManager)
        return;
    for (std::uint16_t id : m_levelObjectIds)
        if (world::IObject* object = g_networkManager->findObject(id))
            connection->setReleasedForTree(object, add);
}

void GameServer::sendLevelInfo(ServerConnection* connection)
{
    const std::string bytes = m_levelInfo.write();
    ++connection->pendingLevelBlocks;
    connection->state = 1;
    sendBlock(connection, LevelInformation::kBlockId, reinterpret_cast<const std::uint8_t*>(bytes.data()),
              static_cast<std::uint32_t>(bytes.size()));
}

void GameServer::sendLevelInfoToAll()
{
    for (auto& entry : m_connections)
        sendLevelInfo(entry.second);
}

int GameServer::drawContentKey()
{
    // The C library's generator as the project keeps it: 15 bits, seeded
    // with the real clock in milliseconds.
    m_contentKeys.seed(static_cast<std::uint32_t>(levelClock() * 1000.0));
    return m_contentKeys.next() % 10;
}

bool GameServer::loadLevel(const std::string& mapName)
{
    // 1.
    m_levelInfo.contentKey = drawContentKey();
    // 2.
    if (m_levelState != 0)
        unloadLevel();
    // 3.
    if (core::EventManager* events = core::g_eventManager) {
        events->sendEvent(core::kEventCategoryCore, 2, nullptr);
        events->sendEvent(2, 3, nullptr);
    }
    // 4.
    m_levelState = 1;
    m_abortFlag = false;
    // 5. The squad manager is made at the first load and kept; later loads
    // give its squads' spawn groups back to the spawn manager.
    if (g_squadManager)
        g_squadManager->restoreSpawnGroups();
    else if (core::g_classManager)
        g_squadManager = static_cast<ISquadManager*>(
            core::g_classManager->createObject(kClassIdSquadManager, kIdSquadManager, nullptr));
    // 6. The record from the current map-list entry.
    ServerSettings* settings = g_serverSettings;
    int maxPlayers = settings ? settings->getMaxPlayers() : 16;
    if (settings && settings->getRanked() && maxPlayers < 16)
        maxPlayers = 16;
    MapList* maps = MapList::getIfAvailable();
    const MapListEntry* entry = maps ? maps->getMap(maps->getCurrentIndex()) : nullptr;
    m_levelInfo.mapSize = entry && entry->size != 0 ? entry->size : maxPlayers;
    m_levelInfo.gameMode = entry ? entry->gameMode : levelSetting("GSGameMode", "gpm_cq");
    m_levelInfo.levelDirectory = levelSetting("GSLevelDirectory", "Levels/");
    m_levelInfo.mapName = entry ? entry->mapName : mapName;
    m_gameModeName = m_levelInfo.gameMode;
    m_netStatistics->setGameMode(m_gameModeName);
    // 7.
    if (core::SettingsRepository* repository = core::g_settingsRepository) {
        repository->setInt("GSMaxNrOfPlayers", maxPlayers);
        repository->setString("GSGameMode", m_levelInfo.gameMode);
    }
    // 8. The AI library for this level, then its object's init (the level's
    // scripts find the AI ready).
    initLevelAI();
    // 9.
    if (g_pythonHost)
        g_pythonHost->loadGameMode(m_levelInfo.gameMode);
    // 10.
    const std::string levelPath = m_levelInfo.levelDirectory + m_levelInfo.mapName + "/";
    // 11, 12.
    sendLevelInfoToAll();
    runEndOfRoundGuard();
    // 13.
    m_contentCheck.loadLevel(m_levelInfo.levelDirectory, m_levelInfo.mapName);
    // 14.
    GameLogic* logic = getGameLogic();
    const bool loaded = logic && logic->loadLevel(levelPath);
    if (loaded && !m_abortFlag) {
        // 15.
        if (core::EventManager* events = core::g_eventManager) {
            for (int id : {5, 3, 5, 8, 5})
                events->sendEvent(core::kEventCategoryCore, id, nullptr);
        }
        if (g_networkManager)
            g_networkManager->resetNextId();
        // The level's networked objects get their ids; a client that
        // loaded the level has them, so they become sendable to each
        // connection as it gets ready.
        m_levelObjectIds.clear();
        if (world::g_objectManager) {
            world::g_objectManager->processDestroyedObjects();
            std::vector<world::IObject*> roots;
            if (g_networkManager && logic->isServer())
                registerLevelObjects(*g_networkManager, *world::g_objectManager, &roots);
            for (world::IObject* root : roots)
                levelCollectNetworkIds(root, m_levelObjectIds);
        }
        if (core::g_eventManager)
            core::g_eventManager->sendEvent(2, 4, nullptr);
        m_levelState = 2;
        return true;
    }
    // 16.
    unloadLevel();
    m_levelInfo.reset();
    return false;
}

void GameServer::initLevelAI()
{
    setAIAvailable(false);
    if (IAISystem* system = getAISystem())
        system->loadAIModule();
    ai::IAI* aiObject = getAIObject();
    if (!aiObject)
        return;
    const AIInitFlags flags = aiInitFlags(levelSetting("GSGameMode", "gpm_cq"));
    if (aiObject->init(flags.limited, flags.singlePlayer))
        setAIAvailable(true);
}

bool GameServer::unloadLevel()
{
    // 1.
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(2, 3, nullptr);
    // 2. AI players go with the level, the auto controllers' players too.
    if (IPlayerRoster* roster = currentPlayerRoster()) {
        std::vector<IServerPlayer*> players;
        roster->getPlayers(players);
        for (IServerPlayer* player : players) {
            if (player->isAI())
                destroyPlayer(player);
        }
    }
    if (PlayerManager* manager = getPlayerManager()) {
        const PlayerManager::PlayerList controllers = manager->getAutoControllerPlayers();
        for (world::IPlayer* player : controllers)
            destroyPlayer(player);
    }
    // The level's objects are no longer sendable.
    for (auto& entry : m_connections)
        releaseLevelObjects(entry.second, false);
    m_levelObjectIds.clear();
    // 3.
    GameLogic* logic = getGameLogic();
    const bool unloaded = logic ? logic->unloadLevel() : true;
    if (unloaded)
        m_levelState = 0;
    // 5. After a normal unload the AI object is gone already.
    if (ai::IAI* aiObject = getAIObject(); aiObject && aiObject->isInitialized())
        aiObject->shutdown();
    // The AI that held the auto controllers' links has shut down.
    clearAutoControllerLinks();
    setAIAvailable(false);
    // 4. The clients learn that no level runs.
    m_levelInfo.reset();
    for (auto& entry : m_connections) {
        sendLevelInfo(entry.second);
        entry.second->contentVerified = false;
    }
    // 6.
    if (g_pythonHost)
        g_pythonHost->unloadGameMode();
    return unloaded;
}

void GameServer::runEndOfRoundGuard()
{
    m_guardWaiting = true;
    m_guardAcknowledgements = 0;
    if (m_hooks.sendEndOfRoundGuard) {
        m_hooks.sendEndOfRoundGuard();
    } else {
        // Each client answers when the packet that carried it arrived.
        auto* guard = new PostRemoteEvent(core::kEventCategoryNetwork, 20, false, nullptr, 0, 0.0f);
        sendEventToAllConnections(guard);
        guard->release();
    }
    // Pumps the network at most once a millisecond for up to 10 seconds of
    // real time until every connection answered.
    const double start = levelClock();
    while (m_guardAcknowledgements < static_cast<int>(m_connections.size()) && levelClock() - start < 10.0) {
        update(0, -1.0f);
        if (m_statusRefresh)
            m_statusRefresh();
        platform::sleepMilliseconds(1);
    }
    m_guardWaiting = false;
}

void GameServer::acknowledgeEndOfRoundGuard()
{
    if (m_guardWaiting)
        ++m_guardAcknowledgements;
}

void GameServer::checkClientContent(int playerIndex, const std::uint8_t* digestA, const std::uint8_t* digestB,
                                    const std::uint8_t* digestC)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    const ContentVerdict verdict = m_contentCheck.judge(m_levelInfo.contentKey, connection ? connection->state : -1,
                                                        digestA, digestB, digestC);
    if (verdict == ContentVerdict::Passed) {
        if (connection)
            connection->contentVerified = true;
    } else if (verdict == ContentVerdict::Failed) {
        IServerPlayer* player = playerAt(playerIndex);
        const std::string name = player ? player->getName() : std::string();
        const std::string line = ContentCheck::kickLine(playerIndex, player ? &name : nullptr);
        if (io::g_mainConsole)
            io::g_mainConsole->print(line + "\n");
        kickPlayer(playerIndex, KRContentCheck, "");
    }
}

void GameServer::resetConnectionFlags()
{
    for (auto& entry : m_connections) {
        // A client answers the reset when it has made it, and that answer
        // marks its connection again. The demo has nobody to answer: its
        // reader meets the reset before whatever follows it, so the demo
        // connection goes on at once.
        entry.second->dirty = entry.second->isDemoConnection();
        if (GhostManager* ghosts = entry.second->getGhostStream())
            ghosts->clear();
    }
}

} // namespace game
