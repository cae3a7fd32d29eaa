#pragma once
// Library-side interfaces that record what the game asks of them, for the
// test AI library and the in-process tests: the library's server updater
// (counts its updates) and settings (a fixed number of player slots, 8
// combat and 2 strategic strength types, the vehicle types of
// kRecordingVehicleTypes). Each registers its name in the class manager
// while it exists.

#include "AI/Interface/IAISettings.h"
#include "AI/Interface/ISingletonServerUpdater.h"

#include <string>

namespace core {
class ClassManager;
}

namespace ai::test {

class RecordingServerUpdater final : public ISingletonServerUpdater {
public:
    explicit RecordingServerUpdater(core::ClassManager* classes);
    ~RecordingServerUpdater() override;
    void update() override { ++updates; }
    int updates = 0;

private:
    core::ClassManager* m_classes;
};

// The vehicle (equipment) types the recording settings know, by index.
inline constexpr const char* kRecordingVehicleTypes[] = {"Tank", "Jeep", "Helicopter", "Infantery", "Boat"};

// The settings' other answers are those of settings nothing configured:
// no vehicle tables beyond the names, no behaviours, and as bot name the
// one a test sets (none unless set).
class RecordingAISettings final : public IAISettings {
public:
    RecordingAISettings(core::ClassManager* classes, int slots);
    ~RecordingAISettings() override;
    int getMaxNBots() override { return m_slots; }
    int getMaxNBotsAndAutoControllers() override { return m_slots; }
    int getMaxNAutoControllers() override { return 0; }
    bool getMaxBotsIncludeHumans() override { return true; }
    float getIgnoreCommanderDistance() override { return 30.0f; }
    int getMaxNumberOfBehaviours() override { return 0; }
    int getNumberOfVehicleTypes() override;
    BehaviourWeights getVehicleMods(int) override { return nullptr; }
    Behaviour* getBehaviourEntry(int, int) override { return nullptr; }
    Behaviour* getCurrentBehaviourEntry(int) override { return nullptr; }
    InterpreterTable* getInterpreterTable(int) override { return nullptr; }
    int getDefaultBehaviour(int, int) override { return 0; }
    float getViewDistance() override { return -1.0f; }
    float getStatsViewDistance() override { return 300.0f; }
    int getConstantEight() override { return 8; }
    int getConstantTwo() override { return 2; }
    int getInformationGridDimension() override { return 32; }
    int getNSides() override { return 2; }
    float getBotSkill() override { return 0.8f; }
    void setBotSkill(float) override {}
    float getSAIUpdateFrequency() override { return 35.0f; }
    bool isRespawnAllowed() override { return true; }
    float setDiscoverCloakedEnemiesDistance(float) override { return 0.0f; }
    float getDiscoverCloakedEnemiesDistance() override { return 0.0f; }
    int getVehicleTypeIndex(const std::string& name) override;
    std::string getVehicle(int index) override;
    std::string getVehicleClusterMapping(const std::string&) override { return {}; }
    int getClusterMappingIndex(int) override { return -1; }
    const std::vector<int>& getClusterMappings() override { return m_none; }
    int getNumberOfVehicleGroups() override { return 0; }
    int getVehicleGroupIndex(const std::string&) override { return -1; }
    int getVehicleGroup(int) override { return -1; }
    std::string getVehicleGroupName(int) override { return {}; }
    BehaviourWeights getStandardPersonality(int) override { return nullptr; }
    int getSideValue(int) override { return 0; }
    bool getConstantFalse() override { return false; }
    bool getDebugSwitch() override { return false; }
    const std::map<const void*, int>& getPersonalityMap() override { return m_personalities; }
    int getPersonality(const void*) override { return 0; }
    void* getManDownRecord() override { return nullptr; }
    bool getAutoSpawnBots() override { return false; }
    const float* getFloatTable() override { return m_floats; }
    float getFloat(int) override { return 0.0f; }
    bool reset() override { return true; }
    int getManDownVehicleType() override { return -1; }
    bool isMaterialPassable(int, int) override { return false; }
    float getMaterialCostOfType(int, int) override { return -1.0f; }
    float getMaterialCost(const std::string&, int) override { return -1.0f; }
    MaterialCostTable* getMaterialCostTable(int) override { return nullptr; }
    std::string getNextBotName() override { return botName; }
    bool getOverrideMenuSettings() override { return false; }

    std::string botName;

private:
    core::ClassManager* m_classes;
    int m_slots;
    std::vector<int> m_none;
    std::map<const void*, int> m_personalities;
    float m_floats[8] = {};
};

} // namespace ai::test
