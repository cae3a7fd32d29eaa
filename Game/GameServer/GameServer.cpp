/*
 * Takes the dedicated server through its life and routes the events it hears. The constructor
 * publishes the server and its helpers through process-wide pointers, init reads the settings and
 * the map list and brings up the optional services, start opens the game port and loads the first
 * map, and shutdown ends level, players, scripts and port in that order. init has to come before
 * start, which works from the settings and maps read there. Events enter through handleEvent and
 * are sorted by category, while the network-entry callbacks walk m_connections to keep the
 * clients' ghosts in step.
 */
#include "Game/GameServer/GameServer.h"

#include "Game/Common/IPythonHost.h"
#include "Game/Common/LocalGameEvent.h"
#include "Game/GameServer/PlayerManagerRoster.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/Profiler.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/StringBlockStream.h"
#include "Game/Demo/DemoController.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/ScoreStateNetworkable.h"
#include "Game/GameServer/AutoRecorder/AutoRecorder.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/ReservedSlots.h"
#include "Game/GameServer/ServerConsoleGame.h"
#include "Game/GameServer/ServerNetStatistics.h"
#include "Game/Common/ServerInfo.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameLogic/StuckProjectileRegistry.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/GameServer/OnlineServices.h"
#include "Game/Persistence/RemoteSettings.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "Platform/Clock.h"
#include "Scene/Object/ObjectRegistry.h"

#include <cstdio>

namespace game {

namespace {

// A plain pointer that is neither owned nor deleted here; whoever registers a roster has to
// replace or clear it before the roster goes.
IPlayerRoster* g_gameServerPlayerRoster = nullptr;

double gameServerClock()
{
    return core::g_system ? core::g_system->getTime() : 0.0;
}

// Works before a repository exists by answering the fallback, which must not be null because it is
// turned into a std::string.
std::string gameServerSetting(const char* name, const char* fallback)
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    return settings ? settings->getString(name, fallback) : std::string(fallback);
}

bool gameServerBoolSetting(const char* name, bool fallback)
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    return settings ? settings->getBool(name, fallback) : fallback;
}

} // namespace

void setPlayerRoster(IPlayerRoster* roster)
{
    g_gameServerPlayerRoster = roster;
}

IPlayerRoster* getPlayerRoster()
{
    return g_gameServerPlayerRoster;
}

namespace {

bool gameServerIsRanked()
{
    return g_serverSettings && g_serverSettings->getRanked();
}

void gameServerRemoteSettingsEvent(int eventId, int value)
{
    dispatchScriptEvent(eventId, ScriptArguments{value});
}

} // namespace

// The ghosting and online services are installed only where none is registered yet; the network
// server, join state and world game are set in any case. The destructor compares each of these
// globals with its own object before touching it, so a replacement made in the meantime stays in
// place.
GameServer::GameServer()
    : m_netServerFactory([] { return new net::NetServer(); }), m_receiveBuffer(65536),
      m_netStatistics(std::make_unique<ServerNetStatistics>(*this))
{
    registerNetworkEvents();
    if (core::EventManager* events = core::g_eventManager) {
        for (int category : {core::kEventCategoryNetwork, core::kEventCategoryCore, 2, core::kEventCategoryGameLogic})
            events->registerEventHandler(category, this, 0);
        // Remembers that an event manager was there, so shutdown unregisters only what was
        // registered here.
        m_listening = true;
    }
    setNetworkGameServer(this);
    setJoinState(&m_joinState);
    if (!getGhostingServices())
        setGhostingServices(&m_ghostingServices);
    RemoteSettingsHooks remoteHooks;
    remoteHooks.isRanked = &gameServerIsRanked;
    remoteHooks.dispatchEvent = &gameServerRemoteSettingsEvent;
    setRemoteSettingsHooks(remoteHooks);
    m_remoteSettings = std::make_unique<RemoteSettings>(true);
    m_onlineServices = std::make_unique<OnlineServices>();
    if (!getOnlineServices())
        setOnlineServices(m_onlineServices.get());
    m_objectRegistry = std::make_unique<world::ObjectRegistry>();
    m_stuckProjectiles = std::make_unique<StuckProjectileRegistry>();
    g_stuckProjectileRegistry = m_stuckProjectiles.get();
    // Kept so that the destructor can put the earlier world game back.
    m_previousWorldGame = world::getWorldGame();
    world::setWorldGame(&m_worldGame);
}

