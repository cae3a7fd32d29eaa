/*
 * Limits a template's change points, makes the runtime component that refers back to it, and
 * writes out only the settings that differ from their defaults.
 */
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"

#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"

namespace game {

TeamChangeTemplate::TeamChangeTemplate() : GameLogicTemplateComponent(kFamilyId, kClassId) {}

void TeamChangeTemplate::prepare()
{
    // Limiting here rather than in the setters lets the two values arrive in either order; 15
    // points with a maximum of 10 become 10.
    if (m_changePoints > m_maxChangePoints)
        m_changePoints = m_maxChangePoints;
}

core::IRefCounted* TeamChangeTemplate::makeRuntime()
{
    return static_cast<world::IObjectExtension*>(new TeamChangeRuntime(this));
}

void TeamChangeTemplate::appendSaveLines(ComponentSaveLines& lines)
{
    // The numbers tested here must match the member defaults in the header, because a value equal
    // to its default leaves no line behind.
    if (m_maxChangePoints != 10.0f)
        lines.value("teamChange.maxChangePoints", m_maxChangePoints);
    if (m_changePoints != 10.0f)
        lines.value("teamChange.changePoints", m_changePoints);
    if (m_defaultMaterial != -1)
        lines.value("teamChange.defaultMaterial", m_defaultMaterial);
}

} // namespace game
