/*
 * Runs the common part of a game: it answers the engine's level-load events, keeps the registries
 * and per-team settings that game objects and scripts fill, kills players and resets the round.
 * createGameLogic puts one object into two globals, and getGameLogic hands it out as long as both
 * name the same object. Core events drive the loading steps through handleEvent, while reset runs
 * a fixed sequence: announce, kill, sweep destroyed objects, reset players and objects, empty the
 * registries, restart the clock. The registries hold plain pointers that they do not own, so reset
 * checks them against the object manager by id before using them.
 */
#include "Game/GameLogic/GameLogic.h"

#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/MessageManager.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/GameLogic/VoteManager.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "IO/Console/IConsole.h"
#include "Core/LoadStat.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Game/GameLogic/GameLogicTargetRegister.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

namespace {

const char* const kGameLogicSource = "Game/GameLogic/GameLogic";

// The same object as g_gameLogic, already typed as the base class. It is valid only while the two
// agree, which getGameLogic checks on each call.
GameLogic* g_gameLogicBase = nullptr;

const std::string& gameLogicEmptyText()
{
    // The getters return references, so their answer for an unknown team must outlive the call; a
    // temporary string would not.
    static const std::string empty;
    return empty;
}

// Folds A to Z only, whatever the locale: 'U' - 'A' + 'a' gives 'u', and bytes outside that range
// pass unchanged. Storing, erasing and finding a team name must all go through it, or the keys no
// longer match.
std::string lowerTeamName(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const std::string* kitLookup(const std::map<int, std::string>& table, int team, int kit)
{
    // Team and kit share one integer key: team 2, kit 3 is 2 * 256 + 3 = 515. Kit numbers must
    // stay within 0 to 255, since team 1, kit 256 would give 512, the key of team 2, kit 0.
    const auto it = table.find(team * 256 + kit);
    return it == table.end() ? nullptr : &it->second;
}

// A plain engine event that keeps its 32-bit payload in itself, for an
// event queued past the call that sends it; the manager releases it after
// delivery.
class StatusEvent final : public core::Event {
public:
    // The payload pointer aims at the event's own field, so it stays valid for as long as the
    // event itself does.
    StatusEvent(int id, int status) : core::Event(id, nullptr), m_status(status) { data = &m_status; }

private:
    int m_status;
};

} // namespace

void registerGameLogicEventNames()
{
    static bool registered = false;
    core::EventManager* events = core::g_eventManager;
    if (registered || !events)
        return;
    // Set only once an event manager is there, so a call that comes too early leaves the
    // registration to a later one.
    registered = true;
    static const std::pair<int, const char*> names[] = {
        {1, "ECGameLogicGLGameStatus"},
        {2, "ECGameLogicGLControlPointChangedTeam"},
        {3, "ECGameLogicGLKilledBy"},
        {4, "ECGameLogicGLLowOnTickets"},
        {5, "ECGameLogicGLFailedToChangePosition"},
        {6, "ECGameLogicGLReset"},
        {7, "ECGameLogicGLStartApplyForCommander"},
        {8, "ECGameLogicGLChangedTeam"},
        {9, "ECGameLogicGLAssistKill"},
        {13, "ECGameLogicGLTinnitus"},
        {11, "ECGameLogicGLTeamDamage"},
        {10, "ECGameLogicGLReplenish"},
        {12, "ECGameLogicGLConquest"},
        {21, "ECGameLogicGLBonus"},
        {14, "ECGameLogicGLRevive"},
        {15, "ECGameLogicGLGameEventLocal"},
        {17, "ECGameLogicGLUAV"},
        {18, "ECGameLogicGLScan"},
        {22, "ECGameLogicGLUAVVehicleCreated"},
        {23, "ECGameLogicGLUAVVehicleDestroyed"},
        {20, "ECGameLogicGLTitanCoreExplosion"},
        {19, "ECGameLogicGLDogTag"},
    };
    for (const auto& [id, name] : names)
        events->registerEvent(core::kEventCategoryGameLogic, id, name);
}

// Joins the event manager, then builds the helper objects and publishes two of them, the
// remote-control and the target register, through global setters. The destructor undoes each of
// these steps. The base's handleEvent acts on the core category alone; the other two categories
// matter to an override.
GameLogic::GameLogic()
{
    if (core::EventManager* events = core::g_eventManager) {
        events->registerEventHandler(core::kEventCategoryCore, this, 10000);
        events->registerEventHandler(core::kEventCategoryGame, this, 0);
        events->registerEventHandler(core::kEventCategoryGameLogic, this, 0);
    }
    registerGameLogicEventNames();
    m_triggerManager = new TriggerManager();
    m_combatAreaManager = new CombatAreaManager();
    m_remoteControlled = new RemoteControlRegistry();
    setRemoteControlRegister(m_remoteControlled);
    m_targetRegister = new GameLogicTargetRegister(*this);
    setTargetRegister(m_targetRegister);
    m_ambientEffectAreas = new AmbientEffectAreaRegistry();
}

GameLogic::~GameLogic()
{
    // Leaves the event manager before anything is freed, so that no event reaches an object whose
    // members are already gone.
    if (core::EventManager* events = core::g_eventManager) {
        events->unregisterEventHandler(core::kEventCategoryGame, this);
        events->unregisterEventHandler(core::kEventCategoryCore, this);
        events->unregisterEventHandler(core::kEventCategoryGameLogic, this);
    }
    m_voip = VoipServerInfo();
    m_voip.quality = 3;
    delete m_triggerManager;
    m_triggerManager = nullptr;
    // Withdraws the register only if it is still this object's own. An old game logic kept alive
    // by another reference may be destroyed after its successor has published a register, and that
    // one must stay. The target register below follows the same rule.
    if (getRemoteControlRegister() == m_remoteControlled)
        setRemoteControlRegister(nullptr);
    delete m_remoteControlled;
    m_remoteControlled = nullptr;
    if (getTargetRegister() == m_targetRegister)
        setTargetRegister(nullptr);
    delete m_targetRegister;
    m_targetRegister = nullptr;
    // The titan manager outlives the game logic: it leaves the event
    // manager with it (its sync listener was registered at level load).
    TitanManager::getInstance().shutdown();
    dropVoiceMessages();
    delete m_combatAreaManager;
    m_combatAreaManager = nullptr;
    delete m_ambientEffectAreas;
    m_ambientEffectAreas = nullptr;
    // The flag is a member of the base, so it can still be read here although the derived part of
    // the object is already destroyed.
    if (m_isServer)
        VoteManager::destroyInstance();
    if (g_gameLogicBase == this)
        g_gameLogicBase = nullptr;
    if (g_gameLogic == this)
        g_gameLogic = nullptr;
}

int GameLogic::addRef()
{
    return ++m_refs;
}

int GameLogic::getRefCount()
{
    return m_refs;
}

int GameLogic::release()
{
    // The count starts at 1 for the creator. The new count goes into a local because the member
    // must not be read once the object has deleted itself.
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

void* GameLogic::queryInterface(int interfaceId)
{
    // The class has two bases, so the pointer is made an IGameLogic before it loses its type; a
    // caller has to cast the void pointer back to exactly that. No reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdGameLogic)
        return static_cast<IGameLogic*>(this);
    return nullptr;
}

bool GameLogic::init()
{
    if (world::g_objectTemplateManager)
        world::g_objectTemplateManager->setMarkNewTemplates();
    return true;
}

void GameLogic::update(float)
{
    // The titan manager's per-frame update does nothing (it is driven by
    // the server tick's step).
}

void GameLogic::addObjectCacheReservation(int templateId, int count, int max)
{
    // A template seen for the first time starts at 0. The cap applies to the sum, and a max of 0
    // means no cap: 6 reserved plus 5 with a max of 8 gives 8. A later call with a smaller max
    // also lowers what was reserved before.
    int& reserved = m_cacheReservations[templateId];
    reserved += count;
    if (max != 0 && reserved > max)
        reserved = max;
}

int GameLogic::getObjectCacheReservation(int templateId) const
{
    const auto it = m_cacheReservations.find(templateId);
    return it == m_cacheReservations.end() ? 0 : it->second;
}

// Records where the cached objects' network ids begin and end, as the next free id before and
// after the step. When the step is skipped, both keep their former values, -1 at first.
void GameLogic::fillObjectCache()
{
    const bool useCache =
        core::g_settingsRepository ? core::g_settingsRepository->getBool("GSUseObjectCache", true) : true;
    // A client also weighs the machine's memory; the dedicated server
    // always fills.
    if (useCache && m_isServer && g_networkManager) {
        g_networkManager->resetNextId();
        m_firstCachedNetworkId = static_cast<int>(g_networkManager->getNextFreeId());
        // The cached objects themselves are created by the game server's
        // object registration, which comes with the game server.
        if (world::g_objectManager)
            world::g_objectManager->processDestroyedObjects();
        g_networkManager->resetNextId();
        m_endCachedNetworkId = static_cast<int>(g_networkManager->getNextFreeId());
    }
    // Emptied whether or not the cache was used, so that the next level's reservations start from
    // zero.
    m_cacheReservations.clear();
}

void GameLogic::setTeamName(int team, const std::string& name)
{
    const auto old = m_nameByTeam.find(team);
    // The old name goes before the new one is entered. In the other order, changing only the case
    // of a name, say "Red" to "RED", would erase the entry just written, as both have the key
    // "red".
    if (old != m_nameByTeam.end())
        m_teamByName.erase(lowerTeamName(old->second));
    m_nameByTeam[team] = name;
    m_teamByName[lowerTeamName(name)] = team;
}

const std::string& GameLogic::getTeamName(int team) const
{
    const auto it = m_nameByTeam.find(team);
    return it == m_nameByTeam.end() ? gameLogicEmptyText() : it->second;
}

int GameLogic::getTeamByName(const std::string& name) const
{
    const auto it = m_teamByName.find(lowerTeamName(name));
    return it == m_teamByName.end() ? 0 : it->second;
}

// Each id should join once: a second call replaces the pointer in the map but adds the id to the
// group's list again, and the group would then yield that point twice.
void GameLogic::addControlPoint(IControlPoint* controlPoint)
{
    if (!controlPoint)
        return;
    const int id = controlPoint->getControlPointId();
    m_controlPoints[id] = controlPoint;
    m_controlPointGroups[controlPoint->getControlPointGroup()].push_back(id);
}

void GameLogic::removeControlPoint(IControlPoint* controlPoint)
{
    if (!controlPoint)
        return;
    const int id = controlPoint->getControlPointId();
    const auto found = m_controlPoints.find(id);
    // Another control point may have taken over the id; then the newcomer stays registered and the
    // call changes nothing.
    if (found == m_controlPoints.end() || found->second != controlPoint)
        return;
    m_controlPoints.erase(found);
    // The point must still report the group it joined with, because its id is looked for in that
    // group alone. An emptied group keeps its entry and still counts in getControlPointGroupCount.
    const auto group = m_controlPointGroups.find(controlPoint->getControlPointGroup());
    if (group == m_controlPointGroups.end())
        return;
    std::vector<int>& members = group->second;
    const auto member = std::find(members.begin(), members.end(), id);
    if (member != members.end())
        members.erase(member);
}

IControlPoint* GameLogic::findControlPoint(int id) const
{
    const auto found = m_controlPoints.find(id);
    return found == m_controlPoints.end() ? nullptr : found->second;
}

// The caller's list is not cleared first, and members appended before a failure stay in it, so on
// false the list may hold part of the group.
bool GameLogic::getControlPointsInGroup(int group, std::vector<IControlPoint*>& out) const
{
    const auto found = m_controlPointGroups.find(group);
    if (found == m_controlPointGroups.end())
        return true;
    for (int id : found->second) {
        IControlPoint* controlPoint = findControlPoint(id);
        if (!controlPoint)
            return false;
        out.push_back(controlPoint);
    }
    return true;
}

// Marks the player dead, tells the clients and then the local listeners, and on a server takes him
// out of what he controls. False means only that there was no player.
bool GameLogic::killPlayer(world::IPlayer* player, bool scriptEvents, bool flag)
{
    if (!player)
        return false;
    const bool wasAutoController = player->isAutoController();
    player->setIsAlive(false);
    // The death record: the player's index, the flag and three bytes of
    // padding.
    std::uint8_t record[8] = {};
    const std::int32_t index = player->getIndex();
    std::memcpy(record, &index, sizeof index);
    record[4] = flag ? 1 : 0;
    // The death of an auto-controlled player is not posted to clients; the local event below is
    // raised for him all the same.
    if (m_isServer && !wasAutoController) {
        if (IGameServerServices* services = getGameServerServices()) {
            auto* notice = new PostRemoteEvent(core::kEventCategoryNetwork, kNetworkEventPlayerDead, false, record,
                                               static_cast<int>(sizeof record), 0.0f);
            services->sendEventToAll(notice);
            notice->release();
        }
    }
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryGame, kGameEventPlayerDead, record);
    // The dead player lets go of what he controls, seat by seat down to his
    // soldier, whose body is then no one's (it is taken out of the game
    // after its time as a wreck); he no longer has a default vehicle. A
    // seat that does not let him go ends the walk.
    if (m_isServer) {
        if (IGameServer* server = findGameServer()) {
            world::IObject* controlled = player->getVehicle();
            // The walk ends at null, at the free camera, when an exit changes nothing, or after 8
            // exits. For a player in a vehicle, the first exit leaves him with his soldier and the
            // second takes him out of that too.
            for (int seats = 0; controlled && controlled != player->getFreeCamera() && seats < 8; ++seats) {
                server->exitVehicle(player, false, scriptEvents);
                world::IObject* next = player->getVehicle();
                if (next == controlled)
                    break;
                controlled = next;
            }
            player->setDefaultVehicle(nullptr);
        }
    }
    return true;
}

void GameLogic::killAllPlayers()
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return;
    // Works on a copy of the list, as each death runs event listeners and vehicle exits that could
    // change the players while the loop runs.
    const std::vector<world::IPlayer*> list = players->getPlayers();
    // killPlayer is virtual, so a derived game logic's own version runs here.
    for (world::IPlayer* player : list)
        killPlayer(player, false, true);
}

