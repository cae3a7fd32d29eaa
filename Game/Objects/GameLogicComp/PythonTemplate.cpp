/*
 * Creates the script-event runtime and saves the four event numbers.
 */
#include "Game/Objects/GameLogicComp/PythonTemplate.h"

#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"

namespace game {

PythonTemplate::PythonTemplate() : GameLogicTemplateComponent(kFamilyId, kClassId) {}

core::IRefCounted* PythonTemplate::makeRuntime()
{
    return new ScriptEventRuntime(this);
}

void PythonTemplate::appendSaveLines(ComponentSaveLines& lines)
{
    const struct {
        const char* name;
        int value;
    } events[] = {{"Python.onDamageEvent", m_onDamageEvent},
                  {"Python.onDestroyEvent", m_onDestroyEvent},
                  {"Python.onRepairEvent", m_onRepairEvent},
                  {"Python.onSpawnEvent", m_onSpawnEvent}};
    // Unset events are skipped, since kNoGameEvent is already the default. A damage event of 5 is
    // saved as "ObjectTemplate.Python.onDamageEvent 5", as a number and not as its name.
    for (const auto& event : events)
        if (event.value != kNoGameEvent)
            lines.value(event.name, event.value);
}

} // namespace game
