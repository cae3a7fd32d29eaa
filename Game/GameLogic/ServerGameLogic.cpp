/*
 * Runs the server's round as a state machine stepped by update. Status 1 plays, 2 and 5 wait out
 * the end, and 3 leads back to 1. While playing, the phase runs from 0 (opened) over 1 (waiting
 * for players) and 2 (countdown) to 3 (the timed round). endGame leads to status 2; endGameStep
 * then restarts the round or moves to the next map, and reset prepares the new round. The
 * constructor publishes rules and managers through global hooks, which the destructor withdraws.
 * Tick times count 30 to the second.
 */
#include "Game/GameLogic/ServerGameLogic.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Game/Common/ISupplyDropManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/DamageRules.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/GameLogic/RemoteControlledParts.h"
#include "Game/GameLogic/StrikeControllers.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/GameLogic/TitanWorld.h"
#include "Game/GameLogic/CommanderAssets.h"
#include "Game/GameLogic/UAVManager.h"
#include "Game/GameLogic/VoteManager.h"
#include "Game/GameLogic/IAdminRoundControl.h"
#include "Game/GameLogic/IRoundBans.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/AutoControllerLink.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

namespace {

const char* const kServerGameLogicSource = "Game/GameLogic/ServerGameLogic";

int currentTick()
{
    return static_cast<int>(core::getTick());
}

// Falls back on the single instance, so callers can use the result without testing it.
MapList* roundMapList()
{
    return g_mapList ? g_mapList : &MapList::getInstance();
}

// Leaves out AI players and those not connected, so that they cannot start a round in phase 1.
int countConnectedHumans()
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return 0;
    int count = 0;
    for (world::IPlayer* p : players->getPlayers())
        if (p->isConnected() && !p->hasFlags({world::PFIsAi, 0}))
            ++count;
    return count;
}

} // namespace

namespace {

// The administration's map commands reach the server's game logic through
// this while one exists.
class ServerGameLogicRoundControl final : public IAdminRoundControl {
public:
    void runNextLevel() override { logic->runNextLevel(); }
    void restartRound() override { logic->restartRound(); }
    int getStoredNextLevel() override { return logic->getStoredNextLevel(); }
    void setNextLevel(int index) override { logic->setNextLevel(index); }

    // Set while a ServerGameLogic exists. The overrides above use it without a test, so this
    // object may be registered only while it is set.
    ServerGameLogic* logic = nullptr;
};

// Static, so the pointer handed to setAdminRoundControl does not depend on the life of one game
// logic.
ServerGameLogicRoundControl g_serverGameLogicRoundControl;

// GameLogic.createObject reaches the server's game logic through this.
void serverGameLogicSpawnObjectInFront(const std::string& templateName, world::IPlayer* player)
{
    // Does nothing when no server game logic exists.
    if (ServerGameLogic* logic = g_serverGameLogicRoundControl.logic)
        logic->spawnObjectInFront(templateName, player);
}

} // namespace

