/*
 * Answers the AI's gravity query from the physics system singleton, which is looked up anew on
 * each call rather than cached.
 */
#include "AI/AIInterface/AIPhysics.h"

#include "Core/ClassManager.h"
#include "Physics/PhysicsSystem.h"

namespace ai {

float AIPhysics::getGravity()
{
    core::ClassManager* classes = core::g_classManager;
    auto* system = classes ? static_cast<physics::PhysicsSystem*>(classes->getSingleton("BasicPhysicsSystem")) : nullptr;
    return system ? system->getGravity() : physics::kDefaultGravity;
}

} // namespace ai
