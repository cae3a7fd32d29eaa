#include "Physics/IPhysicsNode.h"

#include "Core/DebugMessage.h"
#include "Physics/PhysicsNodeManager.h"
#include "Scene/Object/IObject.h"

namespace physics {

IPhysicsNode::~IPhysicsNode()
{
    if (!m_nodeListOwner)
        return;
#if QV_DIAGNOSTICS
    QV_DEBUG_MESSAGE(core::DLAssert, "m_physicsNodeInList == physicsNodeManager->getPhysicsNodeList().end()");
#endif
    // The list must not keep a pointer to a destroyed node.
    m_nodeListOwner->removeNode(this);
}

IPhysicsNode* getPhysicsNode(world::IObject* object)
{
    if (!object)
        return nullptr;
    return static_cast<IPhysicsNode*>(object->getExtension(world::kExtPhysicsNode, kIdPhysicsNode));
}

} // namespace physics
