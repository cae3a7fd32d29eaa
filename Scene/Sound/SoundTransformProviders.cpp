/*
 * Answers a sound's transform and velocity by asking its world object on every call, so the object
 * must outlive the provider.
 */
#include "Scene/Sound/SoundTransformProviders.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldQueryServices.h"

namespace sound {

const math::Mat4& ObjectSoundTransformProvider::getTransform()
{
    return m_object->getAbsoluteTransformation();
}

const math::Vec3* PhysicsSoundTransformProvider::getVelocity()
{
    void* node = m_object->getExtension(world::kExtPhysicsNode, world::kExtPhysicsNode);
    world::IWorldCollision* collision = world::getWorldCollision();
    if (!node || !collision)
        return nullptr;
    // Kept in a member because the caller gets its address, which a local would not survive.
    m_velocity = collision->getNodeVelocity(node);
    return &m_velocity;
}

} // namespace sound
