#pragma once
// "IAIEventCourier": the game's happenings as the AI library takes them:
// spawns, deaths, joins and departures, vehicles entered and left, squad
// and commander orders, radio messages, path obstacles and strategic
// objects. The operations stand in the order both sides keep; the unnamed
// rows do nothing in the library. Where the game hands over more than the
// library reads, the game's arguments are declared.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class IAIObject;
struct RadioMessageInfo;

// A squad radar report: the reporting side, the kind of report and the
// players whose vehicles were seen.
struct EnemiesSpottedRecord {
    int side = 0;
    int kind = 0;
    std::vector<int> players;
};

class IAIEventCourier {
public:
    virtual ~IAIEventCourier() = default;
    virtual void onObjectEvent(IAIObject* object, int value) = 0;
    virtual void onPlayerSpawned(int playerIndex) = 0;
    // The game passes a killed player's index and team.
    virtual void onPlayerRemoved(int playerIndex, int value) = 0;
    virtual void onPlayerJoined(bool isBot) = 0;
    virtual void unusedOperation5(int value) = 0;
    virtual void onPlayerLeft(int playerIndex) = 0;
    // A player took control of object, coming from left (null: none).
    virtual void onPlayerKilled(int playerIndex, IAIObject* object, IAIObject* left) = 0;
    // A player got out of the vehicle.
    virtual void onPlayerEnteredBotVehicle(IAIObject* object, int playerIndex) = 0;
    virtual void onRoundStarting() = 0;
    virtual void onFillUpBots() = 0;
    virtual void unusedOperation11() = 0;
    virtual void onLevelReset() = 0;
    virtual void onPlayerEnteredObject(int playerIndex, IAIObject* object) = 0;
    virtual void onPlayerDown(int playerIndex, IAIObject* object) = 0;
    virtual void onRadioMessage(const RadioMessageInfo& message, int sender, int receiver) = 0;
    virtual void onObjectGone(std::uint32_t objectId) = 0;
    virtual void onCommanderRequest(IAIObject* object, int team) = 0;
    virtual void onBotFlagged(int playerIndex) = 0;
    virtual void onSquadLeaderCleared(int squadId, int side) = 0;
    virtual void onSquadOrderAccepted0(int value) = 0;
    virtual void onSquadOrderAccepted1(int value) = 0;
    virtual void onSquadOrderAccepted2(int value) = 0;
    virtual void onCommanderTarget(int side, float x, float z) = 0;
    virtual void onStrategicEventA(int side, int squadId, const math::Vec3& position) = 0;
    virtual void onStrategicEventB(int side, int squadId, const math::Vec3& position) = 0;
    virtual void onStrategicEventC(int side, int squadId, const math::Vec3& position) = 0;
    virtual void onStrategicEventD(int side, int squadId, const math::Vec3& position) = 0;
    virtual void onSquadMemberEvent(IAIObject* object, int squadId) = 0;
    virtual void onIgnoredEventA(int value, int ignored) = 0;
    virtual void onIgnoredEventB() = 0;
    virtual void onSideStrategyOn(int ignored, int side) = 0;
    virtual void onSideStrategyOff(int ignored, int side) = 0;
    virtual void onSquadMemberUpdate(int squadId, int slot) = 0;
    // slot: the member's 1-based place in the squad.
    virtual void onSquadMemberAssigned(int playerIndex, int slot, int squadId) = 0;
    virtual void onSquadChanged(int value, int slot, int squadId) = 0;
    virtual void onSquadOrderRefused0(int value) = 0;
    virtual void onSquadOrderRefused1(int value) = 0;
    virtual void onSquadOrderRefused2(int value) = 0;
    virtual void onSquadOrderRefused3(int value) = 0;
    virtual void unusedOperation40(int first, int second) = 0;
    virtual void unusedOperation41(int first, int second) = 0;
    // The game passes the attacker's and the victim's index.
    virtual void onBotRadioRequest(int playerIndex, int victimIndex) = 0;
    virtual void updatePathTool(bool flag) = 0;
    virtual void onSquadsRebuilt() = 0;
    // Registers a box obstacle with the path finding; id receives its id.
    virtual void onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner,
                                 const math::Vec3& maxCorner, const math::Mat4& worldMatrix) = 0;
    virtual void onPathObstacleAdded(int id, IAIObject* object) = 0;
    virtual void onPathObstacleB(int id) = 0;
    // An id below 0 is ignored by the library.
    virtual void onPathObstacleRemoved(int id, IAIObject* object) = 0;
    virtual void* findStrategicObject(IAIObject* key, int value) = 0;
    virtual void* findStrategicObjectByKey(IAIObject* key) = 0;
    virtual int getStrategicObjectValue(IAIObject* object) = 0;
    virtual void onStrategicObjectChanged(IAIObject* object) = 0;
    virtual void onStrategicObjectsReady() = 0;
    virtual void onBalanceSide(int side) = 0;
    virtual void onPlayerChangedSide(int side, int playerIndex) = 0;
    virtual void onEnemiesSpotted(const EnemiesSpottedRecord& record) = 0;
};

} // namespace ai