void GameLogic::resetPlayers()
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return;
    const std::vector<world::IPlayer*> list = players->getPlayers();
    for (world::IPlayer* player : list)
        player->resetForRound();
}

void GameLogic::setMaximumLevelViewDistance(float distance)
{
    // The setting is a whole number: 812.9 is stored as 812, and 5 becomes 20. The getter does not
    // clamp, so a value written to the setting by other means comes back as it is.
    const float clamped = std::clamp(distance, 20.0f, 3000.0f);
    if (core::g_settingsRepository)
        core::g_settingsRepository->setInt("GSViewDistance", static_cast<int>(clamped));
}

float GameLogic::getMaximumLevelViewDistance() const
{
    if (!core::g_settingsRepository)
        return 850.0f;
    return static_cast<float>(core::g_settingsRepository->getInt("GSViewDistance", 850));
}

math::Vec4 GameLogic::getFog()
{
    if (!core::g_settingsRepository)
        return math::Vec4();
    return core::g_settingsRepository->getVec4("GSFogStartEndAndBase", math::Vec4());
}

void GameLogic::setFog(const math::Vec4& fog)
{
    if (core::g_settingsRepository)
        core::g_settingsRepository->setVec4("GSFogStartEndAndBase", fog);
}

void GameLogic::setMapRect(float a, float b, float c, float d)
{
    m_mapRect[0] = a;
    m_mapRect[1] = b;
    m_mapRect[2] = c;
    m_mapRect[3] = d;
    // Setting a rectangle also raises the flag, even from reset with its default of 0, 0, 512,
    // 512. A caller that wants it lowered must call setMapRectFlag afterwards.
    m_mapRectFlag = true;
}