GameServer::~GameServer()
{
    if (!m_shutDown)
        shutdown();
    m_remoteSettings.reset();
    if (getOnlineServices() == m_onlineServices.get())
        setOnlineServices(nullptr);
    m_autoRecorder.reset();
    // The console's pointer is cleared before the object behind it is freed, so a console command
    // cannot reach a deleted game.
    if (m_consoleGame && demoConsoleServices().game == m_consoleGame.get())
        demoConsoleServices().game = nullptr;
    m_consoleGame.reset();
    if (getNetworkGameServer() == this)
        setNetworkGameServer(nullptr);
    if (getJoinState() == &m_joinState)
        setJoinState(nullptr);
    if (getGhostingServices() == &m_ghostingServices)
        setGhostingServices(nullptr);
    if (world::getWorldGame() == &m_worldGame)
        world::setWorldGame(m_previousWorldGame);
    m_objectRegistry.reset();
    // The map holds owning raw pointers; connections still left after shutdown are deleted here.
    for (auto& entry : m_connections)
        delete entry.second;
    m_connections.clear();
}

// A non-null outer is refused. The new server starts with a count of 1, and that reference passes
// to the caller, since queryInterface adds none; for an unknown interface release brings the count
// to 0 and deletes the server.
void* GameServer::create(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    auto* server = new GameServer();
    void* answer = server->queryInterface(interfaceId);
    if (!answer) {
        server->release();
        return nullptr;
    }
    return answer;
}

int GameServer::addRef()
{
    return ++m_refs;
}

int GameServer::getRefCount()
{
    return m_refs;
}

int GameServer::release()
{
    // The count is copied first because delete this ends the life of m_refs while the return value
    // is still needed.
    const int count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

// Each interface is a separate base with its own address, so the pointer is cast to that base
// before it becomes void*, and a caller has to cast it back to the same interface. The count is
// not raised.
void* GameServer::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdGameServer)
        return static_cast<IGameServer*>(this);
    if (interfaceId == kIdGameServerServices)
        return static_cast<IGameServerServices*>(this);
    return nullptr;
}

