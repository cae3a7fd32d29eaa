/*
 * Creates, finds and drops spawn groups by id, holding one reference to each in an ordered map
 * beside a list of bare spawn point pointers. Creation goes through makeGroup, which settles the
 * network id and registers the group, and removal through dropGroup, which unregisters and
 * releases it. On the server makeCreateEvent turns a group into an event for the clients; on a
 * client the same values arrive through createGroupFromServer and become a local copy. The
 * program's one instance is made by createProgramSpawnManager, which needs the class manager to
 * exist first.
 */
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"

#include <algorithm>

namespace game {

namespace {

// Groups below 192 take network ids 515 to 577, the others id + 386.
constexpr int kSpawnManagerFirstLowNetworkId = 515;
constexpr int kSpawnManagerLastLowNetworkId = 577;
// Places the high groups directly after the low range: 192 + 386 = 578 and 255 + 386 = 641, which
// is kLastSpawnGroupNetworkId. Changing one range means checking the other, or two groups could
// claim the same network id.
constexpr std::uint32_t kSpawnManagerHighNetworkOffset = 386;

SpawnManager* g_programSpawnManager = nullptr;

// Without a game logic the answer is false, so the server-only operations below do nothing until
// one exists.
bool spawnManagerIsServer()
{
    return g_gameLogic && g_gameLogic->isServer();
}

int spawnManagerWorldSize(const char* name)
{
    return core::g_settingsRepository ? core::g_settingsRepository->getInt(name, 1024) : 1024;
}

// Takes over the caller's reference: the event is released even when there are no server services
// to send it, so callers must not touch it afterwards.
void spawnManagerSendToReadyClients(NetworkEvent* event)
{
    if (IGameServerServices* services = getGameServerServices())
        services->sendEventToReadyClients(event);
    event->release();
}

} // namespace

SpawnManager::SpawnManager() = default;

SpawnManager::~SpawnManager()
{
    for (auto it = m_groups.begin(); it != m_groups.end();)
        dropGroup(it++);
    if (g_spawnManager == this)
        g_spawnManager = nullptr;
}

// The result is an untyped pointer, so it must be cast back to exactly the type returned here.
// With two bases the addresses can differ, which is why the first case converts explicitly. No
// reference is added.
void* SpawnManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted)
        return static_cast<core::IRefCounted*>(this);
    if (interfaceId == kIdSpawnManager)
        return this;
    return nullptr;
}

// Asks the groups themselves as well as the network manager, so an id given to a group counts as
// held even when no network manager exists to register it.
bool SpawnManager::networkIdHeld(int networkId) const
{
    for (const auto& [id, group] : m_groups)
        if (group->getNetworkId() == networkId)
            return true;
    return g_networkManager && g_networkManager->lookupIdEntry(static_cast<std::uint16_t>(networkId)) != nullptr;
}

