#pragma once
// The registry of every player of the running game: it creates player
// objects of the standard player class, files them by index and by name
// (names compared without regard to case), and answers the counts, the
// filtered and ordered lists and the team choices that the game server, the
// game logic and the squads need. The filtered and ordered result lists are
// owned by the manager and overwritten by the next call of the same kind.
//
// One object, the named singleton "PlayerManager" (class 50036), published
// in world::g_playerManager and as the network layer's players service.

#include "Game/GameLogic/IGamePlayerManager.h"
#include "IO/Network/NetServices.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

constexpr int kClassIdStandardPlayer = 50154;

class PlayerManager final : public IGamePlayerManager, public net::INetPlayers {
public:
    using PlayerList = std::vector<world::IPlayer*>;

    PlayerManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    void addPlayer(world::IPlayer* player);
    void removePlayer(world::IPlayer* player);
    void removePlayerIndex(int index);
    world::IPlayer* getPlayerByName(const std::string& name) override;
    world::IPlayer* getPlayer(int index) override;
    // The next higher index, wrapping to the lowest; null for an index that
    // is not filed.
    world::IPlayer* getNextPlayer(int index);
    world::IPlayer* findPlayerByProfileId(std::uint32_t profileId);
    // The name, else an all-digit text as an index; an empty text finds
    // nobody.
    world::IPlayer* getPlayerByNameOrIndex(const std::string& text);
    world::IPlayer* getLocalPlayer() override { return m_localPlayer; }
    world::IPlayer* setLocalPlayerIndex(int index);
    void setLocalPlayer(world::IPlayer* player);

    const PlayerList& getPlayersOfTeam(int team);
    const std::vector<world::IPlayer*>& getPlayers() override { return m_players; }
    const PlayerList& getAutoControllerPlayers() const override { return m_autoControllers; }
    const PlayerList& getPlayersOfTeamByScore(int team);
    const PlayerList& getPlayersByScore();
    const PlayerList& getPlayersOfTeamByRank(int team);
    const PlayerList& getPlayersByRank();
    const PlayerList& getPlayersInSquad(int team, int squad);
    const PlayerList& getPlayersInSquadByScore(int team, int squad);
    const PlayerList& getPlayersInSquadByRank(int team, int squad);
    const PlayerList& getSquadLeaders(int team);

    void registerPlayerClass(int classId, const std::string& name) override;
    void listPlayerClasses(std::vector<std::pair<int, std::string>>& out) override;
    std::string getPlayerClassName(int classId) override;
    world::IPlayer* createPlayer(const std::string& className, const std::string& name, int index) override;
    world::IPlayer* createPlayerOfClass(int classId, const std::string& name, int index);
    bool saveAll(const std::string& fileName) override;

    world::IPlayer* getActivePlayer() override { return m_activePlayer; }
    void setActivePlayer(world::IPlayer* player) override { m_activePlayer = player; }
    world::IPlayer* findPlayer(const std::string& name) override { return getPlayerByName(name); }

    int getNumberOfPlayers() const { return static_cast<int>(m_players.size()); }
    int countHumanPlayers();
    int countConnectedHumanPlayers();
    int countPlayersOfTeam(int team);
    int countSquadMembersOfTeam(int team);
    int countSquadMembers(int team, int squad);
    const PlayerList& getPlayersInvitedToSquad(int team, int squad);
    int countSquads(int team);
    int teamBalanceByWeights(float weight1, float weight2);
    int teamBalance();

    bool suspendPlayer(int index);
    bool resumePlayer(int index);
    bool renamePlayer(world::IPlayer* player, const std::string& newName) override;

    world::IPlayer* createAutoControllerPlayer(int index);
    // The auto-controller player of the index; null when none.
    world::IPlayer* getAutoControllerPlayer(int index) const;
    // The lowest index from 256 up that no auto-controller player holds.
    int nextAutoControllerIndex() const;
    void addAutoControllerPlayer(world::IPlayer* player);
    void removeAutoControllerPlayer(world::IPlayer* player);
    int getNumberOfAutoControllerPlayers() const { return static_cast<int>(m_autoControllers.size()); }

    // The network layer's players service.
    int getPlayerCount() override { return getNumberOfPlayers(); }
    void getRemotePlayerIndices(std::vector<int>& out) override;

private:
    ~PlayerManager() override;
    world::IPlayer* makePlayerObject(int index);
    // The source in rank order (byRank) or score order, into the ordered
    // result list.
    const PlayerList& orderPlayers(const PlayerList& source, bool byRank);

    int m_refs = 1;
    world::IPlayer* m_activePlayer = nullptr;
    world::IPlayer* m_localPlayer = nullptr;
    PlayerList m_players;
    PlayerList m_filtered;
    PlayerList m_ordered;
    PlayerList m_autoControllers;
    std::map<std::string, world::IPlayer*> m_names; // lower-cased keys
    std::map<int, std::string> m_classes;
    std::map<int, world::IPlayer*> m_byIndex;
    std::map<int, world::IPlayer*> m_suspended;
};

// The program's player manager (null until its singleton is created).
PlayerManager* getPlayerManager();

// The class record (50036) of the game module and the singleton record of
// the world scene module.
void* createPlayerManagerObject(int interfaceId, core::IRefCounted* outer);

} // namespace game
