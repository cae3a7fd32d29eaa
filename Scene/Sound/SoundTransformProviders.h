#pragma once
// The transform providers of sounds that belong to a world object: the
// object provider answers the object's world matrix and no velocity; the
// physics provider also answers the velocity of the object's physics node.

#include "Scene/Sound/ISoundManager.h"

namespace sound {

class ObjectSoundTransformProvider : public ISoundTransformProvider {
public:
    explicit ObjectSoundTransformProvider(world::IObject* object) : m_object(object) {}
    const math::Mat4& getTransform() override;
    const math::Vec3* getVelocity() override { return nullptr; }

protected:
    world::IObject* m_object;
};

class PhysicsSoundTransformProvider final : public ObjectSoundTransformProvider {
public:
    using ObjectSoundTransformProvider::ObjectSoundTransformProvider;
    // Null when the object has no physics node; valid until the next call.
    const math::Vec3* getVelocity() override;

private:
    math::Vec3 m_velocity{};
};

} // namespace sound
