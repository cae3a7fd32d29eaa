/*
 * Hands a newly made physics node over to its part, enters it with the node manager if there is
 * one, and marks the part dynamic.
 */
#include "Game/Objects/Vehicle/PartPhysicsNodes.h"

#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldServices.h"

namespace game {

void attachPartPhysicsNode(world::IObject* object, physics::IPhysicsNode* node,
                           const world::SimpleObjectTemplate& objectTemplate, bool wakeOnServer)
{
    node->attach(object);
    object->setExtension(world::kExtPhysicsNode, node);
    // Given up only after the object has the node as its extension, because the node is still used
    // below.
    node->release();
    if (physics::g_physicsNodeManager)
        physics::g_physicsNodeManager->addNode(node);
    if (wakeOnServer && !objectTemplate.getIsSleeping() && world::isServerGame())
        node->wakeUp();
    object->updateFlags(world::OFIsDynamic, 0);
}

} // namespace game
