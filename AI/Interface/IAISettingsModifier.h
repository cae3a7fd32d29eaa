#pragma once
// "IAISettingsModifier": the write side of the AI library's settings, used
// by the AI's console commands and by the game. Operations in the library's
// slot order. A value outside its range, a name that is empty or longer than
// 63 bytes, and a table past its cap are refused with one error line and
// change nothing (the operation answers false, -1 or the stored value).

#include "AI/Interface/IAISettings.h"

#include <string>

namespace ai {

class StatementInterpreter;

class IAISettingsModifier {
public:
    virtual ~IAISettingsModifier() = default;
    virtual bool setMaxNBots(int count) = 0;
    virtual bool setMaxNAutoControllers(int count) = 0;
    virtual void maxBotsIncludeHumans(bool include) = 0;
    virtual bool setIgnoreCommanderDistance(float distance) = 0;
    virtual bool setMaxNumberOfBehaviours(int count) = 0;
    virtual bool setVehicleMods(int vehicleType, BehaviourWeights weights) = 0;
    virtual bool setBehaviourEntry(int vehicleType, int slot, Behaviour* behaviour) = 0;
    virtual bool setDefaultBehaviour(int vehicleType, int slot) = 0;
    virtual bool addInterpreter(int vehicleType, StatementInterpreter* interpreter) = 0;
    virtual bool removeInterpreter(int vehicleType, StatementInterpreter* interpreter) = 0;
    virtual bool isInterpreterFree(int vehicleType, int statementType) = 0;
    virtual bool setBehaviourInteger(int vehicleType, int slot, int value) = 0;
    virtual void setSharedFloatTable(std::shared_ptr<const std::vector<float>> table) = 0;
    virtual bool setViewDistance(float distance) = 0;
    virtual bool setStatsViewDistance(float distance) = 0;
    virtual bool setInformationGridDimension(int dimension) = 0;
    virtual bool setNSides(int sides) = 0;
    virtual void setBotSkill(float skill) = 0;
    virtual bool setSAIUpdateFrequency(float frequency) = 0;
    // Sides 0 to 3.
    virtual bool setStandardPersonality(BehaviourWeights weights, int side) = 0;
    virtual bool setSideValue(int value, int side) = 0;
    virtual void setRespawnAllowed(bool allowed) = 0;
    virtual float setDiscoverCloakedEnemiesDistance(float distance) = 0;
    // Adds a vehicle type; answers its index.
    virtual int setVehicle(const std::string& name) = 0;
    virtual bool setVehicleClusterMapping(const std::string& vehicleName, const std::string& mappedName) = 0;
    // Answers the new group's index.
    virtual int createVehicleGroup(const std::string& name) = 0;
    // Answers the group's index, -1 for an unknown vehicle or group.
    virtual int addVehicleToVehicleGroup(const std::string& vehicleName, const std::string& groupName) = 0;
    virtual int setVehicleGroupByIndex(int vehicleType, const std::string& groupName) = 0;
    virtual void autoSpawnBots(bool spawn) = 0;
    virtual void setDebugSwitch(bool on) = 0;
    // Answers the entry's index (the map's size when the name was added).
    virtual int addInterpreterEntry(const std::string& name) = 0;
    virtual void setManDownRecord(void* record) = 0;
    virtual void setPersonality(const void* object, int value) = 0;
    virtual bool reset() = 0;
    virtual bool setManDownEquipment(const std::string& vehicleName) = 0;
    virtual bool setVehicleMaterialCost(const std::string& vehicleName, int material, float cost) = 0;
    virtual bool addBotName(const std::string& first, const std::string& second) = 0;
    // Takes a bot name back; does nothing.
    virtual void returnBotName(const std::string& name) = 0;
    virtual void overrideMenuSettings(bool override) = 0;
};

} // namespace ai
