/*
 * Creates the radio runtime and writes the settings that differ from their defaults as console
 * lines. Texts come first in a fixed order, then the numbers and the flag.
 */
#include "Game/Objects/GameLogicComp/RadioTemplate.h"

#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"

namespace game {

RadioTemplate::RadioTemplate() : GameLogicTemplateComponent(kFamilyId, kClassId) {}

core::IRefCounted* RadioTemplate::makeRuntime()
{
    return new RadioRuntime(this);
}

void RadioTemplate::appendSaveLines(ComponentSaveLines& lines)
{
    // The entries refer to the members without copying them, so the table is only good within this
    // call. The own-team destroyed text is saved once, under its friendly name.
    const struct {
        const char* name;
        const std::string& text;
    } texts[] = {
        {"Radio.failMessage", m_failMessage},
        {"Radio.useMessage", m_useMessage},
        {"Radio.damageMessage", m_damageMessage},
        {"Radio.friendlyDestroyedMessage", m_destroyedMessage},
        {"Radio.enemyDestroyedMessage", m_enemyDestroyedMessage},
        {"Radio.friendlyFireMessage", m_friendlyFireMessage},
        {"Radio.enemyFireMessage", m_enemyFireMessage},
        {"Radio.repairedMessage", m_repairedMessage},
        {"Radio.spottedMessage", m_spottedMessage},
        {"Radio.neutralTeamChangeMessage", m_neutralTeamChangeMessage},
        {"Radio.friendlyTeamChangeMessage", m_friendlyTeamChangeMessage},
        {"Radio.enemyTeamChangeMessage", m_enemyTeamChangeMessage},
    };
    for (const auto& entry : texts)
        if (!entry.text.empty())
            lines.value(entry.name, entry.text);
    // Only -1 means unset here, so an event number of 0 is written.
    if (m_destroyedGameEvent != -1)
        lines.value("Radio.destroyedGameEvent", m_destroyedGameEvent);
    if (m_indicationDistance2D)
        lines.flag("Radio.indicationDistance2D", true);
    // Unlike the event number, zero and negative values count as unset here and for the type
    // below.
    if (m_closeToIndicationDist > 0)
        lines.value("Radio.closeToIndicationDist", m_closeToIndicationDist);
    if (m_closeToIndicationType > 0)
        lines.value("Radio.closeToIndicationType", m_closeToIndicationType);
}

} // namespace game