// The group id must not be in the map yet: the entry is overwritten without a check, and the old
// group would lose its owner. Callers look the id up first. A negative givenNetworkId means
// "choose one"; a group built with a given id is a client's copy and is never announced from here.
SpawnGroup* SpawnManager::makeGroup(std::uint32_t groupId, int givenNetworkId, bool announce)
{
    if (groupId > kLastSpawnGroupId) {
        QV_LOG << "SpawnManager: spawn group " << groupId << " refused: group ids end at " << kLastSpawnGroupId;
        return nullptr;
    }
    int networkId = givenNetworkId;
    if (networkId < 0) {
        // Low group ids run from 0 to 191 but share just 63 network ids (515 to 577), so the id
        // can't be computed from the group id and the first one not held is taken. With 515 and
        // 516 held, the next group gets 517.
        if (groupId < kFirstFreeSpawnGroupId) {
            for (int candidate = kSpawnManagerFirstLowNetworkId; candidate <= kSpawnManagerLastLowNetworkId;
                 ++candidate)
                if (!networkIdHeld(candidate)) {
                    networkId = candidate;
                    break;
                }
            if (networkId < 0) {
                QV_LOG << "SpawnManager: spawn group " << groupId << " refused: all "
                       << (kSpawnManagerLastLowNetworkId - kSpawnManagerFirstLowNetworkId + 1)
                       << " network ids of groups below " << kFirstFreeSpawnGroupId << " are held";
                return nullptr;
            }
        } else {
            networkId = static_cast<int>(groupId + kSpawnManagerHighNetworkOffset);
        }
    }
    auto* group = new SpawnGroup(groupId, givenNetworkId < 0 && spawnManagerIsServer());
    // The map takes over the reference the group is born with; dropGroup gives it back.
    m_groups[groupId] = group;
    group->setNetworkId(static_cast<std::uint16_t>(networkId));
    // The state ring is prepared before registration, so the network manager never receives a
    // group whose records are not filled.
    group->attach(nullptr);
    group->priority = -1.0f;
    if (g_networkManager)
        g_networkManager->registerNetworkable(group, static_cast<std::uint16_t>(networkId));
    if (announce && givenNetworkId < 0 && spawnManagerIsServer())
        spawnManagerSendToReadyClients(makeCreateEvent(*group));
    return group;
}

// The flags go out as available to a human player, AI only, has members; createGroupFromServer
// reads them back in that order. Height is not sent, and x and z shrink to a byte each, so client
// and server need the same world size settings to agree on the place.
NetworkEvent* SpawnManager::makeCreateEvent(SpawnGroup& group)
{
    auto* event = new CreateSpawnGroupEvent();
    const math::Vec3 p = group.getPosition();
    event->groupId = static_cast<int>(group.getGroupId());
    event->team = group.getTeam();
    event->flags[0] = group.isAvailable(false);
    event->flags[1] = group.getAiOnly();
    event->flags[2] = group.getHasMembers();
    event->positionX = quantiseSpawnGroupCoordinate(p.x, spawnManagerWorldSize("GLSWorldSizeX"));
    event->positionZ = quantiseSpawnGroupCoordinate(p.z, spawnManagerWorldSize("GLSWorldSizeZ"));
    event->networkId = group.getNetworkId();
    return event;
}

// The pointer is copied out before the erase invalidates the iterator, and the group leaves the
// network manager before its reference goes, as the release may destroy it.
void SpawnManager::dropGroup(std::map<std::uint32_t, SpawnGroup*>::iterator it)
{
    SpawnGroup* group = it->second;
    m_groups.erase(it);
    if (g_networkManager && group->id != 0)
        g_networkManager->unregisterObject(group->getNetworkId());
    group->release();
}

// The list and the group are changed only once a group is certain, so a false return leaves the
// point unlisted. A point whose own group is negative fails here too: -1 becomes 4294967295, which
// makeGroup refuses as above 255.
bool SpawnManager::addSpawnPoint(ISpawnPoint* point, std::uint32_t groupId)
{
    if (!point || !spawnManagerIsServer())
        return false;
    SpawnGroup* group = nullptr;
    bool created = false;
    if (groupId == kNoSpawnGroup) {
        const std::uint32_t own = static_cast<std::uint32_t>(point->getGroup());
        group = getGroup(own);
        if (!group) {
            group = makeGroup(own, -1, false);
            created = group != nullptr;
        }
        if (group)
            group->setControlPointId(point->getControlPointId());
        // A level's control point usually comes before its spawn points and
        // has handed its team out already: the new group takes it now, so
        // that the clients are told the group's team, not "none yet".
        if (created)
            if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic)) {
                const auto& points = logic->getControlPoints();
                auto owner = points.find(point->getControlPointId());
                if (owner != points.end() && owner->second)
                    group->setTeam(owner->second->getTeam());
            }
    } else {
        group = getGroup(groupId);
        point->setGroup(static_cast<int>(groupId));
    }
    if (!group)
        return false;
    m_spawnPoints.push_back(point);
    group->addMember(point);
    // Sent after the point has joined, because the event carries a position and the group's
    // position comes from its points.
    if (created)
        spawnManagerSendToReadyClients(makeCreateEvent(*group));
    return true;
}