// Installs this object's rules and managers in the global hooks. The hooks point at members, so
// the destructor has to take each one back before the members go.
ServerGameLogic::ServerGameLogic()
{
    // Set before the control is registered, because a command arriving through it uses this
    // pointer at once.
    g_serverGameLogicRoundControl.logic = this;
    setAdminRoundControl(&g_serverGameLogicRoundControl);
    g_spawnObjectInFront = &serverGameLogicSpawnObjectInFront;
    m_isServer = true;
    setSoldierRules(&m_soldierRules);
    setGameLogicComponentRules(&m_componentRules);
    setProjectileRules(&m_projectileRules);
    setTargetingRules(&m_targetingRules);
    setArmorRules(&m_armorRules);
    world::setObjectHitRules(&m_hitRules);
    m_damageRules = std::make_unique<DamageRules>(*this);
    setSupplyRules(&m_supplyRules);
    m_strikes = std::make_unique<StrikeControllers>(getRemoteControlledObjects());
    g_strikeControllers = m_strikes.get();
    // The assets come before the UAV manager, which is built on a reference to them; only then can
    // the assets be given the way back to it.
    m_assets = std::make_unique<CommanderAssets>(getRemoteControlledObjects(), this);
    m_uavs = std::make_unique<UAVManager>(*m_assets, this);
    m_assets->setUavManager(m_uavs.get());
    g_commanderAssets = m_assets.get();
    setCommanderToolValuesReady(true);
    m_titanWorld = std::make_unique<TitanWorld>(getRemoteControlledObjects());
    // A titan world that is already installed stays; the destructor likewise clears the global
    // only if it is this object's own.
    if (!g_titanWorld)
        g_titanWorld = m_titanWorld.get();
    // Launchers that join or leave the world join or leave their controller;
    // titan markers that do make the titans look for their parts again.
    getRemoteControlledObjects().setChangeListener([this](world::IObject* object) {
        // The listener captures this object, so the destructor removes it before the strikes and
        // the other managers are torn down.
        const int type = remoteControlTypeOf(object);
        if (m_strikes && (type == kStrikeKindArtillery || type == kStrikeKindOrbital))
            m_strikes->collectAllLaunchers();
        if (type == kRemoteControlTitan)
            TitanManager::getInstance().refreshTitans();
    });
    // Comes last because it uses the strikes and the assets made above.
    reset();
}

// Most hooks are cleared only while they still point at this object, so that destroying an old
// game logic does not undo what a newer one has installed.
ServerGameLogic::~ServerGameLogic()
{
    if (getSoldierRules() == &m_soldierRules)
        setSoldierRules(nullptr);
    if (getGameLogicComponentRules() == &m_componentRules)
        setGameLogicComponentRules(nullptr);
    if (getProjectileRules() == &m_projectileRules)
        setProjectileRules(nullptr);
    if (getTargetingRules() == &m_targetingRules)
        setTargetingRules(nullptr);
    if (getArmorRules() == &m_armorRules)
        setArmorRules(nullptr);
    if (world::getObjectHitRules() == &m_hitRules)
        world::setObjectHitRules(nullptr);
    m_damageRules.reset();
    getRemoteControlledObjects().setChangeListener(nullptr);
    if (g_titanWorld == m_titanWorld.get())
        g_titanWorld = nullptr;
    m_titanWorld.reset();
    if (g_strikeControllers == m_strikes.get())
        g_strikeControllers = nullptr;
    m_strikes.reset();
    if (g_commanderAssets == m_assets.get()) {
        g_commanderAssets = nullptr;
        setCommanderToolValuesReady(false);
    }
    // The reverse of the construction order: the UAV manager holds a reference to the assets and
    // must go first.
    m_uavs.reset();
    m_assets.reset();
    if (getSupplyRules() == &m_supplyRules)
        setSupplyRules(nullptr);
    if (g_supplyDropManager)
        g_supplyDropManager->clear();
    if (g_serverGameLogicRoundControl.logic == this) {
        g_serverGameLogicRoundControl.logic = nullptr;
        setAdminRoundControl(nullptr);
        if (g_spawnObjectInFront == &serverGameLogicSpawnObjectInFront)
            g_spawnObjectInFront = nullptr;
    }
    m_teams[0].limits.clear();
    m_teams[1].limits.clear();
}

bool ServerGameLogic::init()
{
    if (g_networkManager)
        g_networkManager->clear();
    return GameLogic::init();
}

// The strikes are made only after the base class has loaded the level; a failed load leaves them
// and the UAVs untouched.
bool ServerGameLogic::loadLevel(const std::string& levelPath)
{
    if (!GameLogic::loadLevel(levelPath))
        return false;
    // The strike markers are made from the level's templates.
    m_strikes->create();
    m_uavs->clear();
    return true;
}

bool ServerGameLogic::unloadLevel()
{
    // Done before the level goes, and so even when the base class then fails to unload it.
    m_uavs->clear();
    if (!GameLogic::unloadLevel())
        return false;
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, ECGameLogicGLReset, nullptr);
    // Status 3 is the one from which update runs pregameStep.
    setGameStatus(3, 0.0f);
    return true;
}