// A missing service is skipped, and a back end that fails makes the server unranked instead of
// ending init. m_initialized stays false until the last step, so isInitialized answers false to
// code called from the steps before.
bool GameServer::init()
{
    // 1.
    m_initialized = false;
    m_initTime = gameServerClock();
    // 2. The settings and reserved-slot files.
    ServerSettings* settings = g_serverSettings;
    if (settings)
        settings->load();
    if (g_reservedSlots)
        g_reservedSlots->load();
    // 3. A server off the internet allows every connection type up to LAN
    // and runs without the anti-cheat kit.
    m_internet = settings && settings->internet;
    if (m_internet) {
        m_highestConnectionType = settings->maxConnectionType;
    } else {
        m_highestConnectionType = CTLanT1;
        if (settings)
            settings->setPunkBuster(false);
    }
    // A configured limit outside the range CTConnecting to CTLanT1 becomes CTLanT1, so a bad
    // setting widens admission rather than shutting clients out.
    if (m_highestConnectionType < CTConnecting || m_highestConnectionType > CTLanT1)
        m_highestConnectionType = CTLanT1;
    // Anti-cheat is never claimed while its library does not run.
    if (settings && m_hooks.antiCheatLoaded && !m_hooks.antiCheatLoaded())
        settings->setPunkBuster(false);
    // 4.
    m_antiCheat = settings && m_internet && (settings->ranked || settings->punkBuster);
    // 5. The automatic demo recorder, and the server behind the console's
    // Game and demo commands.
    if (m_demoController && !m_autoRecorder)
        m_autoRecorder = std::make_unique<AutoRecorder>(*this, *m_demoController);
    if (!m_consoleGame) {
        m_consoleGame = std::make_unique<ServerConsoleGame>(*this);
        demoConsoleServices().game = m_consoleGame.get();
    }
    // 6. The map list, read again; its first entry comes next.
    if (MapList* maps = MapList::getIfAvailable()) {
        // The old entries go before the file is read, so a repeated init does not build on them.
        maps->clear(true);
        maps->load(true);
        if (maps->getMapCount() > 0)
            maps->setNextMap(0, true);
    }
    // 7. Single-player maps are not listed.
    std::string gameMode = "gpm_cq";
    if (MapList* maps = MapList::getIfAvailable())
        if (const MapListEntry* entry = maps->getMap(maps->getCurrentIndex()))
            gameMode = entry->gameMode;
    // Without a map list or a current entry the mode stays gpm_cq and reporting is on; only gpm_sp
    // turns it off.
    const bool startReporting = gameMode != "gpm_sp";
    // 8. The online back ends; a server that cannot reach them is told so
    // and runs unranked.
    if (m_onlineBackendsFactory && !m_onlineBackends) {
        m_onlineBackends = m_onlineBackendsFactory(*this, m_internet, startReporting);
        // A null answer and back ends that do not run are treated alike; an object that was
        // returned is kept.
        if (!m_onlineBackends || !m_onlineBackends->isRunning()) {
            QV_LOG << "FATAL ERROR: Your server cannot communicate with the required internet backends.\n"
                      "Please read the documentation for the dedicated server to find out what ports you\n"
                      "need to open in your firewall and/or NAT products. Changing server to unranked.";
            if (settings)
                settings->setRanked(false);
        }
    }
    // 9. The statistics service, started on a ranked server; a server that
    // cannot reach it runs unranked.
    if (!m_statsManager && core::g_classManager)
        m_statsManager = static_cast<IStatsManager*>(
                core::g_classManager->createObjectByName(kClassStatsManager, kIdStatsManager, nullptr));
    setStatsManager(m_statsManager);
    // The order of the tests matters: the statistics service is initialised only on a ranked
    // server that has one. On an unranked server it exists but is not started.
    if (settings && settings->ranked && (!m_statsManager || !m_statsManager->init(settings->gameSpyPort))) {
        QV_LOG << "The statistics server cannot be reached: the server runs unranked";
        settings->setRanked(false);
    }
    // 10. The script host starts and loads the administration module.
    if (g_pythonHost && g_pythonHost->initInterpreter() && settings && !settings->adminScript.empty())
        g_pythonHost->loadAdminModule(settings->adminScript);
    // 11. The content check: the server's digest and the mod's list.
    const bool contentCheck = m_contentCheck.startUp(gameServerSetting("GSModDirectory", "mods/qv7300"));
    ServerInfo::getInstance().setContentCheck(contentCheck);
    // 12.
    m_initialized = true;
    return true;
}

