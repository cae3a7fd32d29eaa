#pragma once
// The squad manager as the game events reach it (interface 50314): squads of
// players per team, their leaders, the commander of each team and the
// commander's overhead view. On the game server the squad manager decides;
// on a client the client squad manager forwards requests to the server and
// applies the server's answers. The game rules publish their manager in
// g_squadManager; while none is published the callers skip what needs one.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <string>

namespace world {
class IObject;
}

namespace game {

constexpr int kIdSquadManager = 50314;
// The classes behind it: the game server's and a client's squad manager.
constexpr int kClassIdSquadManager = 50315;
constexpr int kClassIdClientSquadManager = 50316;

// The kinds of squad order: the commander's order, the squad leader's
// order and the commander's markers (four slots).
enum SquadOrderKind { SOKCommander = 0, SOKSquadLeader = 1, SOKCommanderMarker = 2 };
constexpr int kSquadMarkerSlots = 4;

// An order as a squad keeps it and the order event carries it. typeCode is
// the order's type; for a marker it is the slot 0 to 3. A target network id
// of 0 means the order names a position instead of an object.
struct SquadOrder {
    int typeCode = 0;
    int targetId = 0;
    math::Vec3 targetPosition;
    math::Vec3 vectorB;
    math::Vec3 vectorC;
    bool accepted = false;
};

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

    // The rest of the squad manager's operations. fromNetwork: the other
    // side's announcement, only applied (no events, notices or side
    // effects). A manager that lacks one refuses it.
    // Round reset: commanders, offers and applicants cleared, every squad's
    // orders dropped and bar reset (leaders and members kept).
    virtual void reset() {}
    // Hands the squads' spawn groups back to the spawn manager.
    virtual void restoreSpawnGroups() {}
    // Tells one player's client the names and privacy that differ from the
    // start.
    virtual void sendSquadState(int /*playerIndex*/) {}
    // Renames (founds) an empty squad for the player.
    virtual bool changeSquadName(int /*team*/, int /*squadId*/, int /*playerIndex*/, const std::string& /*name*/,
                                 bool /*fromNetwork*/)
    {
        return false;
    }
    virtual bool setSquadPrivate(int /*team*/, int /*squadId*/, bool /*isPrivate*/, bool /*fromNetwork*/)
    {
        return false;
    }
    // Accepts (value true) or drops an order of a kind (and marker slot).
    virtual bool setOrderAccepted(int /*team*/, int /*squadId*/, bool /*value*/, int /*kind*/, int /*slot*/,
                                  bool /*fromNetwork*/)
    {
        return false;
    }
    // Sets or withdraws a player's invitation to a squad.
    virtual bool invite(int /*team*/, int /*squadId*/, int /*playerIndex*/, bool /*invited*/, bool /*fromNetwork*/)
    {
        return false;
    }
    // The id of the team's first squad, -1 for none.
    virtual int getFirstSquadId(int /*team*/) { return -1; }
    virtual void setCommanderOrder(int /*team*/, int /*squadId*/, const SquadOrder& /*order*/, bool /*fromNetwork*/) {}
    virtual void setSquadLeaderOrder(int /*team*/, int /*squadId*/, const SquadOrder& /*order*/, bool /*fromNetwork*/)
    {
    }
    virtual void setCommanderMarker(int /*team*/, int /*squadId*/, const SquadOrder& /*order*/, bool /*fromNetwork*/)
    {
    }
    virtual void setSquadBeacon(bool /*on*/, int /*playerIndex*/, int /*team*/, int /*squadId*/,
                                const math::Vec3& /*position*/, bool /*fromNetwork*/)
    {
    }
    // Full reset of a squad: orders dropped, bar reset, no leader, public,
    // no members.
    virtual void resetSquad(int /*team*/, int /*squadId*/) {}
    // Gives the squad a new leader other than the player excluded.
    virtual bool chooseNewSquadLeader(int /*team*/, int /*squadId*/, int /*excluded*/) { return false; }
    // Takes the best applicant out of the list without an offer (-1: none).
    virtual int popCommanderApplicant(int /*team*/) { return -1; }
    // A beacon object was destroyed: the leader it belonged to loses his
    // beacon (the first such squad, or every one).
    virtual void onBeaconDestroyed(world::IObject* /*object*/) {}
    virtual void onBeaconsDestroyed(world::IObject* /*object*/) {}

protected:
    ~ISquadManager() = default;
};

// The program's squad manager; null while none is published.
extern ISquadManager* g_squadManager;

} // namespace game
