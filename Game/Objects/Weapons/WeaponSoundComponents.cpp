/*
 * Implements the template side of weapon sounds: it creates the matching runtime component and
 * writes settings back as console lines. The countdown variant builds on the default one and adds
 * a table from reload time to sound, which is filled by command and saved entry by entry.
 */
#include "Game/Objects/Weapons/WeaponSoundComponents.h"

#include "Game/Objects/Weapons/AimComponents/SoundCompRuntime.h"
#include "IO/Console/ConsoleTypes.h"

namespace game {

DefaultSoundComp::DefaultSoundComp() : DefaultSoundComp(kClassId) {}

// The default sound is its family's base.
DefaultSoundComp::DefaultSoundComp(int classId) : WeaponTemplateComponent(kFamilyId, classId)
{
    // Both constructors end up here, so a countdown component also answers for the default class,
    // not just for its own id.
    answersClass(kClassIdDefaultSoundComp);
}

core::IRefCounted* DefaultSoundComp::createRuntimeComponent()
{
    // The cast chooses which base the returned IRefCounted pointer is reached through.
    return static_cast<world::IObjectExtension*>(new DefaultSoundCompRuntime(this));
}

void DefaultSoundComp::appendSaveLines(WeaponSaveText& text)
{
    // Both switches are written just when off, so a template with them on gets no line.
    if (!m_noisy)
        text.raw("sound.noisy", "0");
    if (!m_muteOnFire)
        text.raw("sound.muteOnFire", "0");
    text.valueUnless("sound.maxSoundsPerBurst", m_maxSoundsPerBurst, -1);
}

CountdownSoundComp::CountdownSoundComp() : DefaultSoundComp(kClassId) {}

core::IRefCounted* CountdownSoundComp::createRuntimeComponent()
{
    return static_cast<world::IObjectExtension*>(new CountdownSoundCompRuntime(this));
}

bool CountdownSoundComp::addReloadTimeSound(int index, int seconds)
{
    // Checked before the bound, so repeating a stored key succeeds even on a full table and keeps
    // the first value.
    if (m_reloadTimeSounds.count(index))
        return true;
    if (m_reloadTimeSounds.size() >= kMaxReloadTimeSounds)
        return false;
    m_reloadTimeSounds.emplace(index, seconds);
    return true;
}

void CountdownSoundComp::appendSaveLines(WeaponSaveText& text)
{
    // The inherited settings come first, then the table.
    DefaultSoundComp::appendSaveLines(text);
    // One line per entry, so the table reads back.
    for (const auto& [time, sound] : m_reloadTimeSounds) {
        // Key first, then value, matching the command's arguments: time 10 with sound 3 gives "10
        // 3".
        std::string pair;
        io::appendConsoleInt(pair, time);
        pair += ' ';
        io::appendConsoleInt(pair, sound);
        text.raw("sound.addReloadTimeSound", pair);
    }
}

} // namespace game