// A failure up to the opening of the port leaves m_netServer null, so start can be tried again. An
// empty map list or a failed level load returns false with the port already open, and shutdown is
// what closes it.
bool GameServer::start(const std::string& address, int port)
{
    // 1.
    if (m_netServer)
        return false;
    // 2.
    ServerSettings* settings = g_serverSettings;
    net::NetServer* server = m_netServerFactory ? m_netServerFactory() : nullptr;
    if (!server)
        return false;
    server->setNetworkVersion(kNetworkProtocolVersion);
    const bool ranked = settings && settings->getRanked();
    const std::string password = ranked || !settings ? std::string() : settings->getPassword();
    if (!server->setPassword(password)) {
        // An open server was not what the operator asked for.
        std::fprintf(stderr, "The server password was refused (more than 32 characters): not starting.\n");
        server->release();
        return false;
    }
    // Without settings the limit is 16. A ranked server is raised to at least 16, so 8 becomes 16
    // while 32 stays 32.
    int maxPlayers = settings ? settings->getMaxPlayers() : 16;
    if (ranked && maxPlayers < 16)
        maxPlayers = 16;
    server->setMaxConnections(maxPlayers);
    // 3.
    m_receiveStream = std::make_unique<net::BitStream>(nullptr, 0);
    // The ban list is made here, on the main thread, before the network
    // thread asks its first question.
    BanList::getInstance();
    // 4.
    if (server->open(address, port, true) != net::PROk) {
        server->release();
        m_receiveStream.reset();
        return false;
    }
    // Taken over only once the port is open, so a non-null m_netServer stands for an opened port.
    m_netServer = server;
    m_netStatistics->start();
    // 5.
    for (auto& entry : m_connections)
        delete entry.second;
    m_connections.clear();
    m_port = server->getPort();
    m_netTime = m_netServer->getTime();
    // Both values become double before the division, which keeps the fraction of a second: 1500
    // ticks at 1000 per second give 1.5.
    m_lastFrameTime = static_cast<double>(platform::tickCounter()) / static_cast<double>(platform::ticksPerSecond());
    // 6. The round state goes to every client under its fixed id.
    if (IScoreManager* scores = findScoreManager()) {
        auto* state = static_cast<NetworkableBase*>(scores->queryInterface(kIdNetworkable));
        if (state && g_networkManager) {
            state->attach(nullptr);
            state->priority = -1.0f;
            g_networkManager->registerNetworkable(state, kScoreStateNetworkId);
        }
    }
    // 7. A level named at start-up comes first.
    MapList* maps = MapList::getIfAvailable();
    const std::string startLevel = gameServerSetting("GSLoadLevel", "");
    // The named level goes in at index 0, ahead of the entries init loaded, or becomes the only
    // entry of an empty list; setNextMap then selects it. GSMenu switches this off.
    if (maps && !startLevel.empty() && !gameServerBoolSetting("GSMenu", false)) {
        const std::string mode = gameServerSetting("GSGameMode", "gpm_cq");
        if (maps->getMapCount() == 0)
            maps->append(startLevel, mode, 0, true);
        else
            maps->insert(0, startLevel, mode, 0, true);
        maps->setNextMap(0, true);
    }
    // 8.
    if (!maps || maps->getMapCount() == 0) {
        std::printf("No maps in maplist. Please add atleast one map, or use +loadLevel command.\n");
        std::fflush(stdout);
        return false;
    }
    // The voice-server link; clients and the listing learn where it is.
    startVoiceLink(address);
    // 9.
    const MapListEntry* entry = maps->getMap(maps->getCurrentIndex());
    // When the list has maps but no current entry, the name is empty, the level load is skipped
    // and start still succeeds.
    const std::string mapName = entry ? entry->mapName : std::string();
    if (core::g_settingsRepository)
        core::g_settingsRepository->setString("GSLoadLevel", mapName);
    if (!mapName.empty() && !loadLevel(mapName))
        return false;
    return true;
}

// Level and players go first, while scripts, network manager and port still exist, because
// removing a player is announced to scripts and clients. Later calls return at once, so the owner
// may call it before the destructor does.
void GameServer::shutdown()
{
    if (m_shutDown)
        return;
    if (g_stuckProjectileRegistry == m_stuckProjectiles.get())
        g_stuckProjectileRegistry = nullptr;
    m_stuckProjectiles.reset();
    // A demo being written is finished before its source goes.
    if (m_demo && m_demoController)
        m_demoController->stopRecording();
    m_demo = nullptr;
    // 1.
    if (m_levelState != 0)
        unloadLevel();
    // 2. Every player goes.
    if (IPlayerRoster* roster = currentPlayerRoster()) {
        std::vector<IServerPlayer*> players;
        roster->getPlayers(players);
        // The roster is asked again after each removal, because destroying a player changes it and
        // could leave stale pointers in the first list. The loop ends only when the roster reports
        // nobody, so destroyPlayer has to take its player out.
        while (!players.empty()) {
            destroyPlayer(players.front());
            roster->getPlayers(players);
        }
    }
    // 3.
    if (IScoreManager* scores = findScoreManager()) {
        auto* state = static_cast<NetworkableBase*>(scores->queryInterface(kIdNetworkable));
        // An id of 0 means the score state was not registered, as when start never ran. The entry
        // is removed before clearId, because the id is what finds it.
        if (state && state->id != 0 && g_networkManager)
            g_networkManager->unregisterObject(state->id);
        if (state)
            state->clearId();
    }
    // 4.
    if (g_pythonHost && g_pythonHost->isEnabled())
        g_pythonHost->shutdownScripts();
    // 5.
    if (g_networkManager)
        g_networkManager->clear();
    m_objectRegistry.reset();
    VoipServerConnection::destroyInstance();
    // 6.
    m_netStatistics->stop();
    m_receiveStream.reset();
    if (m_netServer) {
        m_netServer->close();
        m_netServer->release();
        m_netServer = nullptr;
    }
    // The listing says goodbye and closes its port.
    m_onlineBackends.reset();
    // The statistics service ends its game and its connection.
    if (m_statsManager) {
        // The global is withdrawn before the service ends, so nothing picks up a manager that is
        // closing; release then gives back the reference made in init.
        if (getStatsManager() == m_statsManager)
            setStatsManager(nullptr);
        m_statsManager->shutdown();
        m_statsManager->release();
        m_statsManager = nullptr;
    }
    // 7. The squad manager goes with the game server.
    if (ISquadManager* squads = g_squadManager) {
        // This should be the last reference, which the check below tests; the global is cleared
        // whatever the count.
        const int left = squads->release();
        QV_DEBUG_CHECK(core::DLAssert, left == 0) << "refCnt == 0";
        g_squadManager = nullptr;
    }
    // 8.
    m_shutDown = true;
    if (m_listening && core::g_eventManager) {
        // These are the constructor's four categories. One added there has to be added here too,
        // or the event manager would keep a pointer to a deleted server.
        for (int category : {core::kEventCategoryGameLogic, core::kEventCategoryNetwork, core::kEventCategoryCore, 2})
            core::g_eventManager->unregisterEventHandler(category, this);
    }
    m_listening = false;
}

