#pragma once
// AIMain: the central object of a level's AI once bots are wanted. It owns
// the bot manager and one strategic AI per side, divides each simulation
// step's time between them, keeps the number of bots in line with the
// settings and with the human players on the server, and carries the
// per-bot debug and pause switches of the AI console. The level's AI script
// creates it (AI.init); the AI object's shutdown destroys it.

#include "AI/Interface/IAISettings.h"
#include "AI/Main/AutoControllerHost.h"
#include "AI/Main/LibraryBotWorld.h"

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ai {

class AIDebugDrawer;
class Bot;
class BotManager;
class IAIObject;
class SAI;

class AIMain : public AutoControllerHost {
public:
    using Callback = int (*)();
    // The highest side a strategic AI is kept for.
    static constexpr int kMaxSides = 2;

    AIMain();
    ~AIMain() override;
    AIMain(const AIMain&) = delete;
    AIMain& operator=(const AIMain&) = delete;

    // The library's current AIMain; null while there is none.
    static AIMain* instance() { return s_instance; }
    // The auto controllers' host for the whole library run: it answers for
    // the current AIMain, and as "no AIMain" while there is none.
    static AutoControllerHost& currentAutoControllerHost();

    // ---- AutoControllerHost: the auto controllers' players and bots.
    bool hasAIMain() override { return true; }
    int countAutoControllerBots() override;
    int getMaxAutoControllers() override;
    int createControllerPlayer() override;
    void addAutoControllerBot(int playerId) override;
    IAIPlayer* getPlayerObject(int playerId) override;
    Bot* getBot(int playerId) override;
    void setPlayerEnabled(IAIPlayer* player, bool enabled) override;
    void attach(IAIPlayer* player, IAIControllerObject* controller) override;
    void detach(IAIPlayer* player, IAIControllerObject* controller) override;
    IAIPlayer* getGamePlayer(int index) override;

    virtual int addCallback(Callback callback);
    virtual Callback popCallback();
    virtual void queueBotForSAI(Bot* bot);
    virtual bool connectBot(int playerId, int side, const std::string& name);
    virtual bool deactivateBot(int playerId);
    // The deactivated bot's player id through playerId (-1 when none).
    virtual bool deactivateBotOfSide(int& playerId, int side);
    virtual void onPlayerJoined(bool isBot);
    virtual void onPlayerLeft(int playerId);
    virtual void changeBotSide(int side, int playerId);
    virtual void moveWeakestBotToOtherSide(int side);
    virtual bool isInitialized() const { return m_initialized; }
    virtual bool update();
    virtual bool isSAIEnabled() const { return m_saiEnabled; }
    virtual SAI* getSAI(int side) const;
    virtual void noOperationA() {}
    virtual bool reset();
    virtual bool validate();
    virtual void noOperationB(int, int, int) {}
    virtual void fillUpBots();
    virtual void setAISystemQuotient(double quotient);
    virtual double getAISystemQuotient() const { return m_aiSystemQuotient; }
    virtual void onPlayerEnteredBotVehicle(Bot* bot, int playerId);
    // The round-start and ignored events of the event courier.
    virtual void onRoundStarting() {}
    virtual void onIgnoredEventA() {}
    virtual void onIgnoredEventB() {}
    virtual bool addUnspawnedBot(int playerId, int side, BehaviourWeights weights);
    virtual bool addAutoController(int playerId, int side, const struct AutoControllerTemplate* controllerTemplate);
    virtual void setExecutePlan(bool on) { m_executePlan = on; }
    virtual bool getExecutePlan() const { return m_executePlan; }

    // ---- Console operations.
    std::string init();
    bool addBot(int playerId, int side, BehaviourWeights weights, IAIObject* kit);
    void setAISystemComponentsQuotient(unsigned botManager, unsigned strategic);
    double getBotManagerQuotient() const { return m_botManagerQuotient; }
    double getSAIQuotient() const { return m_saiQuotient; }
    double getBotStatisticUpdateSpeed() const { return m_botStatisticUpdateSpeed; }
    // Stores the absolute value; a value that is not finite changes nothing.
    void setBotStatisticUpdateSpeed(double speed);
    void createSAIs();
    void setSAIEnabled(bool on);
    void setSAIMapXDimension(int dimension);
    void setSAIMapYDimension(int dimension);
    int getSAIMapXDimension() const { return m_saiMapXDimension; }
    int getSAIMapYDimension() const { return m_saiMapYDimension; }
    void setValidateDataStructures(bool on) { m_validateDataStructures = on; }
    bool getValidateDataStructures() const { return m_validateDataStructures; }
    void showAll();
    // The six draw switches (bot plan, strategic areas, path finding,
    // movement, aiming, change urgency) set to the flag.
    void showAll(bool on);
    // Indexes of the draw switches.
    enum DrawSwitch {
        DrawBotPlan = 0,
        DrawPathfinding = 1,
        DrawStrategicAreas = 2,
        DrawMovement = 3,
        DrawAiming = 4,
        DrawChangeUrgency = 5,
    };
    void setDebugSwitch(int index, bool on)
    {
        if (index >= 0 && index < 6)
            m_debugSwitches[index] = on;
    }
    // The draw switches pass through the bots' no-operation.
    void drawOnlyClosestBot();
    void drawAddClosestBot();
    void drawRemoveAllBots();
    void drawAddAllBots();
    void drawAddBot(const std::string& name, bool on);
    void drawRemoveBot(const std::string& name);
    void drawAddClosestSecondaryBot();
    void pauseAllBots();
    void unpauseAllBots();
    void pauseAllButClosestPrimaryBot();
    void pauseAllButClosestSecondaryBot();
    void pauseBot(const std::string& name, bool paused);
    // The bot closest to the debug viewpoint; null when none (or without a
    // viewpoint). primary: -1 any, 1 primary bots only, 0 secondary only.
    Bot* findClosestBot(int primary) const;

    BotManager& getBotManager() const { return *m_botManager; }
    AIDebugDrawer* getDebugDrawer() const { return m_debugDrawer.get(); }
    int getHumanCount() const { return m_humanCount; }
    int getBotJoinCount() const { return m_botJoinCount; }
    bool getNoBots() const { return m_noBots; }
    unsigned getNextSAI() const { return m_nextSAI; }
    bool getDebugSwitch(int index) const { return index >= 0 && index < 6 && m_debugSwitches[index]; }
    std::size_t getStatisticsEntries() const { return m_botTimeShares.size(); }
    std::size_t getPendingSAIBots() const { return m_pendingSAIBots.size(); }

private:
    void destroySAIs();
    int sideCount() const;
    void forEachBot(void (*apply)(Bot&, bool), bool value) const;
    void appendStatistics();

    static AIMain* s_instance;

    double m_aiSystemQuotient;
    double m_botManagerQuotient = 0.875;
    double m_saiQuotient = 0.125;
    double m_lastStatisticsTime = 0.0;
    int m_statisticsFrames = 0;
    double m_botStatisticUpdateSpeed = 3.0;
    std::vector<std::pair<float, float>> m_updateStatistics;
    std::vector<std::pair<float, float>> m_decisionStatistics;
    std::vector<std::pair<float, float>> m_sensingStatistics;
    std::vector<float> m_botTimeShares;
    std::list<Callback> m_callbacks;
    bool m_initialized = false;
    bool m_saiEnabled = false;
    // Indexed by side 1 to kMaxSides (entry 0 unused).
    SAI* m_sai[kMaxSides + 1] = {};
    unsigned m_nextSAI = 0;
    int m_saiMapXDimension = 64;
    int m_saiMapYDimension = 64;
    double m_lastUpdateTime;
    double m_lastStatisticsDraw;
    std::unique_ptr<BotManager> m_botManager;
    bool m_validateDataStructures = false;
    std::list<Bot*> m_pendingSAIBots;
    int m_botJoinCount = 0;
    int m_humanCount = 0;
    bool m_noBots = true;
    bool m_debugSwitches[6] = {true, true, false, true, true, false};
    bool m_executePlan = true;

    std::unique_ptr<AIDebugDrawer> m_debugDrawer;
    // The bots' world, installed while no other is.
    LibraryBotWorld m_world;
    bool m_installedWorld = false;
};

} // namespace ai
