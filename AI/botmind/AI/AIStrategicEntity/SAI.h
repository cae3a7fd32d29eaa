#pragma once
// SAI: the strategic AI of one side. It plays the side's commander while no
// player holds that role: estimates the forces of both sides, fills the
// condition tables the strategies are judged on, chooses the side's
// strategy, answers the side's asset requests and fires artillery on its
// own, and distributes the side's bots over the strategic areas (which
// attack, which defend, which areas ask for squads). One planning cycle is
// a sequence of stages spread over many calls, each call staying within its
// time slice.
//
// The bot bookkeeping (records, pools, spawn counts, stages 4, 9-13, 15)
// lives in SAIBotDistribution.cpp.

#include "AI/AIStrategicEntity/StrategicSide.h"
#include "AI/AIStrategicEntity/StrategyCondition.h"

#include <array>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ai {

class AIStrategicObject;
class AIStrategicObjectManager;
class BotSquadManager;
class SAIWorld;
class Strategy;

// The order issuer of the strategic AI: attack, defend and move orders for
// a squad through the game's commander.
class SAIOrderIssuer final : public IAreaOrderIssuer {
public:
    SAIOrderIssuer(SAIWorld& world, int side) : m_world(world), m_side(side) {}
    void orderSquad(int squad, bool defend, const math::Vec3& point, const AIStrategicObject& area) override;
    // An attack (defend false) or defend order at the point.
    void orderSquadTo(int squad, bool defend, const math::Vec3& point);
    void orderMove(int squad, const math::Vec3& point);

private:
    SAIWorld& m_world;
    int m_side;
};

class SAI : public IStrategicSide {
public:
    static constexpr int kNoStage = 19;
    static constexpr double kGateStart = -1000.0;
    static constexpr int kDefaultKit = 14;
    static constexpr float kChangedLow = 0.83f;
    static constexpr float kChangedHigh = 1.2f;
    static constexpr double kCooldown[4] = {120.0, 90.0, 35.0, 60.0};
    static constexpr double kArtilleryRetry = 10.0;

    struct Candidate {
        float lastWeight = 0.0f;
        float weight = 0.0f;
        float selectedAt = 0.0f;
        int selectionCount = 1;
        Strategy* strategy = nullptr;
    };
    struct DelayedReply {
        int kind = 0;
        double time = 0.0;
        int requester = 0;
    };
    struct BotRecord {
        int targetArea = -1;
        int reportedArea = -1;
        int homeArea = -1;
        double lastOrderTime = 0.0;
    };
    struct WaitingEntry {
        int area = -1;
        int kit = kDefaultKit;
    };
    using Table = StrategyCondition::ValueVector;
    struct TablePair {
        Table friendly{};
        Table enemy{};
    };

    // The world must outlive the SAI.
    SAI(SAIWorld& world, int side);
    ~SAI() override;
    SAI(const SAI&) = delete;
    SAI& operator=(const SAI&) = delete;

