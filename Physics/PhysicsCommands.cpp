#include "Physics/PhysicsCommands.h"

#include "IO/Console/ConsoleBinding.h"
#include "Physics/PhysicsSystem.h"

namespace physics {

namespace {

PhysicsSystem* physicsSystem()
{
    return g_physicsSystem;
}

} // namespace

void addPhysicsSystemCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    auto system = b.object("Physics", 2, 0).on(&physicsSystem);
    system.property("gravity", &PhysicsSystem::getGravity, &PhysicsSystem::setGravity);
}

} // namespace physics