void ServerGameLogic::setGameStatus(int status, float delay)
{
    GameLogic::setGameStatus(status, delay);
}

// Does nothing without a level. In a pause (status 4) the base update, queued blasts and supply
// drops still run, but none of the round steps below do.
void ServerGameLogic::update(float dt)
{
    if (!m_levelLoaded)
        return;
    GameLogic::update(dt);
    // Last frame's blasts, all judged against the same world.
    m_explosions.applyQueuedExplosionDamage();
    if (g_supplyDropManager)
        g_supplyDropManager->update();
    if (m_gameStatus == 1)
        playingStep(dt);
    else if (m_gameStatus == 2 || m_gameStatus == 5)
        endGameStep(dt);
    // A test of its own, not another else: a step above may have reset the round to status 3, and
    // the pregame step then follows in the same update.
    if (m_gameStatus == 3)
        pregameStep();
    if (VoteManager* votes = VoteManager::existingInstance())
        votes->kickListedPlayers();
}

void ServerGameLogic::playingStep(float dt)
{
    // The step moves the clock on by one tick, so times kept in ticks pass only while the round is
    // played, not in a pause or at the end.
    core::advanceTicks(1);
    const int now = currentTick();
    // The end that endGame put off. The mark must be cleared before the call, because endGame
    // refuses while one is pending; winner and victory type come back from the score manager,
    // where endGame left them.
    if (m_pendingEndTick != 0 && m_pendingEndTick < now) {
        m_pendingEndTick = 0;
        IScoreManager* scores = findScoreManager();
        endGame(scores ? scores->getWinner() : 0, scores ? scores->getVictoryType() : 0, 0.0f);
        return;
    }
    const IGameSettings& settings = gameSettings();
    switch (m_roundPhase) {
    case 0:
        m_roundOpen = true;
        m_roundPhase = 1;
        m_phaseEndTick = 0;
        sendBeginRoundEventToAll(1, 0, true, -1);
        break;
    case 1:
        // The reset has to come first and the countdown after it: the pregame step that follows in
        // this update sets the spawn ticks from the countdown. A start delay of 15 gives a phase
        // end 450 ticks ahead.
        if (countConnectedHumans() >= settings.getNumPlayersNeededToStart()) {
            reset();
            m_countdown = static_cast<float>(settings.getStartDelay());
            m_roundOpen = false;
            m_roundPhase = 2;
            m_phaseEndTick = currentTick() + static_cast<int>(m_countdown * 30.0f);
            sendBeginRoundEventToAll(2, m_phaseEndTick, true, -1);
        }
        break;
    case 2:
        // The server counts down in seconds of dt; the end tick sent with phase 2 only announces
        // it.
        m_countdown -= dt;
        if (m_countdown < 0.0f) {
            m_countdown = 0.0f;
            m_roundOpen = true;
            m_roundStartTick = now;
            m_roundPhase = 3;
            // 0 stands for no time limit; a limit of 600 seconds ends 18000 ticks from now.
            m_phaseEndTick = settings.getTimeLimit() > 0 ? now + settings.getTimeLimit() * 30 : 0;
            sendBeginRoundEventToAll(3, m_phaseEndTick, true, -1);
            if (IGameServerServices* services = getGameServerServices()) {
                if (IRoundRecorder* recorder = services->getAutoRecorder())
                    recorder->start();
            }
        }
        break;
    case 3: {
        world::IPlayerManager* players = world::g_playerManager;
        const int count = players ? static_cast<int>(players->getPlayers().size()) : 0;
        if (count < settings.getNumPlayersNeededToStart()) {
            // Holds the tick at which the shortage began, with 0 for none; enough players in any
            // later step start the wait afresh.
            if (m_notEnoughPlayersSince == 0)
                m_notEnoughPlayersSince = now;
            const int delay = static_cast<int>(settings.getNotEnoughPlayersRestartDelay() * 30.0f);
            // A delay of 0 switches this rule off. With 20 seconds, the event goes out once more
            // than 600 ticks have passed.
            if (delay != 0 && m_notEnoughPlayersSince + delay < now)
                dispatchScriptEvent(GETimeLimitReached, {0});
        } else {
            m_notEnoughPlayersSince = 0;
        }
        // Read from the settings in each step, so a changed limit applies to the running round as
        // well. A limit of 0 never ends it.
        const int limit = settings.getTimeLimit() * 30;
        if (limit != 0 && m_roundStartTick >= 0 && m_roundStartTick + limit < now)
            dispatchScriptEvent(GETimeLimitReached, {-1});
        break;
    }
    default:
        break;
    }
    // Per-player updates: the player list, then the auto-controllers.
    if (world::IPlayerManager* players = world::g_playerManager) {
        // A copy, so a player joining or leaving during an update does not upset the loop.
        const std::vector<world::IPlayer*> list = players->getPlayers();
        for (world::IPlayer* player : list)
            player->update(dt);
    }
    m_strikes->update(dt);
    m_assets->update(dt);
    m_uavs->update(dt);
    updateAutoControllers(dt);
    checkSpawns(dt);
    updateCombatAreas(dt);
    // Tickets move only in the timed round and only after the first spawn; endGameStep clears that
    // mark.
    if (m_roundPhase == 3 && m_someoneSpawned)
        updateTicketChange(dt);
    // The AI's auto controllers start once someone has spawned.
    if ((m_roundPhase == 3 || m_roundPhase == 1) && m_someoneSpawned)
        startAIAutoControllers();
}

