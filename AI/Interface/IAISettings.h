#pragma once
// "IAISettings": the AI library's settings for the level as the game and the
// library read them: limits on bots, view distances, the number of sides,
// the vehicle types known to the AI with their groups, cluster mappings,
// material costs and behaviour tables, personalities and bot names.
// Operations in the library's slot order.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai {

class Behaviour;
class InterpreterTable;
class MaterialCostTable;

// One weight per behaviour slot, shared by the settings and every reader.
using BehaviourWeights = std::shared_ptr<const std::vector<float>>;

class IAISettings {
public:
    virtual ~IAISettings() = default;
    virtual int getMaxNBots() = 0;
    virtual int getMaxNBotsAndAutoControllers() = 0;
    virtual int getMaxNAutoControllers() = 0;
    virtual bool getMaxBotsIncludeHumans() = 0;
    virtual float getIgnoreCommanderDistance() = 0;
    virtual int getMaxNumberOfBehaviours() = 0;
    virtual int getNumberOfVehicleTypes() = 0;
    // The weights a bot bound to the vehicle type starts from; null when
    // none were set.
    virtual BehaviourWeights getVehicleMods(int vehicleType) = 0;
    virtual Behaviour* getBehaviourEntry(int vehicleType, int slot) = 0;
    // The entry at the type's default behaviour slot; null while unset.
    virtual Behaviour* getCurrentBehaviourEntry(int vehicleType) = 0;
    virtual InterpreterTable* getInterpreterTable(int vehicleType) = 0;
    // The type's integer for a behaviour slot.
    virtual int getDefaultBehaviour(int vehicleType, int slot) = 0;
    virtual float getViewDistance() = 0;
    virtual float getStatsViewDistance() = 0;
    // The number of combat strength types (8).
    virtual int getConstantEight() = 0;
    // The number of strategic strength entries (2).
    virtual int getConstantTwo() = 0;
    virtual int getInformationGridDimension() = 0;
    virtual int getNSides() = 0;
    virtual float getBotSkill() = 0;
    virtual void setBotSkill(float skill) = 0;
    virtual float getSAIUpdateFrequency() = 0;
    virtual bool isRespawnAllowed() = 0;
    // Stores the distance and answers it (the stored one when refused).
    virtual float setDiscoverCloakedEnemiesDistance(float distance) = 0;
    virtual float getDiscoverCloakedEnemiesDistance() = 0;
    // The index of a vehicle (equipment) type name; -1 when it names none.
    virtual int getVehicleTypeIndex(const std::string& name) = 0;
    // The name of a vehicle (equipment) type; empty outside the table.
    virtual std::string getVehicle(int index) = 0;
    // The name of the type the vehicle's cluster mapping names; empty for
    // an unknown or unmapped vehicle.
    virtual std::string getVehicleClusterMapping(const std::string& vehicleName) = 0;
    virtual int getClusterMappingIndex(int vehicleType) = 0;
    virtual const std::vector<int>& getClusterMappings() = 0;
    virtual int getNumberOfVehicleGroups() = 0;
    // -1 for a name that names no group.
    virtual int getVehicleGroupIndex(const std::string& name) = 0;
    // -1 outside the vehicle table.
    virtual int getVehicleGroup(int vehicleType) = 0;
    // Empty outside the group table.
    virtual std::string getVehicleGroupName(int index) = 0;
    virtual BehaviourWeights getStandardPersonality(int side) = 0;
    virtual int getSideValue(int side) = 0;
    virtual bool getConstantFalse() = 0;
    virtual bool getDebugSwitch() = 0;
    virtual const std::map<const void*, int>& getPersonalityMap() = 0;
    // 0 for an object without an entry.
    virtual int getPersonality(const void* object) = 0;
    virtual void* getManDownRecord() = 0;
    virtual bool getAutoSpawnBots() = 0;
    // One value per combat strength type (getConstantEight entries).
    virtual const float* getFloatTable() = 0;
    // 0 outside the table.
    virtual float getFloat(int index) = 0;
    virtual bool reset() = 0;
    // The vehicle type of the man-down equipment; -1 when it names none.
    virtual int getManDownVehicleType() = 0;
    virtual bool isMaterialPassable(int vehicleType, int material) = 0;
    virtual float getMaterialCostOfType(int vehicleType, int material) = 0;
    virtual float getMaterialCost(const std::string& vehicleName, int material) = 0;
    virtual MaterialCostTable* getMaterialCostTable(int vehicleType) = 0;
    // The name at the head of the bot-name list, which moves to its tail;
    // empty when the list is empty.
    virtual std::string getNextBotName() = 0;
    virtual bool getOverrideMenuSettings() = 0;
};

} // namespace ai
