#pragma once
// The game server's squad manager (class 50315, interface 50314): for teams
// 1 and 2 the ten squads (0 collects the players who left a squad, 1 to 9
// are founded by renaming and joining them), their members, leaders,
// privacy, invitations, orders, beacons and squad bars, and each team's
// commander with the queue of applicants. It decides every change, tells the
// affected clients through events and notices (engine events of channel 2),
// the scripts through GameEvents 9 to 12, and the AI library's courier. The
// client squad manager derives from it and only applies the server's word.
//
// The operations live in three files: squads and membership here, the
// commander in SquadManagerCommander.cpp, orders, beacons, leader spawn
// points and the squad bar in SquadManagerOrders.cpp.

#include "Core/IRefCounted.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/SquadManager/Squad.h"
#include "Scene/Object/ObjectHandle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace world {
class IPlayer;
}

namespace game {

class NetworkEvent;

constexpr int kSquadsPerTeam = 10;
constexpr int kMaxSquadMembers = 6;

// The squad names: the first ten name the squads 0 to 9.
constexpr int kSquadNameCount = 27;
extern const char* const kSquadNames[kSquadNameCount];

// A team's squads and its commander.
struct SquadTeam {
    int team = 0;
    int lastSquadId = -1;
    std::map<int, std::unique_ptr<Squad>> squadsById;
    std::vector<Squad*> squadsInOrder;
    int commander = -1;
    int offeredApplicant = -1;
    std::vector<int> applicants;
    world::ObjectHandlePtr overheadCamera;
};

class SquadManager : public ISquadManager {
public:
    // The delays of commander selection, in game seconds.
    static constexpr float kCommanderSelectionDelay = 15.0f;
    static constexpr float kCommanderReselectionDelay = 10.0f;

    // deciding: the game server's manager (false for a client's copy,
    // which makes no spawn groups and sends nothing).
    explicit SquadManager(bool deciding = true);
    virtual ~SquadManager();
    SquadManager(const SquadManager&) = delete;
    SquadManager& operator=(const SquadManager&) = delete;

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    void reset() override;
    void restoreSpawnGroups() override;
    void sendSquadState(int playerIndex) override;
    bool changeSquadName(int team, int squadId, int playerIndex, const std::string& name, bool fromNetwork) override;
    bool setSquadPrivate(int team, int squadId, bool isPrivate, bool fromNetwork) override;
    bool setOrderAccepted(int team, int squadId, bool value, int kind, int slot, bool fromNetwork) override;
    Squad* getSquadChecked(int team, int squadId) { return getSquad(team, squadId); }
    Squad* getSquad(int team, int squadId);
    bool invite(int team, int squadId, int playerIndex, bool invited, bool fromNetwork) override;
    bool joinSquad(int team, int squadId, int playerIndex) override;
    bool leaveSquad(int team, int squadId, int playerIndex, bool kicked) override;
    bool setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork) override;
    int getSquadLeader(int team, int squadId) override;
    int getFirstSquadId(int team) override;
    void setCommanderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork) override;
    void setSquadLeaderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork) override;
    void setCommanderMarker(int team, int squadId, const SquadOrder& order, bool fromNetwork) override;
    void setSquadBeacon(bool on, int playerIndex, int team, int squadId, const math::Vec3& position,
                        bool fromNetwork) override;
    void resetSquad(int team, int squadId) override;
    bool chooseNewSquadLeader(int team, int squadId, int excluded) override;

    // The commander (SquadManagerCommander.cpp).
    bool applyForCommander(int playerIndex, int team) override;
    int popCommanderApplicant(int team) override;
    bool acceptCommand(int team, int playerIndex) override;
    bool offerCommand(int team, int playerIndex) override;
    bool resignCommander(int team) override;
    void setCommander(int team, int playerIndex) override;
    // setCommander with its answer: false when the team has another
    // commander or the player does not exist or plays for another team.
    bool assignCommander(int team, int playerIndex);
    int getCommander(int team) override;
    world::IObject* getOverheadCamera(int team) override;
    void leaveOverheadView(int playerIndex) override;
    void enterOverheadView(int playerIndex) override;
    void setOverheadViewFlag(int playerIndex, bool on) override;
    void removeCommanderApplicant(int team, int playerIndex) override;
    void offerCommandToBestApplicant(int team) override { offerCommand(team, -1); }

    // Beacons and leader spawn points (SquadManagerOrders.cpp).
    void onBeaconDestroyed(world::IObject* object) override;
    void onBeaconsDestroyed(world::IObject* object) override;
    void retrieveBeacon(int playerIndex) override;
    void retrieveSquadBeacon(int team, int squadId, int playerIndex);
    bool hasBeacon(int team, int squadId) override;
    void updateLeaderBeacon(int playerIndex) override;
    void removeLeaderSpawnPoints(int team, int squadId) override;
    void createLeaderSpawnPoint(int playerIndex) override;
    int getSquadSpawnGroup(int team, int squadId) override;

    // What the squads call back.
    // Removes a member (also from squad 0): quiet sends no GameEvent.
    void removeMember(Squad& squad, int playerIndex, bool quiet, bool kicked);
    // Drops every order of the squad (as from the network) and resets its
    // bar.
    void dropOrders(Squad& squad);
    // Notices: engine events of channel 2 with the payload, for one player
    // (player 255 is this machine), for every member of a squad, or for
    // every client (also posted here when alsoHere).
    void sendNotice(int playerIndex, int noticeId, const void* payload, int length);
    void sendNoticeToMembers(const Squad& squad, int noticeId, const void* payload, int length);
    void broadcastNotice(int noticeId, const void* payload, int length, bool alsoHere);
    // Squad bar notice 86: a 32-bit flag and a 64-bit value, 12 bytes.
    void sendSquadBarNotice(const Squad& squad, int flag, double value);
    // Sends the event to every client and releases it.
    void broadcastEvent(NetworkEvent* event);

    // True on the side that decides (the game server's manager).
    bool decides() const { return m_decides; }
    SquadTeam* getTeamRecord(int team);

protected:
    // The player of an index, or null.
    static world::IPlayer* findPlayer(int playerIndex);
    static bool isAiPlayer(world::IPlayer* player);
    // The best-ranked applicant taken out of the list (-1: none).
    int takeBestApplicant(SquadTeam& record);
    // Queues the game-logic event that offers command after the delay.
    void queueCommanderSelection(int team, float delay);
    void applyOrder(int team, int squadId, const SquadOrder& order, int kind, bool fromNetwork);

private:
    void addMember(Squad& squad, world::IPlayer& player);
    void sendOrderNotices(SquadTeam& record, Squad& squad, const SquadOrder& order, int kind);

    int m_refCount = 1;
    bool m_decides;
    std::map<int, SquadTeam> m_teams;
    // The payload of the delayed selection event, one per team.
    int m_teamNumbers[3] = {0, 1, 2};
};

// The program's squad manager as the game server made it (null when the
// published one is not a SquadManager).
SquadManager* findSquadManager();

} // namespace game
