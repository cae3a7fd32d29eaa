#pragma once
// Where and with which kit a bot of a side spawns. chooseSpawnPoint takes a
// spawn point near the bot's squad when the squad leader stands (most of
// the time for an AI leader), else draws one weighted by the temperature of
// its area, the unmanned vehicles standing there and the distance from the
// squad. chooseSpawnForWaitingBot gives a waiting bot its point (sometimes
// the one nearest the area it last went for) and its kit; chooseKit gives
// the bot the kit's item levels one above the best human's (at most 4).
//
// The choice reads the game through SpawnChoiceWorld, so the library and
// the tests each give their own.

#include "AI/Interface/IAIInformationEnvironment.h"
#include "Core/Math/Vector.h"

#include <array>
#include <vector>

namespace ai {

class AIStrategicObject;
class SAI;

// The bot's squad as the spawn choice sees it.
struct SpawnSquadView {
    // The bot has a squad member (and so a squad).
    bool hasMember = false;
    math::Vec3 squadPosition;
    bool isLeader = false;
    bool hasLeader = false;
    bool leaderIsAI = false;
    bool leaderAlive = false;
    bool leaderManDown = false;
};

class SpawnChoiceWorld {
public:
    virtual ~SpawnChoiceWorld() = default;
    // Uniform in [0, 1).
    virtual double random() = 0;
    virtual std::vector<int> spawnPoints(int side) = 0;
    virtual bool isSpawnPointUsable(int side, int point) = 0;
    virtual math::Vec3 spawnPointPosition(int point) = 0;
    virtual int spawnGroupValue(int point, int side) = 0;
    // The bot's squad; false when the game knows no bot of that player.
    virtual bool squadView(int playerId, SpawnSquadView& out) = 0;
    // The position of the bot's own object.
    virtual math::Vec3 botPosition(int playerId) = 0;
    virtual int botSide(int playerId) = 0;
    // The position lies on a polygon of path-finding map 3.
    virtual bool onSpawnMap(const math::Vec3& point) = 0;
    virtual AIStrategicObject* mostAttractiveArea(const math::Vec3& point, int side) = 0;
    // Null for -1 or an index outside the areas.
    virtual AIStrategicObject* areaAt(int index) = 0;
    // The summed value of the unmanned units within the radius (the
    // SpawnValueFilter's total).
    virtual float freeVehicleValue(const math::Vec3& point, float radius, int side) = 0;
    // The bot's player already has a spawn point (1 or more).
    virtual bool hasSpawnPoint(int playerId) = 0;
    virtual SAI* sai(int side) = 0;
    // The item levels (slots 0-3) of the kit for the player's own side, of
    // every connected human player.
    virtual void humanItemLevels(int kit, std::vector<std::array<int, 4>>& out) = 0;
    virtual void equipKit(int playerId, int kit, const std::array<int, 4>& levels) = 0;
    // The bot's spawn choice: the point and kit go to its player, the kit
    // to its side's waiting entry; areaIndex -1 for none.
    virtual void setSpawnChoice(int playerId, int areaIndex, int point, int kit) = 0;
};

// One scored spawn point.
struct SpawnCandidate {
    int spawnPoint = 0;
    float temperature = 0.0f;
    float freeVehicleValue = 0.0f;
    AIStrategicObject* area = nullptr;
    float distance = 0.0f;
    float weight = 0.0f;
};

class SpawnChoice {
public:
    static constexpr int kKits = 4;
    static constexpr int kNoPointKit = 14;
    static constexpr float kQueryRadius = 50.0f;

    explicit SpawnChoice(SpawnChoiceWorld& world) : m_world(world) {}

    // The spawn point id; 0 when the side has none at all, -1 when none
    // qualifies. area receives the chosen point's area (or none).
    int chooseSpawnPoint(int side, AIStrategicObject*& area, int playerId);
    // False when no spawn point could be given.
    bool chooseSpawnForWaitingBot(int areaIndex, int playerId);
    int chooseKit(int playerId);
    // The candidates of the last scoring.
    const std::vector<SpawnCandidate>& getCandidates() const { return m_candidates; }

private:
    SpawnChoiceWorld& m_world;
    std::vector<SpawnCandidate> m_candidates;
};

// Counts the unmanned units near a spawn point: refuses objects without
// Unit or Mobile information, naval units and soldiers; sums the values of
// the object and its occupants for the side that no player controls.
class SpawnValueFilter final : public IInformationFilter {
public:
    explicit SpawnValueFilter(int side) : m_side(side) {}
    bool accept(const ObjectInformation& record) override;
    float getTotal() const { return m_total; }
    void setTotal(float total) { m_total = total; }

private:
    int m_side;
    float m_total = 0.0f;
};

} // namespace ai