bool GameServer::queueStatsRequest(IStatsRequest* request)
{
    return m_statsRequests.queue(request);
}

bool GameServer::completeStatsRequest(IStatsRequest* request)
{
    // Forgotten before the queue finishes the request, so getPersistenceManager cannot answer one
    // that is done. A null request leaves the pointer alone and is still passed to the queue.
    if (request && request == m_persistence)
        m_persistence = nullptr;
    return m_statsRequests.complete(request);
}

Connection* GameServer::getConnection(int playerId)
{
    return getServerConnection(playerId);
}

void GameServer::onNetworkEntryAdded(RegistrationEntry* entry)
{
    // An entry outside scoping goes to every client that has the level, in
    // full at the next update.
    if (!entry)
        return;
    for (auto& item : m_connections) {
        if (item.second->state < 3)
            continue;
        if (GhostManager* ghosts = item.second->getGhostStream())
            ghosts->setGhostDescriptor(entry, -1.0f, false);
    }
}

void GameServer::onNetworkEntryScoped(RegistrationEntry* entry)
{
    // Playing clients near the new object take it up at once rather than at
    // their next scoping pass.
    if (!entry)
        return;
    for (auto& item : m_connections) {
        // Only state 4 qualifies, while onNetworkEntryAdded starts at 3: the search around a
        // client needs one that is playing.
        if (item.second->state == 4)
            item.second->scopeEntry(entry, kNewEntryScopeRadius);
    }
}

// Connections count whatever their state, so clients still joining add to the total; one without a
// ghost stream adds nothing.
int GameServer::sumOverConnections()
{
    int ghosts = 0;
    for (auto& item : m_connections) {
        if (GhostManager* manager = item.second->getGhostStream())
            ghosts += manager->getGhostCount();
    }
    return ghosts;
}

void GameServer::collectSystemInfo(core::SystemInfoList& list)
{
    list.emplace_back("- GameServer -", std::string());
    list.emplace_back("# Connected Clients", std::to_string(countConnections()));
    list.emplace_back("# Active Ghosts", std::to_string(sumOverConnections()));
}

// There is no state test, unlike when entries are added: any connection with a ghost stream may
// hold the entry, and a ghost left behind would refer to something gone. The release set is keyed
// by id, so that part needs a non-null entry.
void GameServer::onNetworkEntryRemoved(RegistrationEntry* entry)
{
    for (auto& item : m_connections) {
        if (GhostManager* ghosts = item.second->getGhostStream()) {
            ghosts->markForRemoval(entry);
            if (entry)
                ghosts->removeFromReleaseSet(entry->id);
        }
    }
}

