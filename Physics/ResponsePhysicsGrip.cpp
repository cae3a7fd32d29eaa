// The wheel grip step of the mesh object response.

#include "Physics/ResponsePhysics.h"
#include "Physics/SpringPhysicsNode.h"
#include "Physics/WheelGrip.h"

namespace physics {

void ResponsePhysics::applyGrip(IPhysicsNode*)
{
    if (!isActive() || !m_object)
        return;
    // A response whose node is not a spring node stops here with its contact means unchanged.
    auto* wheel = dynamic_cast<SpringPhysicsNode*>(getPhysicsNode(m_object));
    if (!wheel)
        return;
    // This is a working copy for applyWheelGrip. The means, the count and the contact grip are
    // stored back afterwards, while pair friction, resistance and grip are only handed in.
    WheelContact contact;
    contact.normal = m_averageNormal;
    contact.velocity = m_averageVelocity;
    contact.offset = m_averageOffset;
    contact.count = m_contactCount;
    contact.pairFriction = m_pairFriction;
    contact.resistance = m_resistance;
    contact.contactGrip = m_contactGrip;
    contact.grip = m_grip;
    applyWheelGrip(*wheel, contact);
    m_averageNormal = contact.normal;
    m_averageVelocity = contact.velocity;
    m_averageOffset = contact.offset;
    m_contactCount = contact.count;
    m_contactGrip = contact.contactGrip;
}

} // namespace physics
