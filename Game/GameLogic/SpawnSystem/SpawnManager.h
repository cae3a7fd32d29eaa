#pragma once
// The spawn manager: the one registry of spawn points and spawn groups.
// Spawn points join a group by their group id (or the group their control
// point and group number share); squads and vehicles take free groups. On
// the server every group is announced to the ready clients and kept current
// as a networkable under a reserved network id; a client builds its copies
// from the server's announcements.

#include "Core/IRefCounted.h"
#include "Game/Common/ISpawnManager.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace world {
class IPlayer;
}

namespace game {

class SpawnGroup;
class NetworkEvent;

constexpr int kIdSpawnManager = 50310;
constexpr int kClassIdSpawnManager = 50311;
// The group id "none": the point's own group is asked.
constexpr std::uint32_t kNoSpawnGroup = 0xffffffffu;

class SpawnManager final : public core::RefCounted<core::IRefCounted>, public ISpawnManager {
public:
    SpawnManager();

    void* queryInterface(int interfaceId) override;

    // Server only (false on a client or for null): with kNoSpawnGroup the
    // point's own group, created when missing and given the point's control
    // point id; with an id, that group when it exists (the point is told).
    bool addSpawnPoint(ISpawnPoint* point, std::uint32_t groupId);
    void removeSpawnPoint(ISpawnPoint* point);
    // Every group goes (network ids released); the control point groups
    // start again at 1. The spawn points stay listed.
    void clear() override;
    // Server only: the clients are told, the group goes.
    void removeGroup(std::uint32_t groupId);
    SpawnGroup* getGroup(std::uint32_t groupId) const;
    // Ids in id order; valid until the next listing call.
    const std::vector<std::uint32_t>& getGroupsOfTeam(int team);
    const std::vector<std::uint32_t>& getGroupsForPlayer(world::IPlayer* player);
    bool hasUsableGroupOfOtherTeam(int team) const;
    // The lowest free id of 192 to 255, created at once on the server;
    // kNoSpawnGroup when none is free.
    std::uint32_t createFreeGroup();
    // The id, or kNoSpawnGroup when the id is taken or refused.
    std::uint32_t createGroup(std::uint32_t groupId);
    const std::map<std::uint32_t, SpawnGroup*>& getGroups() const { return m_groups; }
    std::uint32_t getControlPointGroupId(int controlPointId, int groupNumber);
    // A client's copy of a server's group; kNoSpawnGroup when the event
    // names a network id outside the groups' range or one already held.
    std::uint32_t createGroupFromEvent(std::uint32_t groupId, int networkId, int team, bool available, bool aiOnly,
                                       bool hasMembers, int xByte, int zByte);
    void removeGroupLocally(std::uint32_t groupId);
    bool sendGroupsTo(ServerConnection* connection) override;
    const std::vector<ISpawnPoint*>& getSpawnPoints() const { return m_spawnPoints; }

    // The game rules' view.
    ISpawnGroup* findSpawnGroup(int id) override;
    int createSquadSpawnGroup(int team, int squadId) override;
    void restoreSquadSpawnGroup(int groupId, int squadId, int team) override;
    void addSpawnPointToGroup(int groupId, world::IObject* point) override;
    int allocateFreeGroup() override;
    void setGroupEnabled(int groupId, bool enabled) override;
    void setGroupTeam(int groupId, int team) override;
    void releaseGroup(int groupId) override;
    bool findSquadSpawnPoint(int team, int squadId, SquadSpawnPointEntry& entry) override;
    void createGroupFromServer(int groupId, int team, const bool (&flags)[3], int x, int z, int networkId) override;
    void removeGroupFromServer(int groupId) override;

    // The create event of a group as a client would receive it.
    NetworkEvent* makeCreateEvent(SpawnGroup& group);

private:
    ~SpawnManager() override;

    // Makes, registers and (from the server, without a network id given,
    // unless told to wait) announces a group; null when refused.
    SpawnGroup* makeGroup(std::uint32_t groupId, int givenNetworkId, bool announce = true);
    // The lowest id from 192 that no group holds, or kNoSpawnGroup.
    std::uint32_t firstFreeGroupId() const;
    // A squad's group made, given its team and squad, and announced.
    SpawnGroup* makeSquadGroup(std::uint32_t groupId, int team, int squadId);
    bool networkIdHeld(int networkId) const;
    void dropGroup(std::map<std::uint32_t, SpawnGroup*>::iterator it);

    std::vector<ISpawnPoint*> m_spawnPoints;
    std::map<std::uint32_t, SpawnGroup*> m_groups;
    std::map<std::pair<int, int>, std::uint32_t> m_controlPointGroups;
    std::uint32_t m_nextControlPointGroupId = 1;
    std::vector<std::uint32_t> m_listing;
};

// The program's spawn manager: made through the class manager once the
// modules exist (an earlier one released), published in g_spawnManager.
SpawnManager* createProgramSpawnManager();
void releaseProgramSpawnManager();
SpawnManager* getProgramSpawnManager();

} // namespace game
