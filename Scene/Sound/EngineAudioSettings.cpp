// The engine sound settings and the tweak variables they start from.
#include "Scene/Sound/EngineAudioSettings.h"

#include "Core/Vars.h"

#include <iterator>

namespace sound {

namespace {

// The engine sound tweak variables with their defaults, in creation order.
const struct {
    const char* name;
    float value;
} kEngineAudioTweaks[] = {
    {"engine-audio-sway-frequency-first", 80.0f}, {"engine-audio-sway-frequency-last", 35.0f},
    {"engine-audio-sway-amplitude-first", 0.05f}, {"engine-audio-sway-amplitude-last", 0.01f},
    {"engine-audio-sway-time-first", 0.7f},       {"engine-audio-sway-time-last", 0.7f},
    {"engine-audio-material-tweak", 10.0f},
};

} // namespace

EngineAudioSettings::EngineAudioSettings()
{
    // The pointers run parallel to kEngineAudioTweaks, so a tweak added or moved there needs the
    // same change here. Values are copied: changing a variable later affects only settings made
    // afterwards.
    float* const values[] = {&swayFrequencyFirst, &swayFrequencyLast, &swayAmplitudeFirst, &swayAmplitudeLast,
                             &swayTimeFirst,      &swayTimeLast,      &materialTweak};
    for (std::size_t i = 0; i < std::size(kEngineAudioTweaks); ++i)
        *values[i] = *core::Vars::getFloat(kEngineAudioTweaks[i].name, kEngineAudioTweaks[i].value);
}

void writeEngineAudioSettings(std::string& out, const EngineAudioSettings& settings)
{
    // A flag that is off needs no line because new settings start with it off. The seven tweak
    // values are not written out.
    if (settings.newStyleAudio)
        out += "ObjectTemplate.audio.newStyleAudio 1\n";
    if (settings.transformationRelativeRoot)
        out += "ObjectTemplate.audio.transformationRelativeRoot 1\n";
}

void registerEngineAudioTweaks()
{
    // The returned pointers are dropped; the calls matter for creating the variables in table
    // order with their defaults.
    for (const auto& tweak : kEngineAudioTweaks)
        core::Vars::getFloat(tweak.name, tweak.value);
}

} // namespace sound