void ServerGameLogic::pregameStep()
{
    if (m_objectResetMark) {
        m_objectResetMark = false;
        m_nextLevelRequested = false;
        // Control points, spawners and supply depots return to their
        // starting state with their own classes.
    }
    // Back to playing at once; the countdown itself runs in phase 2 of playingStep.
    setGameStatus(1, 0.0f);
    if (world::IPlayerManager* players = world::g_playerManager) {
        // Everyone may spawn when the countdown ends: 15 seconds left means 450 ticks from now,
        // and no countdown means now.
        const int spawnTick = currentTick() + static_cast<int>(m_countdown * 30.0f);
        for (world::IPlayer* player : players->getPlayers()) {
            placeFreeCamera(player);
            player->setSpawnTick(spawnTick);
        }
    }
}

// Waits out the end of the round, then moves to the next map or restarts.
void ServerGameLogic::endGameStep(float dt)
{
    const IGameSettings& settings = gameSettings();
    // The mark lets the first step after endGame load the delay; later steps only count it down.
    if (m_delayMark) {
        m_delayMark = false;
        m_endDelayLeft = static_cast<float>(settings.getEndOfRoundDelay());
        // The last round of a map waits longer: with 3 rounds per map and 2 played, 3 == 2 + 1
        // adds the end delay. A requested map change does the same.
        if (settings.getRoundsPerMap() == m_roundsPlayed + 1 || m_nextLevelRequested)
            m_endDelayLeft += static_cast<float>(settings.getEndDelay());
    }
    m_someoneSpawned = false;
    m_endDelayLeft -= dt;
    if (m_endDelayLeft > 0.0f)
        return;
    // Parks the timer, so the choice below is not made again in the next step should the status
    // stay the same.
    m_endDelayLeft = 9999.0f;
    if (m_nextLevelRequested) {
        goToNextMap();
        return;
    }
    // -1 means no limit on rounds: they are not counted and the map stays until a change is
    // requested.
    if (settings.getRoundsPerMap() != -1) {
        ++m_roundsPlayed;
        if (m_roundsPlayed >= settings.getRoundsPerMap()) {
            goToNextMap();
            return;
        }
    }
    restartRound();
}

