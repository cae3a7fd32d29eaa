#pragma once
// The script-event template component: the game events raised for scripts
// when an object of the template is damaged, destroyed, repaired or spawned
// (kNoGameEvent for none).

#include "Game/Objects/GameLogicComp/GameEventNames.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Game/Objects/GameLogicComp/GameLogicTemplateComponent.h"

namespace game {

class PythonTemplate final : public GameLogicTemplateComponent {
public:
    static constexpr int kClassId = kClassIdPythonTemplate;
    static constexpr int kFamilyId = kFamilyIdPython;

    PythonTemplate();

    void setOnDamageEvent(int value) { m_onDamageEvent = value; }
    int getOnDamageEvent() const { return m_onDamageEvent; }
    void setOnDestroyEvent(int value) { m_onDestroyEvent = value; }
    int getOnDestroyEvent() const { return m_onDestroyEvent; }
    void setOnRepairEvent(int value) { m_onRepairEvent = value; }
    int getOnRepairEvent() const { return m_onRepairEvent; }
    void setOnSpawnEvent(int value) { m_onSpawnEvent = value; }
    int getOnSpawnEvent() const { return m_onSpawnEvent; }

private:
    core::IRefCounted* makeRuntime() override;
    void appendSaveLines(ComponentSaveLines& lines) override;

    int m_onDamageEvent = kNoGameEvent;
    int m_onDestroyEvent = kNoGameEvent;
    int m_onRepairEvent = kNoGameEvent;
    int m_onSpawnEvent = kNoGameEvent;
};

} // namespace game
