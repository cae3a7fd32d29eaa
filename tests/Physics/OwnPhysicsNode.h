#pragma once
// Gives a root object a plain physics node of its own, placed where the
// object stands and awake, so that forces applied to the object's tree move
// it when the node is stepped.

#include "Physics/PhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace physicstest {

inline physics::PhysicsNode* giveOwnPhysicsNode(world::IObject* body)
{
    auto* node = new physics::PhysicsNode();
    node->attach(body);
    body->setExtension(world::kExtPhysicsNode, node);
    node->release();
    // Placed in the world.
    body->updateFlags(0, world::OFIsDisabled);
    node->setMatrix(body->getAbsoluteTransformation());
    node->wakeUp();
    return node;
}

} // namespace physicstest