// The first result stands: once the round has ended or an end is pending, further calls are
// ignored.
void ServerGameLogic::endGame(int winner, int victoryType, float delay)
{
    if (m_gameStatus == 2 || m_pendingEndTick != 0)
        return;
    IScoreManager* scores = findScoreManager();
    if (scores) {
        // Stored even when the end is put off, since playingStep reads both back when the time
        // comes.
        scores->setWinner(winner);
        scores->setVictoryType(victoryType);
    }
    if (delay > 0.0f) {
        // A delay of 2 seconds sets the mark 60 ticks ahead and leaves the round running until
        // then.
        m_pendingEndTick = currentTick() + static_cast<int>(delay * 30.0f);
        return;
    }
    if (IGameServerServices* services = getGameServerServices()) {
        // Leaves out the round now ending: 3 per map with none played yet gives 2.
        const int roundsLeft = gameSettings().getRoundsPerMap() - m_roundsPlayed - 1;
        auto* event = new EndOfRoundEvent(roundsLeft, winner, victoryType);
        services->sendEventToAll(event);
        event->release();
    }
    setGameStatus(2, 0.0f);
    // Makes endGameStep load a fresh delay.
    m_delayMark = true;
    killAllPlayers();
    if (world::IPlayerManager* players = world::g_playerManager)
        for (world::IPlayer* player : players->getPlayers())
            placeFreeCamera(player);
    // 8. Bans that were not written to the file end with the round.
    if (IRoundBans* bans = findRoundBans())
        bans->reload();
}

// Brings server and ready clients to the start of a round and leaves the status at 3. It does not
// touch the round phase, so phase 1 can call it and go on to the countdown; restartRound sets the
// phase back itself.
void ServerGameLogic::reset()
{
    resetTickets();
    // The ready clients reset their round too; the notice is posted here at
    // once as well.
    {
        auto* notice = new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLReset, true, nullptr, 0, 0.0f);
        if (IGameServerServices* services = getGameServerServices())
            services->sendEventToReadyClients(notice);
        notice->release();
    }
    setGameStatus(3, 0.0f);
    GameLogic::reset();
    dispatchScriptEvent(GEReset, {0});
    // Network ids of the new round start above the highest in use; the
    // ready clients learn that id.
    if (g_networkManager) {
        g_networkManager->resetNextId();
        const std::int32_t highest = static_cast<std::int32_t>(g_networkManager->getNextFreeId()) - 1;
        if (IGameServerServices* services = getGameServerServices()) {
            auto* notice = new PostRemoteEvent(core::kEventCategoryNetwork, kNetworkEventReset, false, &highest,
                                               static_cast<int>(sizeof highest), 0.0f);
            services->sendEventToReadyClients(notice);
            notice->release();
        }
    }
    if (IGameServer* server = findGameServer())
        if (getGameServerServices())
            server->resetConnectionFlags();
    // Picked up later: pregameStep clears the object mark, endGameStep the delay mark.
    m_objectResetMark = true;
    m_delayMark = true;
    // Without this, an end put off in the old round would finish the new one.
    m_pendingEndTick = 0;
    m_nextLevelRequested = false;
    if (IScoreManager* scores = findScoreManager())
        scores->reset();
    if (m_strikes)
        m_strikes->create();
    if (m_assets)
        m_assets->reset();
}

void ServerGameLogic::restartRound()
{
    if (IGameServerServices* services = getGameServerServices()) {
        // Before the test below, so the recording is closed even when no restart follows.
        if (IRoundRecorder* recorder = services->getAutoRecorder())
            recorder->finish();
    }
    // With a map change on its way, or in status 5, the round is not started again here.
    if (m_gameStatus == 5 || m_nextLevelRequested)
        return;
    // -1 turns off the time limit test in playingStep until phase 2 sets the new start.
    m_roundStartTick = -1;
    m_roundPhase = 0;
    reset();
}