    // ---- 25.110.
    virtual void addStrategy(Strategy* strategy);
    // The staged update with a slice in seconds.
    virtual void update(double slice);
    virtual void addBot(int playerId);
    virtual void suspendBot(int playerId);
    virtual void placeBot(int playerId);
    virtual void removeBot(int playerId);
    virtual void setMapXDimension(int) {}
    virtual void setMapYDimension(int) {}
    bool isEnemySide(int side) const override;
    bool isOwnSide(int side) const override;
    virtual const float* getEnemyForceStrength() const { return m_enemyForceStrength.data(); }
    virtual const float* getEnemyForceTypeCounts() const { return m_enemyForceTypeCounts.data(); }
    virtual const float* getOwnForceStrength() const { return m_ownForceStrength.data(); }
    virtual const float* getOwnForceTypeCounts() const { return m_ownForceTypeCounts.data(); }
    virtual void reconsiderBot(int playerId);
    virtual void setWaitingValue(int playerId, int kit);
    virtual const std::map<int, WaitingEntry>& getWaitingBots() const { return m_waitingBots; }
    virtual void setDisabled(bool disabled);
    bool isDisabled() const override { return m_disabled; }
    // Asset requests 0-3 (A-D) of a requester at a position.
    virtual void requestAsset(int asset, int requester, float x, float y, float z);
    void requestAssetA(int requester, float x, float y, float z) { requestAsset(0, requester, x, y, z); }
    void requestAssetB(int requester, float x, float y, float z) { requestAsset(1, requester, x, y, z); }
    void requestAssetC(int requester, float x, float y, float z) { requestAsset(2, requester, x, y, z); }
    void requestAssetD(int requester, float x, float y, float z) { requestAsset(3, requester, x, y, z); }
    virtual void sendDueReplies();
    virtual void planArtillery();
    virtual bool findArtilleryTarget(AIStrategicObject*& area, float& x, float& z);
    virtual bool findOwnControlPointArea(const math::Vec3& point, AIStrategicObject*& area);
    // Charge objectives. To blow up: the control-point area the side is
    // losing that artillery would shell (its capture value below 0.75),
    // with a random point of its rectangle at the area's height.
    virtual bool findChargeObjectiveToDetonate(AIStrategicObject*& objective, math::Vec3& point);
    // To lay a charge on: the side's own control-point area that is most
    // attractive at the position, the position strictly within the game's
    // radius of its control point; null otherwise.
    virtual bool findChargeObjectiveNear(AIStrategicObject*& objective, const math::Vec3& position);
    virtual bool ownsAnyArea(int side) const;
    virtual bool ownsLiveControlPoint(int side) const;
    virtual bool noOpposingLiveControlPoint(int side) const;
    int withdrawSquads(int areaIndex, int side) override;
    void releaseAssigned(int areaIndex, int playerId) override;
    // The bot leaves its home's attackers (attack) or defenders and joins
    // the area's assigned units; its home area index (-1 without record).
    virtual int sendBotToArea(int areaIndex, int playerId, bool attack);
    virtual bool hasAreaChanged() const { return m_areaChanged; }
    virtual void queueTransfer(int playerId);
    // {lastWeight, weight} of a candidate; zeros out of range.
    virtual std::pair<float, float> getCandidate(int index) const;
    virtual std::string listCandidates() const;
    virtual Strategy* getCurrentStrategyId() const;
    virtual void countUp(int spawnPoint);
    virtual int getCount(int spawnPoint) const;
    virtual int getHomeArea(int playerId) const;
    virtual int getTargetArea(int playerId) const;
    virtual int getReportedArea(int playerId) const;
    IAreaOrderIssuer& getOrderIssuer() override { return m_orderIssuer; }
    SAIOrderIssuer& getSAIOrderIssuer() { return m_orderIssuer; }
    virtual double getAssetTime(int asset) const { return asset >= 0 && asset < 4 ? m_assetNextTime[asset] : 0.0; }

    // A candidate's weight moved enough to reconsider the strategy: the
    // ratio last / weight (0 for a weight 0 after a non-zero one, 1 for two
    // zeros) at or below 0.83 or at or above 1.2.
    static bool isWeightChanged(float lastWeight, float weight);
    // How long a strategy selected for the n-th time holds: (2 - 2 x 0.5^n) T.
    static double holdingTime(int selectionCount, float timeLimit);

    // From AIMain's restart.
    void reset();
    // A bot that spawns again joins a squad of the side by the join rule,
    // as addBot joined it: the game drops a dead player's squad membership,
    // and every bot of the side is to be in a squad. Nothing for a bot that
    // is still a member, or one without a record.
    void returnToSquad(int playerId);

    // ---- Read by the tests, the console and the debug drawing.
    int getSide() const { return m_side; }
    int getStage() const { return m_stage; }
    double getGateTime() const { return m_gateTime; }
    const std::vector<Candidate>& getCandidates() const { return m_candidates; }
    int getActiveCandidate() const { return m_activeCandidate; }
    const TablePair& getActiveTables() const { return m_tables[m_activePair]; }
    const std::list<DelayedReply>& getDelayedReplies() const { return m_delayedReplies; }
    int getAttackTotal() const { return m_attackTotal; }
    int getDefenceTotal() const { return m_defenceTotal; }
    int getUnroledTotal() const { return m_unroledTotal; }
    bool getDropAttackers() const { return m_dropAttackers; }
    bool getDropDefenders() const { return m_dropDefenders; }
    bool getReplan() const { return m_replan; }
    const std::set<int>& getUnroledBots() const { return m_unroledBots; }
    const std::set<int>& getRoledBots() const { return m_roledBots; }
    const std::vector<int>& getNewBots() const { return m_newBots; }
    bool hasRecord(int playerId) const { return m_records.count(playerId) != 0; }
    // Every bot the SAI knows (records and new bots), in player order.
    std::vector<int> knownBots() const;
    // Stage times of the last calls (seconds on the wall clock), by stage.
    const std::array<double, 20>& getStageTimes() const { return m_stageTimes; }