void SpawnManager::removeSpawnPoint(ISpawnPoint* point)
{
    if (!point)
        return;
    if (SpawnGroup* group = getGroup(static_cast<std::uint32_t>(point->getGroup())))
        group->removeMember(point);
    auto it = std::find(m_spawnPoints.begin(), m_spawnPoints.end(), point);
    if (it != m_spawnPoints.end())
        m_spawnPoints.erase(it);
}

void SpawnManager::clear()
{
    // The iterator steps on before dropGroup erases the entry it stood at; a map erase leaves the
    // other iterators valid. No remove events are sent from here.
    for (auto it = m_groups.begin(); it != m_groups.end();)
        dropGroup(it++);
    m_controlPointGroups.clear();
    m_nextControlPointGroupId = 1;
}

void SpawnManager::removeGroup(std::uint32_t groupId)
{
    if (!spawnManagerIsServer())
        return;
    auto it = m_groups.find(groupId);
    if (it == m_groups.end())
        return;
    // The event is built while the group still exists, since it needs the group's network id.
    spawnManagerSendToReadyClients(
        new RemoveSpawnGroupEvent(static_cast<int>(groupId), it->second->getNetworkId()));
    dropGroup(it);
}

void SpawnManager::removeGroupLocally(std::uint32_t groupId)
{
    auto it = m_groups.find(groupId);
    if (it != m_groups.end())
        dropGroup(it);
}

SpawnGroup* SpawnManager::getGroup(std::uint32_t groupId) const
{
    auto it = m_groups.find(groupId);
    return it == m_groups.end() ? nullptr : it->second;
}

const std::vector<std::uint32_t>& SpawnManager::getGroupsOfTeam(int team)
{
    m_listing.clear();
    for (const auto& [id, group] : m_groups)
        if (group->getTeam() == team && group->getHasMembers())
            m_listing.push_back(id);
    return m_listing;
}

// For example, a group of squad 3 is listed for an ordinary member of squad 3 on the same team,
// but not for that squad's leader or a member of squad 4. A group with squad -1 is open to the
// whole team. A null player gets an empty list.
const std::vector<std::uint32_t>& SpawnManager::getGroupsForPlayer(world::IPlayer* player)
{
    m_listing.clear();
    if (!player)
        return m_listing;
    const bool ai = player->hasFlags({world::PFIsAi, 0});
    for (const auto& [id, group] : m_groups) {
        if (group->getTeam() != player->getTeam())
            continue;
        if (group->getAiOnly() && !ai)
            continue;
        // A squad's group serves its members; its leader spawns elsewhere
        // (no squad here offers its leader a spawn at his own group).
        if (group->getSquadId() != -1 &&
            (group->getSquadId() != player->getSquadId() || player->isSquadLeader()))
            continue;
        if (!group->getHasMembers())
            continue;
        m_listing.push_back(id);
    }
    return m_listing;
}

// Looks at the spawn points actually held rather than the has-members flag that the listings use.
// Groups whose team may not change don't count.
bool SpawnManager::hasUsableGroupOfOtherTeam(int team) const
{
    for (const auto& [id, group] : m_groups)
        if (group->getTeam() != team && !group->getSpawnPoints().empty() && group->getTeamChangeable())
            return true;
    return false;
}

std::uint32_t SpawnManager::firstFreeGroupId() const
{
    for (std::uint32_t id = kFirstFreeSpawnGroupId; id <= kLastSpawnGroupId; ++id)
        if (!m_groups.count(id))
            return id;
    return kNoSpawnGroup;
}

// On a client nothing is created, so the id is merely the lowest one free at the moment and a
// second call can return the same one.
std::uint32_t SpawnManager::createFreeGroup()
{
    const std::uint32_t id = firstFreeGroupId();
    if (id != kNoSpawnGroup && spawnManagerIsServer() && !makeGroup(id, -1))
        return kNoSpawnGroup;
    return id;
}

