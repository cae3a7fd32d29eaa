// The rotation sound component and the preparation of its sound template.
#include "Scene/Sound/RotationSoundComponent.h"

#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Sound/SoundTemplate.h"

#include <algorithm>
#include <cmath>

namespace sound {

namespace {

// Radians per second to the sound's value (a thousandth of a degree).
constexpr float kRotationScale = 0.0572957769f;
// The gap between the two limits keeps the sound from flickering on and off. It starts above about
// 0.87 rad/s and stops below about 0.35; at a value of 0.03 it stays as it was.
constexpr float kStartAbove = 0.05f;
constexpr float kStopBelow = 0.02f;

} // namespace

// The sound is given the addresses of m_provider and m_value, so the component must stay where it
// is while the sound uses them.
RotationSoundComponent::RotationSoundComponent(world::IObject* part, ISound* sound) : m_provider(part), m_sound(sound)
{
    if (m_sound) {
        m_sound->setTransformProvider(&m_provider);
        m_sound->bindVolume(nullptr, &m_value);
        m_sound->bindPitch(nullptr, &m_value);
    }
}

// Releases in the body, before the member m_provider is destroyed.
RotationSoundComponent::~RotationSoundComponent()
{
    if (m_sound)
        m_sound->release();
}

void RotationSoundComponent::update(float rotationSpeed)
{
    if (!m_sound)
        return;
    const float value = std::fabs(rotationSpeed * kRotationScale);
    // Clamping would let a NaN through, so non-finite speeds become 0, which also stops a playing
    // sound.
    m_value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    const bool playing = m_sound->isPlaying();
    if (playing && m_value < kStopBelow)
        m_sound->stop();
    else if (!playing && m_value > kStartAbove)
        m_sound->play();
}

ISoundTemplate* prepareRotationSoundTemplate(world::IObjectTemplate* soundTemplate)
{
    auto* t = soundTemplate ? static_cast<ISoundTemplate*>(soundTemplate->queryInterface(kIdSoundTemplate)) : nullptr;
    ISoundData* data = t ? t->getSoundData() : nullptr;
    if (data) {
        data->setIs3dSound(true);
        data->setLoopCount(0);
    }
    return t;
}

} // namespace sound
