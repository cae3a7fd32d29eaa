#pragma once
// The sound of a vehicle's engine: the engine's "Idle", "Rpm1", "Rpm2" and
// "Load" sounds, driven by the engine's output level (read through the
// address the engine hands over), the vehicle's velocity, whether the driver
// gives input, the clutch and the ground material under the vehicle, and
// switched by the engine's running state. A dedicated server plays nothing:
// its sounds are settings holders, so the controller keeps what it was last
// told and makes no sound of it.

#include "Core/Math/Vector.h"
#include "Scene/Sound/EngineSoundSettings.h"

#include <functional>

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

namespace sound {

// The engine sounds, in the order the controller makes them.
constexpr int kEngineSoundCount = 4;
extern const char* const kEngineSoundNames[kEngineSoundCount];

class EngineSoundController {
public:
    // Makes one sound by name from the vehicle's template (null when the
    // game plays none). The factory's side keeps ownership of every sound
    // it hands out and must keep it alive while the controller lives: the
    // controller only holds the pointers and never frees them.
    using SoundFactory = std::function<void*(const char* name)>;

    // The root object's template, the engine template's sound settings, the
    // engine and the address of its output level, which must outlive the
    // controller.
    EngineSoundController(world::IObjectTemplate* rootTemplate, const EngineSoundSettings& settings,
                          world::IObject* engine, const float* outputLevel, const SoundFactory& createSound);

    void setVelocity(const math::Vec3& velocity);
    // One step of a running engine: driver input, clutch 0..1 and the
    // ground material (-2 none).
    void update(bool hasInput, float clutch, int material);
    // Running or not; a constant-speed (or destroyed) engine; the game's
    // client state flag.
    void setState(bool running, bool constant, bool clientFlag);

    float getOutputLevel() const { return m_outputLevel ? *m_outputLevel : 0.0f; }
    const math::Vec3& getVelocity() const { return m_velocity; }
    bool hasInput() const { return m_hasInput; }
    float getClutch() const { return m_clutch; }
    int getMaterial() const { return m_material; }
    bool isRunning() const { return m_running; }
    bool isConstant() const { return m_constant; }
    bool getClientFlag() const { return m_clientFlag; }
    // The sound made for a name of kEngineSoundNames (null on a server).
    void* getSound(int index) const { return index >= 0 && index < kEngineSoundCount ? m_sounds[index] : nullptr; }
    world::IObjectTemplate* getRootTemplate() const { return m_rootTemplate; }
    world::IObject* getEngine() const { return m_engine; }
    const EngineSoundSettings& getSettings() const { return m_settings; }

private:
    world::IObjectTemplate* m_rootTemplate;
    EngineSoundSettings m_settings;
    world::IObject* m_engine;
    const float* m_outputLevel;
    void* m_sounds[kEngineSoundCount] = {};
    math::Vec3 m_velocity;
    bool m_hasInput = false;
    float m_clutch = 0.0f;
    int m_material = -2;
    bool m_running = false;
    bool m_constant = false;
    bool m_clientFlag = false;
};

} // namespace sound
