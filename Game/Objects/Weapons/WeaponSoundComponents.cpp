#include "Game/Objects/Weapons/WeaponSoundComponents.h"

#include "IO/Console/ConsoleTypes.h"

namespace game {

DefaultSoundComp::DefaultSoundComp() : DefaultSoundComp(kClassId) {}

// The default sound is its family's base.
DefaultSoundComp::DefaultSoundComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    answersClass(kClassIdDefaultSoundComp);
}

void DefaultSoundComp::appendSaveLines(WeaponSaveText& text)
{
    if (!m_noisy)
        text.raw("sound.noisy", "0");
    if (!m_muteOnFire)
        text.raw("sound.muteOnFire", "0");
    text.valueUnless("sound.maxSoundsPerBurst", m_maxSoundsPerBurst, -1);
}

CountdownSoundComp::CountdownSoundComp() : DefaultSoundComp(kClassId) {}

bool CountdownSoundComp::addReloadTimeSound(int time, int sound)
{
    if (m_reloadTimeSounds.count(time))
        return true;
    if (m_reloadTimeSounds.size() >= kMaxReloadTimeSounds)
        return false;
    m_reloadTimeSounds.emplace(time, sound);
    return true;
}

void CountdownSoundComp::appendSaveLines(WeaponSaveText& text)
{
    DefaultSoundComp::appendSaveLines(text);
    // One line per entry, so the table reads back.
    for (const auto& [time, sound] : m_reloadTimeSounds) {
        std::string pair;
        io::appendConsoleInt(pair, time);
        pair += ' ';
        io::appendConsoleInt(pair, sound);
        text.raw("sound.addReloadTimeSound", pair);
    }
}

} // namespace game
