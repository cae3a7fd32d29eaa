/*
 * Stands in for the game behind both the strategic AI and the spawn choice, with all its state in
 * public fields. A test fills the fields, runs the code under test, and then reads what came back
 * through the log, choices, equipped and waitingToSpawn. Because one object serves both
 * interfaces, a spawn request from the strategic AI runs a real SpawnChoice that calls back into
 * the same fields and the same random queue. Areas are not held here: they come from the
 * AIStrategicObjectManager instance, so a test that needs them must create one first.
 */
#pragma once
// A strategic-AI world for the strategic AI and spawn-choice tests: a hand
// driven game clock and a wall clock that moves a microsecond per reading,
// queued random numbers, bots as plain views, spawn points as a table, the
// commander as a log, and a log of what was asked of the bots.

#include "AI/AIBotActionPlan/SpawnChoice.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/SAIWorld.h"

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ai::test {

class FakeSAIWorld : public SAIWorld, public SpawnChoiceWorld {
public:
    // ---- Clocks and random numbers.
    double now() override { return time; }
    // Advances before answering, so the first reading is 1e-6 and two readings differ as long as
    // wallStep is not zero. That lets a time slice of 0 run out after a single stage.
    double wallClock() override { return wall += wallStep; }
    // Takes queued numbers in order, then repeats fallbackRandom. Tests also use the length of the
    // queue to tell whether a draw was made, so an extra draw in the code under test shifts all
    // later results.
    double random() override
    {
        if (randoms.empty())
            return fallbackRandom;
        const double r = randoms.front();
        randoms.pop_front();
        return r;
    }
    float updateFrequency() override { return frequency; }
    bool spawnChoiceEnabled() override { return spawnChoice; }

    // ---- Game state.
    int tickets(int side) override { return side == 1 ? 100 : 80; }
    int controlPoints(int side) override { return side == 1 ? 2 : 1; }
    bool controlPointInfo(int id, math::Vec3& position, float& radius) override
    {
        // A point exists for the game only while its id is in the map. For an unknown id the
        // outputs keep their old values.
        auto it = points.find(id);
        if (it == points.end())
            return false;
        position = it->second.first;
        radius = it->second.second;
        return true;
    }
    // Looks before indexing, since operator[] on a missing id would insert 0 instead of giving the
    // default of 1.
    float controlPointValue(int id) override { return pointValues.count(id) ? pointValues[id] : 1.0f; }
    float groundHeight(float, float) override { return 0.0f; }
    int countBots(int side) override { return side == 1 ? botsOfSide1 : 0; }
    void forEachKnownUnit(int, const UnitVisitor& visit) override
    {
        // The side argument is ignored: units of both sides are visited in list order, and the
        // visitor must sort them by the side it is handed.
        for (const KnownUnit& u : known)
            visit(u.side, u.weight, u.battle, u.typeIndex);
    }

    // ---- Commander.
    bool assetReady(int asset, int) override { return asset == 0 ? firstAssetReady : secondAssetReady; }
    void strike(int asset, int side, int requester, float x, float z) override
    {
        // Tests compare this text exactly, so its order is fixed: asset, side, requester, x, z, as
        // in "strike 0 2 3 100 200".
        log.push_back("strike " + std::to_string(asset) + " " + std::to_string(side) + " " + std::to_string(requester) +
                      " " + whole(x) + " " + whole(z));
    }
    void reconnaissance(int, int requester, float, float) override
    {
        log.push_back("recon " + std::to_string(requester));
    }
    void supplyDrop(int, int requester, float, float) override { log.push_back("supply " + std::to_string(requester)); }
    void reply(int kind, int side, int requester) override
    {
        // The time is printed with six decimals, as in "reply 1 2 3 at 128.600000", so tests match
        // on the part before it.
        log.push_back("reply " + std::to_string(kind) + " " + std::to_string(side) + " " + std::to_string(requester) +
                      " at " + std::to_string(time));
    }
    // Ids outside 1 to 9, such as 0, -1 or 42, count as unknown requesters.
    bool isKnownRequester(int, int requester) override { return requester >= 1 && requester <= 9; }
    void orderSquad(int gameType, const math::Vec3&, int squad, int side) override
    {
        log.push_back("order " + std::to_string(gameType) + " " + std::to_string(squad) + " " + std::to_string(side));
    }

    // ---- Bots.
    bool viewBot(int playerId, SAIBotView& out) override
    {
        auto it = bots.find(playerId);
        if (it == bots.end())
            return false;
        // Hands out a copy, so a change a test makes to bots is seen at the next view and not in
        // one already taken.
        out = it->second;
        return true;
    }
    void joinSquad(int playerId, int side) override
    {
        log.push_back("join " + std::to_string(playerId) + " " + std::to_string(side));
    }
    void attachListeners(int playerId, SAI&) override { log.push_back("listeners " + std::to_string(playerId)); }
    void clearSpawnChoice(int playerId) override { choices.erase(playerId); }
    void markWaitingToSpawn(int playerId) override { waitingToSpawn.insert(playerId); }
    // Only the point is known here; -1 marks the area and the kit as not chosen.
    void transferToSpawnPoint(int playerId, int point) override { choices[playerId] = {-1, point, -1}; }
    int chooseSpawnPoint(int side, int playerId) override
    {
        // Builds a fresh chooser for each call and drops the area it finds; only the point goes
        // back to the caller.
        SpawnChoice choice(*this);
        AIStrategicObject* area = nullptr;
        return choice.chooseSpawnPoint(side, area, playerId);
    }
    void chooseSpawnForWaitingBot(int areaIndex, int playerId) override
    {
        // Only logs the request and makes no choice, so no random number is used and choices stays
        // as it was.
        log.push_back("waiting " + std::to_string(playerId) + " near " + std::to_string(areaIndex));
    }
    void reconsiderMovement(int playerId) override { log.push_back("reconsider " + std::to_string(playerId)); }
    void orderIntoArea(AIStrategicObject& area, int playerId, int) override
    {
        log.push_back("into " + std::to_string(area.getIndex()) + " " + std::to_string(playerId));
    }

    // ---- Spawn choice.
    std::vector<int> spawnPoints(int side) override { return side == 1 ? spawnIds : std::vector<int>(); }
    bool isSpawnPointUsable(int, int point) override { return unusable.count(point) == 0; }
    // A point without a position is entered at the default vector, so tests should set a position
    // for each id they list.
    math::Vec3 spawnPointPosition(int point) override { return spawnPositions[point]; }
    int spawnGroupValue(int point, int) override { return groupValues.count(point) ? groupValues[point] : 0; }
    bool squadView(int, SpawnSquadView& out) override
    {
        out = squad;
        return true;
    }
    math::Vec3 botPosition(int) override { return ownPosition; }
    int botSide(int) override { return 1; }
    bool onSpawnMap(const math::Vec3&) override { return true; }
    AIStrategicObject* mostAttractiveArea(const math::Vec3& point, int side) override
    {
        AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
        StrategicEntity* e = areas ? areas->getMostAttractiveObject(point, side) : nullptr;
        // The most attractive entity need not be an area. The kind has to be 0 before the
        // static_cast, which does no check of its own; otherwise the answer is null, as it is
        // without a manager.
        return e && e->getEntityKind() == 0 ? static_cast<AIStrategicObject*>(e) : nullptr;
    }
    AIStrategicObject* areaAt(int index) override
    {
        AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
        return areas ? areas->getArea(index) : nullptr;
    }
    float freeVehicleValue(const math::Vec3&, float, int) override { return freeValue; }
    bool hasSpawnPoint(int playerId) override { return alreadyChosen.count(playerId) != 0; }
    SAI* sai(int) override { return saiOfSide; }
    void humanItemLevels(int, std::vector<std::array<int, 4>>& out) override { out = humans; }
    void equipKit(int playerId, int kit, const std::array<int, 4>& levels) override
    {
        equipped[playerId] = {kit, levels};
    }
    void setSpawnChoice(int playerId, int areaIndex, int point, int kit) override
    {
        choices[playerId] = {areaIndex, point, kit};
    }

    // The whole part of a coordinate as text ("far" beyond a billion).
    static std::string whole(float v)
    {
        // The bound keeps the cast within the range of long long, where a larger float would be
        // undefined. NaN fails the comparison and also becomes "far". The cast cuts toward zero,
        // so -3.7 gives "-3".
        return std::fabs(v) < 1e9f ? std::to_string(static_cast<long long>(v)) : std::string("far");
    }

    struct KnownUnit {
        int side;
        float weight;
        float battle[8];
        int typeIndex;
    };
    struct Choice {
        int area;
        int point;
        int kit;
    };
    struct Equipped {
        int kit;
        std::array<int, 4> levels;
    };

    double time = 0.0;
    double wall = 0.0;
    double wallStep = 1e-6;
    std::deque<double> randoms;
    double fallbackRandom = 0.5;
    float frequency = 35.0f;
    bool spawnChoice = true;
    std::map<int, std::pair<math::Vec3, float>> points;
    std::map<int, float> pointValues;
    int botsOfSide1 = 1;
    std::vector<KnownUnit> known;
    bool firstAssetReady = true;
    bool secondAssetReady = true;
    std::map<int, SAIBotView> bots;
    std::set<int> waitingToSpawn;
    std::vector<int> spawnIds;
    std::set<int> unusable;
    std::map<int, math::Vec3> spawnPositions;
    std::map<int, int> groupValues;
    SpawnSquadView squad;
    math::Vec3 ownPosition;
    float freeValue = 0.0f;
    std::set<int> alreadyChosen;
    // Not owned, and returned for either side. The test sets it after creating the strategic AI,
    // which must outlive its use here.
    SAI* saiOfSide = nullptr;
    std::vector<std::array<int, 4>> humans;
    std::map<int, Equipped> equipped;
    std::map<int, Choice> choices;
    std::vector<std::string> log;
};

} // namespace ai::test
