#pragma once
// The AI library's event courier as the tests stand it in: every operation
// appends one line "courier <operation> <arguments>" (an AI object is the
// name the test gave it, else its template name, "-" for none) and hands it
// to the trace sink when one is set. Path obstacles get ids counted from 0;
// the strategic lookups find nothing.

#include "AI/Interface/IAIEventCourier.h"
#include "AI/Interface/IQVModuleCourier.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ai::test {

class RecordingEventCourier : public IAIEventCourier {
public:
    void onObjectEvent(IAIObject* object, int value) override;
    void onPlayerSpawned(int playerIndex) override;
    void onPlayerRemoved(int playerIndex, int value) override;
    void onPlayerJoined(bool isBot) override;
    void unusedOperation5(int value) override;
    void onPlayerLeft(int playerIndex) override;
    void onPlayerKilled(int playerIndex, IAIObject* object, IAIObject* left) override;
    void onPlayerEnteredBotVehicle(IAIObject* object, int playerIndex) override;
    void onRoundStarting() override;
    void onFillUpBots() override;
    void unusedOperation11() override;
    void onLevelReset() override;
    void onPlayerEnteredObject(int playerIndex, IAIObject* object) override;
    void onPlayerDown(int playerIndex, IAIObject* object) override;
    void onRadioMessage(const RadioMessageInfo& message, int sender, int receiver) override;
    void onObjectGone(std::uint32_t objectId) override;
    void onCommanderRequest(IAIObject* object, int team) override;
    void onBotFlagged(int playerIndex) override;
    void onSquadLeaderCleared(int squadId, int side) override;
    void onSquadOrderAccepted0(int value) override;
    void onSquadOrderAccepted1(int value) override;
    void onSquadOrderAccepted2(int value) override;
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
    void onSquadOrderRefused0(int value) override;
    void onSquadOrderRefused1(int value) override;
    void onSquadOrderRefused2(int value) override;
    void onSquadOrderRefused3(int value) override;
    void unusedOperation40(int first, int second) override;
    void unusedOperation41(int first, int second) override;
    void onBotRadioRequest(int playerIndex, int victimIndex) override;
    void updatePathTool(bool flag) override;
    void onSquadsRebuilt() override;
    // Obstacles get ids counted from 0.
    void onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner, const math::Vec3& maxCorner,
                         const math::Mat4& worldMatrix) override;
    void onPathObstacleAdded(int id, IAIObject* object) override;
    void onPathObstacleB(int id) override;
    void onPathObstacleRemoved(int id, IAIObject* object) override;
    void* findStrategicObject(IAIObject* key, int value) override;
    void* findStrategicObjectByKey(IAIObject* key) override;
    int getStrategicObjectValue(IAIObject* object) override;
    void onStrategicObjectChanged(IAIObject* object) override;
    void onStrategicObjectsReady() override;
    void onBalanceSide(int side) override;
    void onPlayerChangedSide(int side, int playerIndex) override;
    void onEnemiesSpotted(const EnemiesSpottedRecord& record) override;
    // The lines that start with "courier <operation>".
    int countCalls(const std::string& operation) const;

    std::vector<std::string> courierCalls;
    // Off: no line is kept (a long run); the sink still hears them.
    bool keepCourierCalls = true;
    std::function<void(const std::string&)> sink;
    std::map<IAIObject*, std::string> objectNames;
    int nextObstacle = 0;
    std::set<int> obstacles;

protected:
    // Whether a line is kept or heard at all.
    bool listening() const { return keepCourierCalls || sink; }
    std::string obj(IAIObject* object) const;
    static std::string text(int value) { return std::to_string(value); }
    static std::string text(unsigned value) { return std::to_string(value); }
    static std::string text(float value);
    void note(const char* operation, std::initializer_list<std::string> arguments);
};

} // namespace ai::test