std::uint32_t SpawnManager::createGroup(std::uint32_t groupId)
{
    if (m_groups.count(groupId))
        return kNoSpawnGroup;
    if (spawnManagerIsServer() && !makeGroup(groupId, -1))
        return kNoSpawnGroup;
    return groupId;
}

// Numbers are handed out in the order the pairs are first asked for: (5, 0) gets 1, (5, 1) gets 2,
// and (5, 0) asked again still gets 1. This reserves a number and makes no group; addSpawnPoint
// does that when a point arrives.
std::uint32_t SpawnManager::getControlPointGroupId(int controlPointId, int groupNumber)
{
    const auto key = std::make_pair(controlPointId, groupNumber);
    auto it = m_controlPointGroups.find(key);
    if (it != m_controlPointGroups.end())
        return it->second;
    const std::uint32_t id = m_nextControlPointGroupId++;
    m_controlPointGroups[key] = id;
    return id;
}

// An event for a group already present just refreshes its values, and its network id is then not
// examined. The range and held checks guard new copies, before the id is narrowed to 16 bits in
// makeGroup.
std::uint32_t SpawnManager::createGroupFromEvent(std::uint32_t groupId, int networkId, int team, bool available,
                                                 bool aiOnly, bool hasMembers, int xByte, int zByte)
{
    SpawnGroup* group = getGroup(groupId);
    if (!group) {
        if (networkId < kFirstSpawnGroupNetworkId || networkId > kLastSpawnGroupNetworkId ||
            networkIdHeld(networkId))
            return kNoSpawnGroup;
        group = makeGroup(groupId, networkId);
        if (!group)
            return kNoSpawnGroup;
    }
    group->setHasMembers(hasMembers);
    group->setTeam(team);
    group->setEnabled(available);
    group->setAiOnly(aiOnly);
    group->setPosition(math::Vec3(
        dequantiseSpawnGroupCoordinate(static_cast<std::uint8_t>(xByte & 0xff), spawnManagerWorldSize("GLSWorldSizeX")),
        0.0f,
        dequantiseSpawnGroupCoordinate(static_cast<std::uint8_t>(zByte & 0xff), spawnManagerWorldSize("GLSWorldSizeZ"))));
    return groupId;
}

bool SpawnManager::sendGroupsTo(ServerConnection* connection)
{
    if (!connection)
        return true;
    for (const auto& [id, group] : m_groups)
        connection->queueJoinEvent(makeCreateEvent(*group));
    return true;
}

ISpawnGroup* SpawnManager::findSpawnGroup(int id)
{
    return id < 0 ? nullptr : getGroup(static_cast<std::uint32_t>(id));
}

// Callers must have checked that this is the server and that the id is free: the event is sent
// here without a further test.
SpawnGroup* SpawnManager::makeSquadGroup(std::uint32_t groupId, int team, int squadId)
{
    // Announced once it has its owner's team and squad, so that the clients
    // are told those rather than "none yet".
    SpawnGroup* group = makeGroup(groupId, -1, false);
    if (!group)
        return nullptr;
    group->setTeam(team);
    group->setSquadId(squadId);
    spawnManagerSendToReadyClients(makeCreateEvent(*group));
    return group;
}

int SpawnManager::createSquadSpawnGroup(int team, int squadId)
{
    const std::uint32_t id = firstFreeGroupId();
    if (id == kNoSpawnGroup || !spawnManagerIsServer() || !makeSquadGroup(id, team, squadId))
        return -1;
    return static_cast<int>(id);
}

