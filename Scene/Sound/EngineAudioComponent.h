#pragma once
// The sound of a vehicle's engine: the engine's "Idle", "Rpm1", "Rpm2" and
// "Load" sounds, driven by an RPM model (the engine's normalised RPM, a load
// that follows the throttle, a random wobble, a gear-change sway and a
// smoothing filter) or, for old-style engines, by the plain RPM mapping.
// The model's output is bound to the volume and pitch of the idle and RPM
// sounds; the two RPM sounds cross-fade by load through their volume
// modulators. A dedicated server makes no engine sounds, but the model still
// runs every step and draws from the game's shared random generator.

#include "Core/Math/Vector.h"
#include "Scene/Sound/EngineAudioSettings.h"
#include "Scene/Sound/ISoundManager.h"

#include <functional>

namespace math {
class RandomGenerator;
}

namespace world {
class IObject;
} // namespace world

namespace sound {

// The engine sounds, in the order the component makes them.
constexpr int kEngineSoundCount = 4;
extern const char* const kEngineSoundNames[kEngineSoundCount];

// The volume modulator of one engine sound: the record its volume binding
// reads. Its value is the scale; a sound engine that reads the sound data's
// envelope curve multiplies the curve's value in.
struct EngineVolumeModulator {
    ISound* sound = nullptr;
    float scale = 1.0f;

    float volume() const { return scale; }
};

// Where the model takes its random numbers and the real time from. The
// defaults are the game's shared generator and the program clock; tests
// replace them to replay a run.
struct EngineAudioSources {
    math::RandomGenerator* random = nullptr;
    std::function<double()> realTime;
};

class EngineAudioComponent final : public ISoundTransformProvider {
public:
    // Makes one sound by name for the engine part (null when none is made);
    // the component owns one reference to each sound it gets.
    using SoundFactory = std::function<ISound*(const char* name)>;

    // The engine part, the object the sounds are placed at, the engine
    // template's settings and the addresses of the part's normalised RPM
    // (-1..1) and gear number, which must outlive the component (null: a
    // constant 0 RPM, gear 1).
    EngineAudioComponent(world::IObject* engine, world::IObject* placement, const EngineAudioSettings* settings,
                         const float* rpmSource, const int* gearSource, const SoundFactory& createSound);
    ~EngineAudioComponent() override;
    EngineAudioComponent(const EngineAudioComponent&) = delete;
    EngineAudioComponent& operator=(const EngineAudioComponent&) = delete;

    const math::Mat4& getTransform() override;
    const math::Vec3* getVelocity() override { return &m_velocity; }

    void setVelocity(const math::Vec3* velocity);
    // Start or stop: a stop fades the looping sounds out when stopByFade is
    // set; a start resets the model and plays every sound.
    void setRunning(bool running, bool stopByFade, bool idleFlag);
    // One simulation step of a running engine: whether the part has input,
    // its throttle and the contact code (-2 touching nothing).
    void update(bool inputActive, float throttle, int contact);

    void setSources(const EngineAudioSources& sources) { m_sources = sources; }

    // The model's values, for the engine's owner and tests.
    float getOutput(int index) const { return index >= 0 && index < 3 ? m_outputs[index] : 0.0f; }
    float getLoad() const { return m_load; }
    float getWobble() const { return m_wobble; }
    int getWobbleFrames() const { return m_wobbleFrames; }
    float getSmoothed() const { return m_smoothed; }
    float getSwayTime() const { return m_swayTime; }
    int getLastGear() const { return m_lastGear; }
    float getRpmCopy() const { return m_rpmCopy; }
    const EngineVolumeModulator& getModulator(int index) const { return m_modulators[index & 3]; }
    // The sound made for a name of kEngineSoundNames (null on a server).
    ISound* getSound(int index) const { return index >= 0 && index < kEngineSoundCount ? m_sounds[index] : nullptr; }
    world::IObject* getEngine() const { return m_engine; }
    world::IObject* getPlacement() const { return m_placement; }
    const EngineAudioSettings* getSettings() const { return m_settings; }

private:
    float computeRpm(bool inputActive, float throttle, int contact);
    float sway(bool inputActive);
    float rpm() const;

    const EngineAudioSettings* m_settings;
    ISound* m_sounds[kEngineSoundCount] = {};
    const float* m_rpmSource;
    const int* m_gearSource;
    float m_rpmCopy = 0.0f;
    float m_outputs[3] = {};
    EngineVolumeModulator m_modulators[4];
    math::Vec3 m_velocity;
    world::IObject* m_engine;
    world::IObject* m_placement;
    bool m_newStyleAudio;
    float m_load = 0.0f;
    int m_wobbleFrames = 0;
    float m_wobble = 0.0f;
    float m_smoothed = 0.0f;
    float m_swayTime = 0.0f;
    int m_lastGear = 0;
    float m_smoothVelocity = 0.0f;
    EngineAudioSources m_sources;
};

} // namespace sound
