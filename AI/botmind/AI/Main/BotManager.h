#pragma once
// The bot manager: owns every bot of the level, maps the game's player ids
// to bots, activates, deactivates and reactivates bots, and once per
// simulation step shares a time budget among the bots' per-frame updates,
// their decisions, path searches, sensing and hearing of noise. No bot is
// updated unconditionally: the first pass goes round-robin over the bots,
// decisions and sensing are drawn from max-heaps of waiting priority, and
// every pass stops when its share of the budget is spent.
//
// Activation and the events are in BotManager.cpp, the step's passes in
// BotManagerUpdate.cpp, the plan dump in BotPlanDump.cpp.

#include "AI/Interface/IAISettings.h"
#include "AI/Main/BotScheduleRecord.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ai {

class Behaviour;
class BehaviourSelector;
class Bot;
class IAIObject;
class IAIPlayer;
class SquadOrderAdapter;
struct AutoControllerTemplate;

class BotManager {
public:
    static constexpr int kInitialPlayerMap = 512;
    // Player ids come from the game's events: the map grows to at most
    // this many entries; larger ids name no bot.
    static constexpr int kMaxPlayerMap = 4096;
    static constexpr double kFirstPassShare = 0.5;
    static constexpr double kDecisionShare = 0.2;
    static constexpr double kPathShare = 0.3;
    static constexpr double kNoiseShare = 0.025;
    static constexpr double kSensingShare = 0.15;
    static constexpr float kStuckSpeedSquared = 0.25f;
    static constexpr int kSensingPicks = 2;

    // Task kinds of the rotating passes.
    enum TaskKind { TKNone = 0, TKDecisions = 1, TKPathSearches = 2, TKNoise = 3, TKSensing = 4 };

    BotManager();
    virtual ~BotManager();
    BotManager(const BotManager&) = delete;
    BotManager& operator=(const BotManager&) = delete;

    // The library's current bot manager; null when there is none.
    static BotManager* instance() { return s_instance; }
    // The health share below which a vehicle is not worth getting into.
    static constexpr float kVehicleHealthThreshold = 0.3f;
    static float getVehicleHealthThreshold() { return kVehicleHealthThreshold; }

    // ---- Counting and finding bots.
    virtual int countBotsOfSide(int side) const;
    virtual int getBotCount() const { return static_cast<int>(m_records.size()); }
    virtual int getActiveBotCount() const;
    virtual int getDeactivatedBotCount() const { return static_cast<int>(m_reactivationList.size()); }
    virtual Bot* findBotByObject(IAIObject* object) const;
    // No checks: the index must name a bot.
    virtual Bot* getBot(int botIndex) const { return m_records[botIndex]->bot; }
    virtual Bot* getBotChecked(int botIndex) const;
    virtual Bot* getBotByPlayerId(int playerId) const;
    virtual Bot* findBotByName(const std::string& name) const;
    virtual Bot* getLastActivatedBot() const { return m_lastActivated; }
    // Maps the object to the bot, dropping the bot's old entry.
    virtual void setBotObject(Bot* bot, IAIObject* object);

    // ---- Events of the game.
    virtual void onBotKilled(int playerId, IAIObject* killer);
    virtual void removeBot(int playerId);
    virtual void onBotSpawned(int playerId);
    virtual void onBotEnteredObject(int playerId, IAIObject* object);
    virtual void onBotDown(int playerId);
    virtual void relayMessage(int message, int data, int playerId);
    virtual void onBotRadioRequest(int playerId);
    // A squad leader's order of kind attack, defend or move reached the
    // player: the player's bot relays it through its squad-order adapter,
    // which keeps it to repeat when the bot spawns again. Players without a
    // bot are ignored.
    virtual void relaySquadAttack(int playerId);
    virtual void relaySquadDefend(int playerId);
    virtual void relaySquadMove(int playerId);
    virtual void recordPendingAmount(float amount, int botIndex, int sourceBotIndex);
    virtual float getFeedbackScale() const { return m_feedbackScale; }
    // Every bot whose interaction value is the id forgets it.
    virtual void forgetObject(std::uint32_t objectId);
    virtual bool reset();
    virtual int getAutoControllerCount() const { return m_autoControllerCount; }
    virtual void setDebugFlag(bool on) { m_debugFlag = on; }
    virtual bool getDebugFlag() const { return m_debugFlag; }
    // Writes the plans of the living bots to Logs/BotPlans.cpp; false when
    // the file could not be written.
    virtual bool writeBotPlans();
    virtual int getDecisionScore(int botIndex) const;

    // The library-wide indentation of printed plans.
    static void increaseIndent();
    static void decreaseIndent();
    static std::ostream& writeIndent(std::ostream& stream);

    // ---- Activation.
    // Refusing tells the game to remove the player and answers false.
    virtual bool activateBot(int playerId, int side, BehaviourWeights weights, IAIObject* kit);
    virtual bool addUnspawnedBot(int playerId, int side, BehaviourWeights weights);
    virtual bool activateAutoController(int playerId, int side, const AutoControllerTemplate* controllerTemplate);
    virtual bool reactivateBot(int playerId, int side, const std::string& name);
    // The deactivated bot's index; -1 when none.
    virtual int deactivateBot(int playerId);
    virtual int deactivateBotOfSide(int side);
    // Deactivates the bot of a player who left the game, whether or not the
    // bot still plays.
    int deactivateDepartedBot(int playerId);