// Network events end in their own handler. Core event 15 only raises a flag, which a level load in
// progress has to look at itself, and the information event is answered by appending to the
// caller's list behind data.
void GameServer::handleEvent(int category, int eventId, core::Event* event, void* data)
{
    if (category == core::kEventCategoryNetwork) {
        handleNetworkEvent(eventId, event, data);
        return;
    }
    if (category == core::kEventCategoryCore && eventId == 15)
        m_abortFlag = true;
    if (category == core::kEventCategoryCore && eventId == core::ECCoreCECollectSystemInfo && data)
        collectSystemInfo(*static_cast<core::SystemInfoList*>(data));
    if (category == 2)
        handleGameEvent(eventId, data);
    // A game event the server queued for itself (the AI's commander tools).
    if (category == core::kEventCategoryGameLogic && eventId == kGameLogicEventGameEventLocal)
        executeLocalGameEvent(event);
}

// The type behind data follows from the event id: a PlayerValueNotice for 18 and 19, a single byte
// for 71. A sender has to pass exactly that record, since nothing here can check it.
void GameServer::handleGameEvent(int eventId, void* data)
{
    if (!data)
        return;
    if (eventId == 18 || eventId == 19) {
        // The value goes on to the player the record names.
        const auto* notice = static_cast<const PlayerValueNotice*>(data);
        if (notice->player == 255)
            return;
        std::uint8_t payload[4];
        // The lowest byte goes first: 258 gives 2, 1, 0, 0. The cast to unsigned makes the shift
        // work on the bit pattern, so -1 gives four bytes of 255.
        for (int i = 0; i < 4; ++i)
            payload[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(notice->value) >> (8 * i));
        auto* post = new PostRemoteEvent(2, eventId, false, payload, 4, 0.0f);
        sendEventToPlayerAnyState(post, notice->player);
        post->release();
    } else if (eventId == 71) {
        // The level record's flag, sent with the next level information.
        m_levelInfo.flag = *static_cast<const std::uint8_t*>(data) != 0;
    }
}

IServerPlayer* GameServer::playerAt(int index)
{
    IPlayerRoster* roster = currentPlayerRoster();
    return roster ? roster->getPlayer(index) : nullptr;
}

bool GameServer::isReservedName(const std::string& name) const
{
    return g_reservedSlots && g_reservedSlots->isReserved(name);
}

// Without settings the link keeps its structure's own defaults. Connecting comes before the game
// logic is told, because the enabled state and the server address are read back from the
// connection.
void GameServer::startVoiceLink(const std::string& address)
{
    VoipLinkSettings link;
    if (ServerSettings* settings = g_serverSettings) {
        link.enabled = settings->voipEnabled;
        link.remote = settings->voipServerRemote;
        link.quality = settings->voipQuality;
        link.remoteAddress = settings->voipServerRemoteIP;
        link.serverPort = settings->voipServerPort;
        link.clientPort = settings->voipQVClientPort;
        link.localPort = settings->voipQVServerPort;
        link.sharedPassword = settings->voipSharedPassword;
        link.bindAddress = settings->interfaceIP;
    }
    link.gameAddress = address;
    VoipServerConnection& voip = VoipServerConnection::instance();
    voip.connect(link);
    if (IGameLogic* logic = g_gameLogic) {
        VoipServerInfo info;
        info.enabled = voip.isEnabled();
        info.address = voip.getServerAddress();
        // Ports are narrowed to 16 bits, so the settings have to stay within 0 to 65535; 65537
        // would arrive as 1.
        info.port = static_cast<std::uint16_t>(link.serverPort);
        info.clientPort = static_cast<std::uint16_t>(link.clientPort);
        info.quality = link.quality;
        logic->setVoipServerInfo(info);
    }
}

// Collects the voice numbers the current players hold and has new ones drawn from m_voiceNumbers
// against that list. Nothing is reserved: a number counts as taken only once a player's voice
// session holds it, so a caller has to store it before asking for the next.
std::uint16_t GameServer::pickUniquePlayerNumber()
{
    std::vector<std::uint16_t> taken;
    if (world::IPlayerManager* players = world::g_playerManager) {
        for (world::IPlayer* player : players->getPlayers())
            if (player)
                taken.push_back(player->getVoipSession());
    } else {
        return 0;
    }
    // The C library's generator as the project keeps it: 15 bits.
    return pickUniqueVoiceNumber(
        [this] {
            return m_voiceNumbers.next();
        },
        taken);
}

} // namespace game
