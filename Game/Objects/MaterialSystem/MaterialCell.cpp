/*
 * Stores and looks up what a pair of materials produces, in one map per kind of result. Setters
 * fill an entry by key, and lookups try that key first and then, if the caller allows it, key 0.
 * Effects and decals are plain template pointers, sounds add an object made on first use, and
 * radio messages add a time limit. Only the sound objects are references the cell must release,
 * which clearSounds does.
 */
#include "Game/Objects/MaterialSystem/MaterialCell.h"

#include "Core/IRefCounted.h"
#include "Core/SimulationClock.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Sound/SoundModule.h"
#include "Scene/Sound/SoundTemplate.h"

namespace game {

namespace {

// Null when the template is not a sound template; t itself must not be null, as it is called
// directly.
sound::ISoundTemplate* soundOf(world::IObjectTemplate* t)
{
    return static_cast<sound::ISoundTemplate*>(t->queryInterface(sound::kIdSoundTemplate));
}

// A sound template used by a cell for the first time loads its samples.
void announceSoundTemplate(world::IObjectTemplate* t)
{
    if (sound::ISoundTemplate* s = soundOf(t))
        s->preload();
}

// A sound of the template's data from the sound manager, or null.
core::IRefCounted* createCellSound(world::IObjectTemplate* t)
{
    sound::ISoundManager* manager = sound::getSoundManager();
    sound::ISoundTemplate* s = soundOf(t);
    return manager && s ? manager->createSound(s->getSoundData(), nullptr) : nullptr;
}

// An entry that holds null counts as missing. With key 7 set to null and key 0 set to a template,
// a lookup of 7 gives key 0's template with fallback and null without it.
world::IObjectTemplate* lookup(const std::map<unsigned, world::IObjectTemplate*>& map, unsigned key, bool fallback)
{
    auto it = map.find(key);
    if (it != map.end() && it->second)
        return it->second;
    if (!fallback)
        return nullptr;
    it = map.find(0);
    return it != map.end() ? it->second : nullptr;
}

// Clearing the pointer after the release prevents a second release and makes getSound create a new
// object next time.
void discardSound(MaterialCell::SoundEntry& entry)
{
    if (entry.sound)
        entry.sound->release();
    entry.sound = nullptr;
}

} // namespace

MaterialCell::MaterialCell() = default;

MaterialCell::~MaterialCell()
{
    // The other maps hold template pointers that are not released here.
    clearSounds();
}

void MaterialCell::setEffectTemplate(unsigned key, world::IObjectTemplate* t)
{
    // A null template is stored too and overwrites an earlier one, which makes later lookups treat
    // the key as missing.
    m_effects[key] = t;
}

world::IObjectTemplate* MaterialCell::getEffectTemplate(unsigned key, bool fallback) const
{
    return lookup(m_effects, key, fallback);
}

void MaterialCell::setDecalTemplate(unsigned key, world::IObjectTemplate* t)
{
    m_decals[key] = t;
}

world::IObjectTemplate* MaterialCell::getDecalTemplate(unsigned key, bool fallback) const
{
    return lookup(m_decals, key, fallback);
}

void MaterialCell::setSoundTemplate(unsigned key, world::IObjectTemplate* t)
{
    auto it = m_sounds.find(key);
    if (it == m_sounds.end()) {
        // Returning before the map is indexed keeps a null template from creating an empty entry.
        if (!t)
            return;
        m_sounds[key].soundTemplate = t;
        announceSoundTemplate(t);
        return;
    }
    if (!t) {
        it->second.soundTemplate = nullptr;
        return;
    }
    it->second.soundTemplate = t;
    // The old object was made from the previous template's data; if it stayed, getSound would go
    // on returning it.
    discardSound(it->second);
}

world::IObjectTemplate* MaterialCell::getSoundTemplate(unsigned key, bool fallback) const
{
    auto it = m_sounds.find(key);
    if (it != m_sounds.end() && it->second.soundTemplate)
        return it->second.soundTemplate;
    if (!fallback)
        return nullptr;
    it = m_sounds.find(0);
    return it != m_sounds.end() ? it->second.soundTemplate : nullptr;
}

core::IRefCounted* MaterialCell::getSound(unsigned key, bool fallback)
{
    auto it = m_sounds.find(key);
    if (it == m_sounds.end() || !it->second.soundTemplate) {
        if (!fallback)
            return nullptr;
        it = m_sounds.find(0);
        if (it == m_sounds.end())
            return nullptr;
    }
    SoundEntry& entry = it->second;
    // Creation happens once per entry. If it gives null, for example because there is no sound
    // manager yet, the next call tries again.
    if (entry.soundTemplate && !entry.sound)
        entry.sound = createCellSound(entry.soundTemplate);
    return entry.sound;
}

void MaterialCell::setRadioMessage(unsigned key, const std::string& text, double interval)
{
    auto it = m_radio.find(key);
    if (it != m_radio.end()) {
        // A known key keeps its interval and its next allowed time; only the text changes. An
        // empty text silences the key, since getRadioMessage passes over it.
        it->second.text = text;
        return;
    }
    if (text.empty())
        return;
    RadioEntry& entry = m_radio[key];
    entry.text = text;
    entry.interval = interval;
}

std::string MaterialCell::getRadioMessage(unsigned key, bool fallback)
{
    auto it = m_radio.find(key);
    const double now = core::getGameTime();
    // With an interval of 10, a request at time 100 returns the text and moves the next time to
    // 110. A request at 105 then gets key 0's text or an empty string.
    if (it != m_radio.end() && !it->second.text.empty() && now >= it->second.nextTime) {
        it->second.nextTime = now + it->second.interval;
        return it->second.text;
    }
    if (!fallback)
        return std::string();
    it = m_radio.find(0);
    // The fallback neither checks nor moves key 0's own time.
    return it != m_radio.end() ? it->second.text : std::string();
}

void MaterialCell::clearSounds()
{
    // The entries hold raw pointers, so emptying the map alone would drop them without releasing
    // their references.
    for (auto& entry : m_sounds)
        discardSound(entry.second);
    m_sounds.clear();
}

} // namespace game
