/*
 * Declares the receiver through which the game reports its events to the AI: players coming and
 * going, round and level changes, radio messages, squad orders, strategic events and path
 * obstacles. Most operations return nothing, so the game gets no sign whether a call had an
 * effect; the strategic object lookups are the ones that answer. Control enters through the
 * interface's virtual functions, and the one piece of shared data declared here is the static
 * instance pointer.
 */
#pragma once
// "IAIEventCourier": the game's happenings as the AI library takes them.
// It keeps no state: every row looks up the bot manager, AIMain, the
// strategic AIs, the squads, team radio or path finding and forwards,
// doing nothing where the service it needs is missing. Player ids come from
// the game's events: an id without a bot, or outside the player-id map,
// does nothing.

#include "AI/Interface/IAIEventCourier.h"
#include "AI/Main/PublishedInterface.h"

namespace ai {

// The class has no data members of its own, so nothing is remembered from one event to the next. A
// handler that needs history must find it in the service it forwards to.
class AIEventCourier final : public PublishedInterface<IAIEventCourier, published::kEventCourier> {
public:
    AIEventCourier();
    ~AIEventCourier() override;
    // Hands out the stored pointer without a test, so a caller has to be ready for null.
    static AIEventCourier* instance() { return s_instance; }

    void onObjectEvent(IAIObject* object, int value) override;
    void onPlayerSpawned(int playerIndex) override;
    void onPlayerRemoved(int playerIndex, int value) override;
    void onPlayerJoined(bool isBot) override;
    // The empty body accepts the call and ignores it. The parameter has no name because nothing
    // reads it.
    void unusedOperation5(int) override {}
    void onPlayerLeft(int playerIndex) override;
    void onPlayerKilled(int playerIndex, IAIObject* object, IAIObject* left) override;
    void onPlayerEnteredBotVehicle(IAIObject* object, int playerIndex) override;
    void onRoundStarting() override;
    void onFillUpBots() override;
    void unusedOperation11() override {}
    void onLevelReset() override;
    void onPlayerEnteredObject(int playerIndex, IAIObject* object) override;
    void onPlayerDown(int playerIndex, IAIObject* object) override;
    void onRadioMessage(const RadioMessageInfo& message, int sender, int receiver) override;
    void onObjectGone(std::uint32_t objectId) override;
    void onCommanderRequest(IAIObject* object, int team) override;
    void onBotFlagged(int playerIndex) override;
    void onSquadLeaderCleared(int squadId, int side) override;
    void onSquadOrderAccepted0(int squad) override;
    void onSquadOrderAccepted1(int squad) override;
    void onSquadOrderAccepted2(int squad) override;
    void onCommanderTarget(int side, float x, float z) override;
    void onStrategicEventA(int side, int squadId, const math::Vec3& position) override;
    void onStrategicEventB(int side, int squadId, const math::Vec3& position) override;
    void onStrategicEventC(int side, int squadId, const math::Vec3& position) override;
    void onStrategicEventD(int side, int squadId, const math::Vec3& position) override;
    void onSquadMemberEvent(IAIObject* object, int squadId) override;
    void onIgnoredEventA(int value, int ignored) override;
    void onIgnoredEventB() override;
    void onSideStrategyOn(int ignored, int side) override;
    void onSideStrategyOff(int ignored, int side) override;
    void onSquadMemberUpdate(int squadId, int slot) override;
    void onSquadMemberAssigned(int playerIndex, int slot, int squadId) override;
    void onSquadChanged(int value, int slot, int squadId) override;
    void onSquadOrderRefused0(int squad) override;
    void onSquadOrderRefused1(int squad) override;
    void onSquadOrderRefused2(int squad) override;
    void onSquadOrderRefused3(int squad) override;
    void unusedOperation40(int, int) override {}
    void unusedOperation41(int, int) override {}
    void onBotRadioRequest(int playerIndex, int victimIndex) override;
    void updatePathTool(bool flag) override;
    void onSquadsRebuilt() override;
    // The id is a non-const reference, so the callee can write to it and the caller must pass a
    // variable. The other obstacle operations take the id by value.
    void onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner, const math::Vec3& maxCorner,
                         const math::Mat4& worldMatrix) override;
    void onPathObstacleAdded(int id, IAIObject* object) override;
    void onPathObstacleB(int id) override;
    void onPathObstacleRemoved(int id, IAIObject* object) override;
    // The result is an untyped pointer: the caller has to know the real type before casting it.
    void* findStrategicObject(IAIObject* key, int value) override;
    void* findStrategicObjectByKey(IAIObject* key) override;
    int getStrategicObjectValue(IAIObject* object) override;
    void onStrategicObjectChanged(IAIObject* object) override;
    void onStrategicObjectsReady() override;
    void onBalanceSide(int side) override;
    void onPlayerChangedSide(int side, int playerIndex) override;
    void onEnemiesSpotted(const EnemiesSpottedRecord& record) override;

private:
    // Takes the side, squad and position of onStrategicEventA to onStrategicEventD plus a number
    // that tells them apart, so one body can serve all four.
    void strategicEvent(int which, int side, int squadId, const math::Vec3& position);
    static AIEventCourier* s_instance;
};

} // namespace ai
