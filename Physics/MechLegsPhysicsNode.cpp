/*
 * Copies the sleep counter of the reference node into the legs' node on update while active,
 * unless the node is its own reference.
 */
#include "Physics/MechLegsPhysicsNode.h"

namespace physics {

MechLegsPhysicsNode::MechLegsPhysicsNode() = default;

MechLegsPhysicsNode::~MechLegsPhysicsNode() = default;

void MechLegsPhysicsNode::update(float)
{
    if (!isActive())
        return;
    IPhysicsNode* vehicle = getReferenceNode();
    if (vehicle && vehicle != this)
        setSleepCounter(vehicle->getSleepCounter());
}

void MechLegsPhysicsNode::resetLegs()
{
    reset(true);
}

} // namespace physics
