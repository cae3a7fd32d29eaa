#pragma once
// The squad manager as the game events reach it (interface 50314): squads of
// players per team, their leaders, the commander of each team and the
// commander's overhead view. On the game server the squad manager decides;
// on a client the client squad manager forwards requests to the server and
// applies the server's answers. The game rules publish their manager in
// g_squadManager; while none is published the callers skip what needs one.

#include "Core/IRefCounted.h"

namespace world {
class IObject;
}

namespace game {

constexpr int kIdSquadManager = 50314;

class ISquadManager : public core::IRefCounted {
public:
    // Squad requests (the game server decides).
    virtual bool joinSquad(int team, int squadId, int playerIndex) = 0;
    virtual bool leaveSquad(int team, int squadId, int playerIndex, bool kicked) = 0;
    // fromNetwork: the server's answer as a client applies it.
    virtual bool setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork) = 0;
    // The leader's player index, -1 for none.
    virtual int getSquadLeader(int team, int squadId) = 0;

    // The commander.
    virtual bool acceptCommand(int team, int playerIndex) = 0;
    // The offered player declines; the offer moves on.
    virtual bool offerCommand(int team, int playerIndex) = 0;
    virtual bool resignCommander(int team) = 0;
    virtual bool applyForCommander(int playerIndex, int team) = 0;
    // A client's copy of the team's commander (-1: none).
    virtual void setCommander(int team, int playerIndex) = 0;
    // The team's commander's player index: 255 for the local player, -1
    // for none.
    virtual int getCommander(int team) = 0;
    // The team's overhead camera object, or null.
    virtual world::IObject* getOverheadCamera(int team) = 0;

    // The commander's overhead view.
    virtual void leaveOverheadView(int playerIndex) = 0;
    virtual void enterOverheadView(int playerIndex) = 0;
    virtual void setOverheadViewFlag(int playerIndex, bool on) = 0;
    // Takes the player's squad beacon back when he has one placed.
    virtual void retrieveBeacon(int) {}

    // What spawning, deaths and team changes ask of the squads. A manager
    // without beacons or applicants answers with these neutral values.
    virtual bool hasBeacon(int /*team*/, int /*squadId*/) { return false; }
    // A squad leader's beacon follows the leader; his squad's leader spawn
    // points are removed, or one is made at him.
    virtual void updateLeaderBeacon(int /*playerIndex*/) {}
    virtual void removeLeaderSpawnPoints(int /*team*/, int /*squadId*/) {}
    virtual void createLeaderSpawnPoint(int /*playerIndex*/) {}
    // The spawn group of the squad's leader spawn points (-1: none).
    virtual int getSquadSpawnGroup(int /*team*/, int /*squadId*/) { return -1; }
    virtual void removeCommanderApplicant(int /*team*/, int /*playerIndex*/) {}
    // Offers the team's command to its best applicant.
    virtual void offerCommandToBestApplicant(int /*team*/) {}

protected:
    ~ISquadManager() = default;
};

// The program's squad manager; null while none is published.
extern ISquadManager* g_squadManager;

} // namespace game