void GameLogic::getMapRect(float& a, float& b, float& c, float& d) const
{
    a = m_mapRect[0];
    b = m_mapRect[1];
    c = m_mapRect[2];
    d = m_mapRect[3];
}

void GameLogic::setKit(int team, int kit, const std::string& kitTemplate, const std::string& second,
                       const std::string& third)
{
    const int key = team * 256 + kit;
    m_kitTemplates[key] = kitTemplate;
    m_kitSeconds[key] = second;
    m_kitThirds[key] = third;
}

// Looks the template up by name once per team and kit, then answers from the cache.
world::IObjectTemplate* GameLogic::getKitTemplate(int team, int kit)
{
    const int key = team * 256 + kit;
    const auto cached = m_kitCache.find(key);
    if (cached != m_kitCache.end())
        return cached->second;
    const std::string* name = kitLookup(m_kitTemplates, team, kit);
    // A kit without a name is not cached, so it can still be set and found later.
    if (!name)
        return nullptr;
    world::IObjectTemplate* found =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(*name) : nullptr;
    // A failed lookup is cached as well, and the name is not searched again while the entry
    // stands. The kit must therefore be named and its template present before the first call for
    // that pair.
    m_kitCache[key] = found;
    return found;
}

std::string GameLogic::getKitTemplateName(int team, int kit) const
{
    const std::string* name = kitLookup(m_kitTemplates, team, kit);
    return name ? *name : std::string();
}