// Unloads the level, picks the next entry of the map list and loads it, through the game server
// when there is one.
void ServerGameLogic::goToNextMap()
{
    MapList* maps = roundMapList();
    if (maps->getMapCount() == 0) {
        // Nothing to move to: the round restarts on this map.
        core::DebugMessage(core::DLLog, kServerGameLogicSource, __LINE__, "").stream()
            << "The map list is empty; the round restarts on the current map";
        // Must be cleared before the call: restartRound returns early while a request is set, and
        // the round would not start again.
        m_nextLevelRequested = false;
        m_roundsPlayed = 0;
        restartRound();
        return;
    }
    m_roundStartTick = -1;
    m_roundPhase = 0;
    IGameServer* server = findGameServer();
    if (server)
        server->unloadLevel();
    else
        unloadLevel();
    if (world::IPlayerManager* players = world::g_playerManager)
        for (world::IPlayer* player : players->getPlayers())
            if (player->getIndex() < 255)
                player->setIsConnected(false);
    // A chosen map goes before the next in order, and the remainder wraps the index: after entry 3
    // of 4 maps, 4 % 4 leads back to 0.
    int index = m_nextLevelIndex >= 0 ? m_nextLevelIndex : maps->getCurrentIndex() + 1;
    index %= maps->getMapCount();
    // The choice holds for one change; after that the list goes on in order.
    m_nextLevelIndex = -1;
    maps->setNextMap(index, true);
    if (const MapListEntry* entry = maps->getMap(index)) {
        // The map name is left in the settings even when there is no server to load it here.
        if (core::g_settingsRepository)
            core::g_settingsRepository->setString("GSLoadLevel", entry->mapName);
        if (server)
            server->loadLevel(entry->mapName);
    }
    m_roundsPlayed = 0;
    // The request is honoured.
    m_nextLevelRequested = false;
}

// Ends the running round and asks for a map change, which endGameStep carries out after its delay.
// Ignored when the round has already ended or the map list is empty.
void ServerGameLogic::runNextLevel()
{
    MapList* maps = roundMapList();
    if (m_gameStatus == 2 || maps->getMapCount() == 0)
        return;
    // Makes this the last round of the map, so the end event reports none left: 3 per map sets 2
    // played, and 3 - 2 - 1 = 0.
    m_roundsPlayed = gameSettings().getRoundsPerMap() - 1;
    dispatchScriptEvent(GETimeLimitReached, {0});
    // Scripts may have ended the round on the event above; if not, it ends here without a winner.
    if (m_gameStatus != 2)
        endGame(0, 0, 0.0f);
    // Set after the round has ended, because a reset on the way would clear it.
    m_nextLevelRequested = true;
}

// Picks as goToNextMap would, but changes nothing; -1 for an empty list.
int ServerGameLogic::getNextLevel() const
{
    const int count = roundMapList()->getMapCount();
    if (count == 0)
        return -1;
    const int index = m_nextLevelIndex >= 0 ? m_nextLevelIndex : roundMapList()->getCurrentIndex() + 1;
    return index % count;
}

int ServerGameLogic::getCurrentLevelIndex() const
{
    return roundMapList()->getCurrentIndex();
}

void ServerGameLogic::runLevel(const std::string& mapName, const std::string& gameMode, int size)
{
    MapList* maps = roundMapList();
    if (!maps->append(mapName, gameMode, size, true))
        return;
    // The new entry sits at the end of the list: with 5 entries after the append, the index is 4.
    // A refused append has already returned and leaves the round alone.
    m_nextLevelIndex = maps->getMapCount() - 1;
    runNextLevel();
}

// Remembers the status it interrupts, so that a pause during the end of a round returns there and
// not to play.
void ServerGameLogic::togglePause()
{
    int status = 4;
    if (m_gameStatus == 4) {
        status = m_statusBeforePause;
    } else {
        m_statusBeforePause = m_gameStatus;
    }
    setGameStatus(status, 0.0f);
}

void ServerGameLogic::setPaused(bool on)
{
    // Toggles only when the wanted state differs, so asking twice for a pause does not lift it.
    if (on != (m_gameStatus == 4))
        togglePause();
}

} // namespace game