    // ---- The step.
    virtual void update(double budget);

    // ---- Settings and statistics.
    void setLodLevelFullTicks(unsigned ticks) { m_lodLevelFullTicks = ticks; }
    void setPriorityIncrement(int increment) { m_priorityIncrement = increment; }
    void setPlannedDecisionMakingThreshold(double seconds);
    void setUnplannedDecisionMakingThreshold(double seconds);
    void setDecisionMakingInterleave(unsigned planned, unsigned unplanned);
    void setSensingQuotient(double sensing, double memory);
    void setSystemQuotient(double decisions, double pathfinding, double sensing);
    unsigned getLodLevelFullTicks() const { return m_lodLevelFullTicks; }
    int getPriorityIncrement() const { return m_priorityIncrement; }
    double getPlannedDecisionMakingThresholdFull() const { return m_plannedDecisionThreshold; }
    double getUnplannedDecisionMakingThresholdFull() const { return m_unplannedDecisionThreshold; }
    unsigned getPlannedDecisionMakingInterleave() const { return m_plannedInterleave; }
    unsigned getUnplannedDecisionMakingInterleave() const { return m_unplannedInterleave; }
    double getSensingQuotient() const { return m_sensingQuotient; }
    double getMemoryUpdateQuotient() const { return m_memoryUpdateQuotient; }
    double getSystemDecisionMakingQuotient() const { return m_systemDecisionQuotient; }
    double getSystemPathfindingQuotient() const { return m_systemPathfindingQuotient; }
    double getSystemSensingQuotient() const { return 1.0 - m_systemDecisionQuotient - m_systemPathfindingQuotient; }
    void clearStatistics(int botIndex);
    void clearAllStatistics();
    // The schedule record of a bot; null when out of range.
    const BotScheduleRecord* getRecord(int botIndex) const;
    void enableBotScriptDebugger(bool on);

    // The player-id map's size (read by tests and the debug output).
    int getPlayerMapSize() const { return static_cast<int>(m_botIndexByPlayerId.size()); }
    // The bot index of a player id; -1 for none.
    int getBotIndexOfPlayer(int playerId) const;
    // The whole player-id map: the bot index of each id, -1 for none.
    const std::vector<int>& getPlayerMap() const { return m_botIndexByPlayerId; }
    const std::vector<int>& getTaskOrder() const { return m_taskOrderView; }

private:
    // A bot with the parts the manager keeps for it.
    struct BotEntry;

    Bot* createBot(IAIPlayer* player, int side, BehaviourWeights weights, bool autoController);
    BotScheduleRecord* appendRecord(Bot* bot);
    bool refuse(int playerId);
    bool mapPlayer(int playerId, int botIndex);
    void logActivation(const char* what, int botIndex, int playerId);
    BotScheduleRecord* recordOf(Bot* bot) const;
    SquadOrderAdapter* squadAdapterOf(int playerId) const;
    void addToSAI(Bot& bot);
    void reconsiderInSAI(Bot& bot);

    // The passes of the step (BotManagerUpdate.cpp).
    void reportPendingAmounts();
    void messagingStep(double now);
    void firstPass(double budget, double& now);
    void maintainPathFollowers();
    void decisionPass(double budget, double& now);
    void pathPass(double budget);
    void noisePass(double budget, double& now);
    void sensingPass(double budget, double& now);
    bool objectResolves(const Bot& bot) const;
    bool isStuck(Bot& bot) const;
    void restoreTuning();

    static BotManager* s_instance;

    std::vector<std::unique_ptr<BotEntry>> m_entries;
    std::vector<BotScheduleRecord*> m_records;
    std::vector<int> m_botIndexByPlayerId;
    std::map<IAIObject*, int> m_botIndexByObject;
    std::list<int> m_reactivationList;
    std::list<Bot*> m_botPool;
    std::vector<BotScheduleRecord*> m_plannedQueue;
    std::vector<BotScheduleRecord*> m_unplannedQueue;
    std::vector<BotScheduleRecord*> m_sensingQueue;
    std::vector<BotScheduleRecord*> m_selection;
    std::vector<std::pair<int, IAIObject*>> m_noiseObjects;
    int m_noiseResumeId = -1;
    int m_taskOrder[5] = {TKNone, TKDecisions, TKPathSearches, TKNoise, TKSensing};
    std::vector<int> m_taskOrderView;
    std::size_t m_updateCursor = 0;
    std::size_t m_pathCursor = 0;
    std::size_t m_maintenanceCursor = 0;
    std::size_t m_messagingCursor = 0;
    bool m_oddStep = true;
    int m_autoControllerCount = 0;
    Bot* m_lastActivated = nullptr;
    bool m_debugFlag = false;
    bool m_deactivatingDeparted = false;

    unsigned m_lodLevelFullTicks = 6;
    int m_priorityIncrement = 3;
    double m_plannedDecisionThreshold = 0.5;
    double m_unplannedDecisionThreshold = 0.3;
    unsigned m_plannedInterleave = 2;
    unsigned m_unplannedInterleave = 2;
    double m_sensingQuotient = 0.5;
    double m_memoryUpdateQuotient = 0.5;
    double m_systemDecisionQuotient = 0.3;
    double m_systemPathfindingQuotient = 0.4;
    float m_feedbackScale = 0.3f;
};

} // namespace ai