std::string GameLogic::getKitSecondName(int team, int kit) const
{
    const std::string* name = kitLookup(m_kitSeconds, team, kit);
    return name ? *name : std::string();
}

std::string GameLogic::getKitThirdName(int team, int kit) const
{
    const std::string* name = kitLookup(m_kitThirds, team, kit);
    return name ? *name : std::string();
}

float GameLogic::getSecondsUntilStart() const
{
    const int now = static_cast<int>(core::getTick());
    // The clock runs at 30 ticks a second: at tick 100 with the phase ending at tick 190, 90 ticks
    // remain, which is 3 seconds.
    if (now < m_phaseEndTick)
        return static_cast<float>(m_phaseEndTick - now) / 30.0f;
    return 0.0f;
}

int GameLogic::getDamageTypeEvent(int damageType) const
{
    const auto it = m_damageTypeEvents.find(damageType);
    return it == m_damageTypeEvents.end() ? 61 : it->second;
}

world::IObject* GameLogic::findObjectSpawner(int id) const
{
    const auto it = m_spawners.find(id);
    return it == m_spawners.end() ? nullptr : it->second;
}

void GameLogic::setTeamLanguage(int team, const std::string& language)
{
    // Two entries for teams 1 and 2, hence the shift by one; other numbers are ignored. The flags
    // below have a third entry for team 0 and use the team number directly.
    if (team == 1 || team == 2)
        m_teamLanguages[team - 1] = language;
}

