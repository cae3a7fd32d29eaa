#pragma once
// The "Rotation" sound of a rotating vehicle part (a wheel on its spring):
// switched on when the part turns fast enough and off when it almost stops,
// its volume and pitch bound to the rotation value. A dedicated server makes
// no such sound; the component then does nothing.

#include "Scene/Sound/ISoundManager.h"
#include "Scene/Sound/SoundTransformProviders.h"

namespace world {
class IObjectTemplate;
}

namespace sound {

class ISoundTemplate;

class RotationSoundComponent {
public:
    // The part and its sound (null for none); the component owns the one
    // reference it is handed.
    RotationSoundComponent(world::IObject* part, ISound* sound);
    ~RotationSoundComponent();
    RotationSoundComponent(const RotationSoundComponent&) = delete;
    RotationSoundComponent& operator=(const RotationSoundComponent&) = delete;

    // One step at the part's rotation speed in radians per second.
    void update(float rotationSpeed);

    float getValue() const { return m_value; }
    ISound* getSound() const { return m_sound; }
    world::IObject* getPart() const { return m_provider.getPart(); }

private:
    class PartProvider final : public ObjectSoundTransformProvider {
    public:
        using ObjectSoundTransformProvider::ObjectSoundTransformProvider;
        world::IObject* getPart() const { return m_object; }
    };

    PartProvider m_provider;
    float m_value = 0.0f;
    ISound* m_sound;
};

// Prepares a template's "Rotation" sound template: a 3-D sound that loops
// for ever. Answers the sound template, or null when none can be made.
ISoundTemplate* prepareRotationSoundTemplate(world::IObjectTemplate* soundTemplate);

} // namespace sound