    // ---- Stages (public for the tests and the benchmark).
    void estimateForces();
    void clearInactiveTables();
    void fillInactiveTables();
    void selectStrategy();
    // Runs one stage; false when the call must return (the stage to resume
    // at is stored).
    bool runStage(int stage);

    // ---- 25.113 stages.
    void cycleBookkeeping();
    void reassignAreas();
    void computeRoleTotals();
    void assignRoles();
    void planDefence();
    void planAttack();
    void fallBack();

private:
    AIStrategicObjectManager* areas() const;
    BotSquadManager* squads() const;
    AIStrategicObject* area(int index) const;
    bool areaPassStep();
    void switchStrategy(int winner);
    void unroleAll();
    void fireStrike(int asset, int requester, float x, float y, float z);
    void queueReply(int kind, int requester);
    void resetAssetTimers();
    // The area for the bot's position, vehicle and side; null when none.
    AIStrategicObject* areaForBot(const struct SAIBotView& view) const;
    void removeFromAreaSets(int playerId, const BotRecord& record);
    // Moves the bot's present entry (and role) from one area to another.
    void rehome(int playerId, BotRecord& record, AIStrategicObject& to);
    void placeInArea(int playerId, BotRecord& record, AIStrategicObject& home);
    void planDefenceIn(const std::vector<AIStrategicObject*>& list, int count);
    void planAttackIn(const std::vector<AIStrategicObject*>& list, int count);
    // Areas with their defence or attack values.
    using RatedAreas = std::vector<std::pair<float, AIStrategicObject*>>;
    // Sorts the areas by value, highest first, and cuts the list at the
    // first area past the keep-th whose value falls below share of the
    // keep-th's or that stands at limit or later; the cut areas whose attack
    // mode is the given one give up their squads. Answers the squads
    // withdrawn.
    int sortAndCut(RatedAreas& candidates, std::size_t keep, float share, std::size_t limit, bool attackMode);
    // The first area, in order, whose attack mode is the given one and that
    // has squads to withdraw gives them up.
    void withdrawFromFirst(const RatedAreas& candidates, bool attackMode);
    void fallBackIn(const std::vector<AIStrategicObject*>& list);
    // Some area whose status for the side is (owned) or is not (!owned)
    // Owned holds a control point the game reports.
    bool hasLiveControlPoint(int side, bool owned) const;
    void serveHeap(std::vector<AIStrategicObject*> chosen);
    // The area lists to plan over: one per category, else all areas.
    std::vector<std::vector<AIStrategicObject*>> planningLists() const;
    BotRecord* record(int playerId);
    const BotRecord* record(int playerId) const;

    SAIWorld& m_world;
    int m_side;
    int m_sideMask;
    int m_enemySideMask;
    int m_stage = kNoStage;
    double m_gateTime = kGateStart;
    bool m_disabled = false;
    double m_assetNextTime[4] = {};
    double m_artilleryRetryTime = 0.0;
    std::list<DelayedReply> m_delayedReplies;
    std::vector<Candidate> m_candidates;
    int m_activeCandidate = -1;
    std::array<float, 8> m_enemyForceStrength{};
    std::array<float, 8> m_ownForceStrength{};
    std::array<float, 8> m_enemyForceTypeCounts{};
    std::array<float, 8> m_ownForceTypeCounts{};
    TablePair m_tables[2];
    int m_activePair = 0;
    int m_attackTotal = 0;
    int m_defenceTotal = 0;
    int m_unroledTotal = 0;
    bool m_dropAttackers = false;
    bool m_dropDefenders = false;
    bool m_replan = false;
    bool m_areaChanged = false;
    bool m_passStart = true;
    int m_areaCursor = 0;
    bool m_needAreaRefresh = true;
    SAIOrderIssuer m_orderIssuer;

    // ---- 25.113 (a map by player id: player ids reach beyond the number
    // of bots once humans have joined).
    std::map<int, BotRecord> m_records;
    std::vector<int> m_newBots;
    std::map<int, WaitingEntry> m_waitingBots;
    std::set<int> m_unroledBots;
    std::set<int> m_roledBots;
    std::list<int> m_transferQueue;
    std::map<int, int> m_spawnCounts;

    std::array<double, 20> m_stageTimes{};
};

} // namespace ai
