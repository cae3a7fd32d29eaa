// The engine sound controller: makes the engine's sounds and keeps the state
// the engine hands it each step.
#include "Scene/Sound/EngineSoundController.h"

#include <cmath>

namespace sound {

const char* const kEngineSoundNames[kEngineSoundCount] = {"Idle", "Rpm1", "Rpm2", "Load"};

EngineSoundController::EngineSoundController(world::IObjectTemplate* rootTemplate, const EngineSoundSettings& settings,
                                             world::IObject* engine, const float* outputLevel,
                                             const SoundFactory& createSound)
    : m_rootTemplate(rootTemplate), m_settings(settings), m_engine(engine), m_outputLevel(outputLevel)
{
    // Without a factory all the sounds keep their initial value. A sound's index is the position
    // of its name in kEngineSoundNames.
    if (createSound)
        for (int i = 0; i < kEngineSoundCount; ++i)
            m_sounds[i] = createSound(kEngineSoundNames[i]);
}

void EngineSoundController::setVelocity(const math::Vec3& velocity)
{
    // One bad component rejects the whole vector, so the stored velocity never mixes old and new
    // parts.
    if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
        m_velocity = velocity;
}

void EngineSoundController::update(bool hasInput, float clutch, int material)
{
    m_hasInput = hasInput;
    // A non-finite clutch keeps the last good value, while the input flag and material are still
    // taken from this step.
    if (std::isfinite(clutch))
        m_clutch = clutch;
    m_material = material;
}

void EngineSoundController::setState(bool running, bool constant, bool clientFlag)
{
    // Only records the flags; no sound is started or stopped here.
    m_running = running;
    m_constant = constant;
    m_clientFlag = clientFlag;
}

} // namespace sound
