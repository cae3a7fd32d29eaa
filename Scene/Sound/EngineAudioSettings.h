#pragma once
// The engine sound settings an engine template carries: two switches and
// seven values of the engine sound's sway and material response, taken from
// the tweak variables when the settings are made.

#include <string>

namespace sound {

struct EngineAudioSettings {
    EngineAudioSettings();

    bool newStyleAudio = false;
    bool transformationRelativeRoot = false;
    float swayFrequencyFirst = 80.0f;
    float swayFrequencyLast = 35.0f;
    float swayAmplitudeFirst = 0.05f;
    float swayAmplitudeLast = 0.01f;
    float swayTimeFirst = 0.7f;
    float swayTimeLast = 0.7f;
    float materialTweak = 10.0f;
};

// Appends the audio lines of an engine template's save form: one line for
// each flag that is set, nothing otherwise.
void writeEngineAudioSettings(std::string& out, const EngineAudioSettings& settings);

// Creates the engine sound tweak variables in their start-up order.
void registerEngineAudioTweaks();

} // namespace sound