// Takes the squad before the team, the reverse of createSquadSpawnGroup; both are ints, so a swap
// would compile. On a client a missing group is left missing, while an existing one is updated in
// place.
void SpawnManager::restoreSquadSpawnGroup(int groupId, int squadId, int team)
{
    if (groupId < 0)
        return;
    const auto id = static_cast<std::uint32_t>(groupId);
    if (!m_groups.count(id) && spawnManagerIsServer()) {
        makeSquadGroup(id, team, squadId);
        return;
    }
    if (SpawnGroup* group = getGroup(id)) {
        group->setTeam(team);
        group->setSquadId(squadId);
    }
}

void SpawnManager::addSpawnPointToGroup(int groupId, world::IObject* point)
{
    if (groupId < 0 || !point)
        return;
    if (auto* spawnPoint = static_cast<ISpawnPoint*>(point->queryInterface(kIdSpawnPoint)))
        addSpawnPoint(spawnPoint, static_cast<std::uint32_t>(groupId));
}

// True means the squad has a group, not that it has a point: for a group without points the entry
// stays as reset. The object field is null when the point is not a SpawnPoint.
bool SpawnManager::findSquadSpawnPoint(int team, int squadId, SquadSpawnPointEntry& entry)
{
    entry = SquadSpawnPointEntry();
    if (squadId <= 0)
        return false;
    for (const auto& [id, group] : m_groups) {
        if (id < kFirstFreeSpawnGroupId || !group || group->getTeam() != team || group->getSquadId() != squadId)
            continue;
        // The squad's point is the first its group holds.
        if (!group->getSpawnPoints().empty()) {
            entry.point = group->getSpawnPoints().front();
            entry.object = dynamic_cast<SpawnPoint*>(entry.point);
            entry.active = entry.point->isLinkedToCarrier();
        }
        return true;
    }
    return false;
}

int SpawnManager::allocateFreeGroup()
{
    if (!spawnManagerIsServer())
        return -1;
    const std::uint32_t id = createFreeGroup();
    return id == kNoSpawnGroup ? -1 : static_cast<int>(id);
}

void SpawnManager::setGroupEnabled(int groupId, bool enabled)
{
    if (SpawnGroup* group = groupId < 0 ? nullptr : getGroup(static_cast<std::uint32_t>(groupId)))
        group->setEnabled(enabled);
}

void SpawnManager::setGroupTeam(int groupId, int team)
{
    if (SpawnGroup* group = groupId < 0 ? nullptr : getGroup(static_cast<std::uint32_t>(groupId)))
        group->setTeam(team);
}

void SpawnManager::releaseGroup(int groupId)
{
    if (groupId >= 0)
        removeGroup(static_cast<std::uint32_t>(groupId));
}

void SpawnManager::createGroupFromServer(int groupId, int team, const bool (&flags)[3], int x, int z, int networkId)
{
    if (groupId >= 0)
        createGroupFromEvent(static_cast<std::uint32_t>(groupId), networkId, team, flags[0], flags[1], flags[2], x, z);
}

void SpawnManager::removeGroupFromServer(int groupId)
{
    if (groupId >= 0)
        removeGroupLocally(static_cast<std::uint32_t>(groupId));
}

SpawnManager* createProgramSpawnManager()
{
    // The earlier manager goes first, even if the class manager then turns out to be missing and
    // null is returned.
    releaseProgramSpawnManager();
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return nullptr;
    g_programSpawnManager = static_cast<SpawnManager*>(classes->createObject(kClassIdSpawnManager, kIdSpawnManager));
    if (g_programSpawnManager)
        g_spawnManager = g_programSpawnManager;
    return g_programSpawnManager;
}

void releaseProgramSpawnManager()
{
    SpawnManager* manager = g_programSpawnManager;
    // Both globals are cleared before the release, so neither leads to the manager while it is
    // being destroyed, or afterwards if another reference keeps it alive.
    g_programSpawnManager = nullptr;
    if (!manager)
        return;
    if (g_spawnManager == manager)
        g_spawnManager = nullptr;
    manager->release();
}

SpawnManager* getProgramSpawnManager()
{
    return g_programSpawnManager;
}

} // namespace game
