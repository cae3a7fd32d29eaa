#pragma once
// What happens when two materials meet (one ordered pair of material ids):
// a damage modifier and, per caller-chosen key, effect, decal and sound
// templates and a radio message. Key 0 is the default entry lookups fall
// back to.

#include <map>
#include <string>

namespace core {
class IRefCounted;
}

namespace world {
class IObjectTemplate;
}

namespace game {

class MaterialCell {
public:
    struct RadioEntry {
        std::string text;
        double nextTime = 0.0;
        double interval = 0.0;
    };
    struct SoundEntry {
        world::IObjectTemplate* soundTemplate = nullptr;
        core::IRefCounted* sound = nullptr;
    };

    MaterialCell();
    MaterialCell(const MaterialCell&) = delete;
    MaterialCell& operator=(const MaterialCell&) = delete;
    virtual ~MaterialCell();

    void setDamageMod(float value) { m_damageMod = value; }
    float getDamageMod() const { return m_damageMod; }

    void setEffectTemplate(unsigned key, world::IObjectTemplate* t);
    void setDefaultEffectTemplate(world::IObjectTemplate* t) { setEffectTemplate(0, t); }
    world::IObjectTemplate* getEffectTemplate(unsigned key, bool fallback) const;
    void setDecalTemplate(unsigned key, world::IObjectTemplate* t);
    void setDefaultDecalTemplate(world::IObjectTemplate* t) { setDecalTemplate(0, t); }
    world::IObjectTemplate* getDecalTemplate(unsigned key, bool fallback) const;
    void setSoundTemplate(unsigned key, world::IObjectTemplate* t);
    void setDefaultSoundTemplate(world::IObjectTemplate* t) { setSoundTemplate(0, t); }
    world::IObjectTemplate* getSoundTemplate(unsigned key, bool fallback) const;
    // The sound object of the entry, made from its sound template's data by
    // the sound manager on first use (one reference, held by the entry).
    core::IRefCounted* getSound(unsigned key, bool fallback);
    void setRadioMessage(unsigned key, const std::string& text, double interval);
    void setDefaultRadioMessage(const std::string& text) { setRadioMessage(0, text, 10.0); }
    // The key's text when its next allowed time has come (which then moves
    // on by the interval); else, with fallback, key 0's text; else empty.
    std::string getRadioMessage(unsigned key, bool fallback);

    const std::map<unsigned, world::IObjectTemplate*>& effectTemplates() const { return m_effects; }
    const std::map<unsigned, world::IObjectTemplate*>& decalTemplates() const { return m_decals; }
    const std::map<unsigned, RadioEntry>& radioMessages() const { return m_radio; }
    const std::map<unsigned, SoundEntry>& soundTemplates() const { return m_sounds; }
    // Empty the maps (the sound entries discard their sound objects).
    void clearEffects() { m_effects.clear(); }
    void clearDecals() { m_decals.clear(); }
    void clearSounds();
    void clearRadioMessages() { m_radio.clear(); }

private:
    std::map<unsigned, world::IObjectTemplate*> m_effects;
    std::map<unsigned, world::IObjectTemplate*> m_decals;
    std::map<unsigned, RadioEntry> m_radio;
    std::map<unsigned, SoundEntry> m_sounds;
    float m_damageMod = -1.0f;
};

} // namespace game
