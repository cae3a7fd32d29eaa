#pragma once
// The library's strategic-AI world: what the strategic AI of a side and the
// spawn-point choice read of the game (timer, settings, game state, the
// commander, spawn groups, players) and of the bots (through the bot
// manager, the bot world and the information records), answered from the
// game's named interfaces. One instance serves every side.

#include "AI/AIBotActionPlan/SpawnChoice.h"
#include "AI/AIStrategicEntity/SAIWorld.h"

namespace ai {

class Bot;

class LibrarySAIWorld final : public SAIWorld, public SpawnChoiceWorld {
public:
    static LibrarySAIWorld& instance();

    // ---- SAIWorld.
    double now() override;
    double wallClock() override;
    double random() override;
    float updateFrequency() override;
    bool spawnChoiceEnabled() override;
    int tickets(int side) override;
    int controlPoints(int side) override;
    bool controlPointInfo(int id, math::Vec3& position, float& radius) override;
    float controlPointValue(int id) override;
    float groundHeight(float x, float z) override;
    int countBots(int side) override;
    void forEachKnownUnit(int side, const UnitVisitor& visit) override;
    bool assetReady(int asset, int side) override;
    void strike(int asset, int side, int requester, float x, float z) override;
    void reconnaissance(int side, int requester, float x, float z) override;
    void supplyDrop(int side, int requester, float x, float z) override;
    void reply(int kind, int side, int requester) override;
    bool isKnownRequester(int side, int requester) override;
    void orderSquad(int gameType, const math::Vec3& point, int squad, int side) override;
    bool viewBot(int playerId, SAIBotView& out) override;
    void joinSquad(int playerId, int side) override;
    void attachListeners(int playerId, SAI& sai) override;
    void clearSpawnChoice(int playerId) override;
    void markWaitingToSpawn(int playerId) override;
    void transferToSpawnPoint(int playerId, int point) override;
    int chooseSpawnPoint(int side, int playerId) override;
    void chooseSpawnForWaitingBot(int areaIndex, int playerId) override;
    void reconsiderMovement(int playerId) override;
    void orderIntoArea(AIStrategicObject& area, int playerId, int side) override;

    // ---- SpawnChoiceWorld (random() is shared).
    std::vector<int> spawnPoints(int side) override;
    bool isSpawnPointUsable(int side, int point) override;
    math::Vec3 spawnPointPosition(int point) override;
    int spawnGroupValue(int point, int side) override;
    bool squadView(int playerId, SpawnSquadView& out) override;
    math::Vec3 botPosition(int playerId) override;
    int botSide(int playerId) override;
    bool onSpawnMap(const math::Vec3& point) override;
    AIStrategicObject* mostAttractiveArea(const math::Vec3& point, int side) override;
    AIStrategicObject* areaAt(int index) override;
    float freeVehicleValue(const math::Vec3& point, float radius, int side) override;
    bool hasSpawnPoint(int playerId) override;
    SAI* sai(int side) override;
    void humanItemLevels(int kit, std::vector<std::array<int, 4>>& out) override;
    void equipKit(int playerId, int kit, const std::array<int, 4>& levels) override;
    void setSpawnChoice(int playerId, int areaIndex, int point, int kit) override;

private:
    static Bot* bot(int playerId);
};

} // namespace ai