const std::string& GameLogic::getTeamLanguage(int team) const
{
    return (team == 1 || team == 2) ? m_teamLanguages[team - 1] : gameLogicEmptyText();
}

void GameLogic::setTeamFlag(int team, const std::string& flag)
{
    if (team >= 0 && team <= 2)
        m_teamFlags[team] = flag;
}

const std::string& GameLogic::getTeamFlag(int team) const
{
    return (team >= 0 && team <= 2) ? m_teamFlags[team] : gameLogicEmptyText();
}

void GameLogic::setBeforeSpawnCamera(const math::Vec3& position, const math::Vec3& rotation)
{
    m_beforeSpawnPosition = position;
    m_beforeSpawnRotation = rotation;
    // Placing the local player's free camera comes with the player class;
    // a dedicated server has no local player.
}

void GameLogic::placeFreeCamera(world::IPlayer*)
{
    // The free camera is the player class's; a player without one is left
    // as it is.
}

// Stores the status, posts it to the clients and raises it locally, both with the same delay. The
// stored value changes at once, so with a delay getGameStatus is ahead of the event.
void GameLogic::setGameStatus(int status, float delay)
{
    m_gameStatus = status;
    // Every client in a state above 0 posts the same event on its side.
    if (IGameServerServices* services = getGameServerServices()) {
        const std::int32_t value = status;
        auto* event = new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLGameStatus, false, &value,
                                          static_cast<int>(sizeof value), delay);
        services->sendEventToAll(event);
        event->release();
    }
    if (core::g_eventManager) {
        int value = status;
        if (delay <= 0.0f) {
            // Delivered within this call, so a pointer to the local variable is enough.
            core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, ECGameLogicGLGameStatus, &value, delay);
        } else {
            // A queued event outlives this call: it carries its own copy.
            core::g_eventManager->sendEvent(core::kEventCategoryGameLogic,
                                            new StatusEvent(ECGameLogicGLGameStatus, status), delay);
        }
    }
}

// Brings the game back to the start of a round without reloading the level. The order matters:
// players die and leave their vehicles before destroyed objects are swept, and the registries are
// checked only after the objects have been reset.
void GameLogic::reset()
{
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryGameLogic, ECGameLogicGLReset, nullptr);
    killAllPlayers();
    if (world::g_objectManager)
        world::g_objectManager->processDestroyedObjects();
    resetPlayers();
    resetObjects();
    // Vehicles placed with the level outlive the reset and serve the next
    // round: they stay listed, or the use key and the upkeep would never find
    // them again.
    Registry kept;
    for (auto it = m_pcos.begin(); it != m_pcos.end();) {
        world::IObject* object =
            world::g_objectManager ? world::g_objectManager->getObjectById(static_cast<std::uint32_t>(it->first)) : nullptr;
        // The object is fetched from the manager by id, and the listed pointer is only compared,
        // as it may belong to an object already gone. Only a match that is a level object and not
        // destroyed is kept.
        if (object == it->second && isLevelObject(object) && !object->isObjectDestroyed()) {
            kept.insert(*it);
            it = m_pcos.erase(it);
        } else {
            ++it;
        }
    }
    // Checks that a round could leave behind: reported at the log level, the
    // game goes on with the registries emptied (the level's own vehicles
    // stay, as above).
    if (!m_pcos.empty()) {
        core::DebugMessage(core::DLLog, kGameLogicSource, __LINE__, "m_pcoMap.empty()").stream()
            << "m_pcoMap not empty after gameLogic::reset()";
    }
    // Replaces the leftovers with the kept vehicles, so the entries of the finished round vanish
    // in the same step.
    m_pcos = std::move(kept);
    if (!m_projectiles.empty()) {
        core::DebugMessage(core::DLLog, kGameLogicSource, __LINE__, "m_projectileMap.empty()").stream()
            << "m_projectileMap not empty after gameLogic::reset()";
        m_projectiles.clear();
    }
    // Phase end ticks are measured on this clock, and reset leaves m_phaseEndTick alone, so a
    // phase for the new round has to be set against the restarted count.
    core::setTick(0);
    core::setGameTime(0.0);
    // The squads keep their members; commanders, offers and orders go.
    if (g_squadManager)
        g_squadManager->reset();
    setMapRect(0.0f, 0.0f, 512.0f, 512.0f);
    if (m_isServer)
        VoteManager::getInstance().resetVotes();
    // The titans of a loaded level start the round again.
    if (m_levelLoaded)
        TitanManager::getInstance().init();
}

