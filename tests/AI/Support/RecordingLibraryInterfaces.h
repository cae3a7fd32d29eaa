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

class RecordingAISettings final : public IAISettings {
public:
    RecordingAISettings(core::ClassManager* classes, int slots);
    ~RecordingAISettings() override;
    int getMaxNBots() override { return m_slots; }
    int getMaxNBotsAndAutoControllers() override { return m_slots; }
    int getMaxNAutoControllers() override { return 0; }
    int getConstantEight() override { return 8; }
    int getConstantTwo() override { return 2; }
    int getVehicleTypeIndex(const std::string& name) override;
    std::string getVehicle(int index) override;
    int getNSides() override { return 2; }

private:
    core::ClassManager* m_classes;
    int m_slots;
};

} // namespace ai::test
