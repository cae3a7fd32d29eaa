#pragma once
// The AI's settings for the level: every tunable value and table of the AI,
// published as "IAISettings" (read side) and "IAISettingsModifier" (write
// side). AI::init makes it; the level's AI scripts fill it through the
// console; AI::shutdown destroys it.
//
// Values the scripts give are checked: sides 0-2, bots -1-254, auto
// controllers 0-254, behaviours 0-255, grid dimension 1-256, floats finite,
// names 1-63 bytes, at most 256 vehicle types, 32 groups and 1024 bot
// names, no name registered twice. A refusal writes one error line and
// changes nothing.

#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAISettingsModifier.h"
#include "AI/Main/PublishedInterface.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ai {

class InterpreterTable;
class LookMode;
class MaterialCostTable;

// The number of behaviour slots of every bot, kept beside the settings for
// the behaviour code (one byte).
unsigned char behaviourCount();
// The weights every bot's behaviour weights are multiplied by; null when
// none were given.
const std::vector<float>* globalBehaviourModifiers();

class AISettings final : public PublishedInterface<IAISettings, published::kSettings>,
                         public PublishedInterface<IAISettingsModifier, published::kSettingsModifier> {
public:
    static constexpr int kMaxVehicleTypes = 256;
    static constexpr int kMaxVehicleGroups = 32;
    static constexpr int kMaxBotNames = 1024;
    static constexpr int kMaxPatternNames = 1024;
    static constexpr int kMaxNameLength = 63;
    static constexpr int kPersonalityCount = 4;
    static constexpr int kSideCount = 3;
    static constexpr int kMaxPersonalityEntries = 4096;
    static constexpr int kFloatTableSize = 8;

    AISettings();
    ~AISettings() override;

    // IAISettings
    int getMaxNBots() override { return m_maxBots; }
    int getMaxNBotsAndAutoControllers() override { return m_maxBots + m_maxAutoControllers; }
    int getMaxNAutoControllers() override { return m_maxAutoControllers; }
    bool getMaxBotsIncludeHumans() override { return m_maxBotsIncludeHumans; }
    float getIgnoreCommanderDistance() override { return m_ignoreCommanderDistance; }
    int getMaxNumberOfBehaviours() override { return m_maxBehaviours; }
    int getNumberOfVehicleTypes() override { return static_cast<int>(m_vehicleNames.size()); }
    BehaviourWeights getVehicleMods(int vehicleType) override;
    Behaviour* getBehaviourEntry(int vehicleType, int slot) override;
    Behaviour* getCurrentBehaviourEntry(int vehicleType) override;
    InterpreterTable* getInterpreterTable(int vehicleType) override;
    int getDefaultBehaviour(int vehicleType, int slot) override;
    float getViewDistance() override { return m_viewDistance; }
    float getStatsViewDistance() override { return m_statsViewDistance; }
    int getConstantEight() override { return 8; }
    int getConstantTwo() override { return 2; }
    int getInformationGridDimension() override { return m_gridDimension; }
    int getNSides() override { return m_sides; }
    float getBotSkill() override;
    void setBotSkill(float skill) override;
    float getSAIUpdateFrequency() override { return m_saiUpdateFrequency; }
    bool isRespawnAllowed() override { return m_respawnAllowed; }
    float setDiscoverCloakedEnemiesDistance(float distance) override;
    float getDiscoverCloakedEnemiesDistance() override { return m_discoverCloakedDistance; }
    int getVehicleTypeIndex(const std::string& name) override;
    std::string getVehicle(int index) override;
    std::string getVehicleClusterMapping(const std::string& vehicleName) override;
    int getClusterMappingIndex(int vehicleType) override;
    const std::vector<int>& getClusterMappings() override { return m_clusterMappings; }
    int getNumberOfVehicleGroups() override { return static_cast<int>(m_groupNames.size()); }
    int getVehicleGroupIndex(const std::string& name) override;
    int getVehicleGroup(int vehicleType) override;
    std::string getVehicleGroupName(int index) override;
    BehaviourWeights getStandardPersonality(int side) override;
    int getSideValue(int side) override;
    bool getConstantFalse() override { return false; }
    bool getDebugSwitch() override { return m_debugSwitch; }
    const std::map<const void*, int>& getPersonalityMap() override { return m_personalities; }
    int getPersonality(const void* object) override;
    void* getManDownRecord() override { return m_manDownRecord; }
    bool getAutoSpawnBots() override { return m_autoSpawnBots; }
    const float* getFloatTable() override { return m_floatTable; }
    float getFloat(int index) override;
    bool reset() override;
    int getManDownVehicleType() override { return getVehicleTypeIndex(m_manDownEquipment); }
    bool isMaterialPassable(int vehicleType, int material) override;
    float getMaterialCostOfType(int vehicleType, int material) override;
    float getMaterialCost(const std::string& vehicleName, int material) override;
    MaterialCostTable* getMaterialCostTable(int vehicleType) override;
    std::string getNextBotName() override;
    bool getOverrideMenuSettings() override { return m_overrideMenuSettings; }

    // IAISettingsModifier
    bool setMaxNBots(int count) override;
    bool setMaxNAutoControllers(int count) override;
    void maxBotsIncludeHumans(bool include) override { m_maxBotsIncludeHumans = include; }
    bool setIgnoreCommanderDistance(float distance) override;
    bool setMaxNumberOfBehaviours(int count) override;
    bool setVehicleMods(int vehicleType, BehaviourWeights weights) override;
    bool setBehaviourEntry(int vehicleType, int slot, Behaviour* behaviour) override;
    bool setDefaultBehaviour(int vehicleType, int slot) override;
    bool addInterpreter(int vehicleType, StatementInterpreter* interpreter) override;
    bool removeInterpreter(int vehicleType, StatementInterpreter* interpreter) override;
    bool isInterpreterFree(int vehicleType, int statementType) override;
    bool setBehaviourInteger(int vehicleType, int slot, int value) override;
    void setSharedFloatTable(std::shared_ptr<const std::vector<float>> table) override;
    bool setViewDistance(float distance) override;
    bool setStatsViewDistance(float distance) override;
    bool setInformationGridDimension(int dimension) override;
    bool setNSides(int sides) override;
    bool setSAIUpdateFrequency(float frequency) override;
    bool setStandardPersonality(BehaviourWeights weights, int side) override;
    bool setSideValue(int value, int side) override;
    void setRespawnAllowed(bool allowed) override { m_respawnAllowed = allowed; }
    int setVehicle(const std::string& name) override;
    bool setVehicleClusterMapping(const std::string& vehicleName, const std::string& mappedName) override;
    int createVehicleGroup(const std::string& name) override;
    int addVehicleToVehicleGroup(const std::string& vehicleName, const std::string& groupName) override;
    int setVehicleGroupByIndex(int vehicleType, const std::string& groupName) override;
    void autoSpawnBots(bool spawn) override;
    // Switching it off also clears what the AI's debug drawer holds.
    void setDebugSwitch(bool on) override;
    int addInterpreterEntry(const std::string& name) override;
    void setManDownRecord(void* record) override { m_manDownRecord = record; }
    void setPersonality(const void* object, int value) override;
    bool setManDownEquipment(const std::string& vehicleName) override;
    bool setVehicleMaterialCost(const std::string& vehicleName, int material, float cost) override;
    bool addBotName(const std::string& first, const std::string& second) override;
    void returnBotName(const std::string&) override {}
    void overrideMenuSettings(bool override) override { m_overrideMenuSettings = override; }

    // Hands a behaviour built for a vehicle type over to the settings, which
    // put it in the type's slot (none empties the slot). The settings own
    // it: one it replaces stays owned, and alive for the bots that bound it,
    // until the settings go. False (error line) as setBehaviourEntry, and
    // the behaviour is deleted.
    bool setVehicleBehaviour(int vehicleType, int slot, std::unique_ptr<Behaviour> behaviour);
    // The behaviours the settings own now, replaced ones included.
    int getNumberOfOwnedBehaviours() const { return static_cast<int>(m_ownedBehaviours.size()); }

    // The look/aim mode of a vehicle type: the first one given stays; false
    // for a type outside 0 to 255, no mode, or a type that has one.
    bool setSensingAgentPattern(int vehicleType, LookMode* mode);
    // Null for a type without one.
    LookMode* getSensingAgentPattern(int vehicleType) const;
    // Vehicle type to mode, in ascending type.
    const std::map<int, LookMode*>& getSensingAgentPatterns() const { return m_lookModes; }

    // The default look/aim mode; none unless a script names one. The bots'
    // look control uses the per-type modes only.
    void setSensingAgentNullPattern(LookMode* mode) { m_defaultLookMode = mode; }
    LookMode* getDefaultLookMode() const { return m_defaultLookMode; }
    // Files a sensing pattern name under the number of names so far (a
    // name filed before keeps its number); nothing reads them. False (error
    // line) for a refused name or a full table (1024 names).
    bool setSensingAgentPatternName(const std::string& name);
    const std::map<std::string, int>& getSensingAgentPatternNames() const { return m_patternNames; }

    // The bot-name list in order (key, name).
    const std::list<std::pair<float, std::string>>& getBotNames() const { return m_botNames; }
    int getInterpreterEntry(const std::string& name) const;

    // The library's settings; null while the AI is not initialised.
    static AISettings* instance() { return s_instance; }

private:
    // Grows the per-type tables to hold the vehicle type; false (with an
    // error line naming what) for a type outside 0 to 255.
    bool growTypeTables(int vehicleType, const char* what);
    // Grows the type's behaviour row to the maximum number of behaviours when
    // the slot lies beyond it; false when the slot still lies outside.
    bool reachSlot(int vehicleType, int slot, const char* what);
    // The type's interpreter table, the tables before it made as needed;
    // null for a type outside 0 to 255.
    InterpreterTable* growInterpreterTables(int vehicleType);
    static bool checkName(const std::string& name, const char* what);

    static AISettings* s_instance;

    int m_maxBots = -1;
    int m_maxAutoControllers = 0;
    bool m_maxBotsIncludeHumans = true;
    float m_ignoreCommanderDistance = 30.0f;
    int m_maxBehaviours = 0;
    float m_viewDistance = -1.0f;
    float m_statsViewDistance = 300.0f;
    float m_discoverCloakedDistance = 0.0f;
    float m_saiUpdateFrequency = 35.0f;
    int m_gridDimension = 32;
    int m_sides = 0;
    bool m_respawnAllowed = true;
    bool m_debugSwitch = false;
    bool m_autoSpawnBots = false;
    bool m_overrideMenuSettings = false;
    // The game holds the bot skill; this copy answers while it cannot.
    float m_botSkill = 0.8f;

    // Vehicle types, in index order.
    std::vector<std::string> m_vehicleNames;
    std::map<std::string, int> m_vehicleIndex;
    std::vector<int> m_clusterMappings;
    std::vector<std::unique_ptr<MaterialCostTable>> m_costTables;
    // Per vehicle type; grown by the table setters up to the type given.
    std::vector<int> m_vehicleGroups;
    std::vector<BehaviourWeights> m_vehicleMods;
    std::vector<std::vector<Behaviour*>> m_behaviourTables;
    std::vector<int> m_defaultBehaviours;
    std::vector<std::vector<int>> m_behaviourIntegers;
    std::vector<std::unique_ptr<InterpreterTable>> m_interpreterTables;

    std::vector<std::string> m_groupNames;
    std::map<std::string, int> m_groupIndex;

    BehaviourWeights m_personalitiesBySide[kPersonalityCount];
    int m_sideValues[kSideCount] = {};
    std::string m_manDownEquipment;
    void* m_manDownRecord = nullptr;
    std::map<const void*, int> m_personalities;
    std::map<std::string, int> m_interpreterEntries;
    std::map<int, LookMode*> m_lookModes;
    LookMode* m_defaultLookMode = nullptr;
    std::map<std::string, int> m_patternNames;
    // Every behaviour handed over by setVehicleBehaviour.
    std::vector<std::unique_ptr<Behaviour>> m_ownedBehaviours;
    std::list<std::pair<float, std::string>> m_botNames;
    float m_floatTable[kFloatTableSize] = {1.0f, 3.0f, 8.0f, 15.0f, 10.0f, 12.0f, 0.0f, 0.0f};
};

} // namespace ai
