#pragma once
// Library-side interfaces that record what the game asks of them, for the
// test AI library and the in-process tests: the library's server updater
// (counts its updates) and settings (a fixed number of player slots). Each
// registers its name in the class manager while it exists.

#include "AI/Interface/IAISettings.h"
#include "AI/Interface/ISingletonServerUpdater.h"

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

class RecordingAISettings final : public IAISettings {
public:
    RecordingAISettings(core::ClassManager* classes, int slots);
    ~RecordingAISettings() override;
    int getMaxNBots() override { return m_slots; }
    int getMaxNBotsAndAutoControllers() override { return m_slots; }
    int getMaxNAutoControllers() override { return 0; }

private:
    core::ClassManager* m_classes;
    int m_slots;
};

} // namespace ai::test