void GameLogic::handleEvent(int category, int eventId, core::Event*, void* data)
{
    // Listeners are registered for three categories whose event ids overlap, so the category must
    // be checked before the id means anything.
    if (category != core::kEventCategoryCore)
        return;
    switch (eventId) {
    case core::ECCoreCEPreLoad:
        if (io::g_mainConsole) {
            // The script gets eight empty arguments, and its result text is dropped.
            const std::string arguments[8];
            std::string result;
            io::g_mainConsole->runNested("GameLogicInit.con", arguments, 8, result);
        }
        break;
    case core::ECCoreCEPostLoad: {
        // The name-tag manager's team names come with the name-tag manager.
        fillObjectCache();
        const IGameSettings& settings = gameSettings();
        setMaxUnlockLevel(settings.getMaxUnlockLevel());
        setMinUnlockLevel(settings.getMinUnlockLevel());
        break;
    }
    case core::ECCoreCEUpdateLoadStats:
        // The payload has to be a LoadStat step; an event without one is ignored.
        if (data && core::g_loadStat)
            core::g_loadStat->setProgress(static_cast<const core::LoadStat::Step*>(data));
        break;
    case core::ECCoreCEResourcesLoaded:
        finishLoadProgress();
        break;
    case core::ECCoreCEAbortLoadLevel:
        // Only leaves a mark: nothing is stopped here, and the loading code has to ask
        // isLoadAborted.
        m_abortLoading = true;
        break;
    default:
        break;
    }
}

void GameLogic::markLevelObject(world::IObject* object)
{
    if (object)
        m_levelObjects.insert(object->getObjectId());
}

bool GameLogic::isLevelObject(world::IObject* object) const
{
    return object && m_levelObjects.count(object->getObjectId()) != 0;
}

GameLogic* getGameLogic()
{
    // g_gameLogic can be replaced or cleared on its own. Without the comparison, the typed pointer
    // could then name an object that is no longer the current one.
    return (g_gameLogicBase && g_gameLogic == g_gameLogicBase) ? g_gameLogicBase : nullptr;
}

GameLogic* createGameLogic(int classId)
{
    if (g_gameLogic) {
        // Both globals are cleared before the release, so code that runs during the old object's
        // destruction gets null from getGameLogic instead of a half-destroyed object. If creation
        // then fails, they stay null and the old game is not restored.
        IGameLogic* old = g_gameLogic;
        g_gameLogic = nullptr;
        g_gameLogicBase = nullptr;
        old->release();
    }
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return nullptr;
    auto* logic = static_cast<IGameLogic*>(classes->createObject(classId, kIdGameLogic));
    if (!logic)
        return nullptr;
    // Every class answering 120005 here is built on the base.
    g_gameLogicBase = static_cast<GameLogic*>(logic);
    g_gameLogic = logic;
    return g_gameLogicBase;
}

GameLogic* getServerGameLogic()
{
    if (!core::g_settingsRepository || !core::g_settingsRepository->getBool("GSIsServer", false))
        return nullptr;
    return getGameLogic();
}

float clampedAcos(float x)
{
    // Rounding can push the dot product of two unit vectors slightly past 1, for example to
    // 1.0000001, where acos gives NaN; clamped, the angle is 0.
    return std::acos(std::clamp(x, -1.0f, 1.0f));
}

} // namespace game
