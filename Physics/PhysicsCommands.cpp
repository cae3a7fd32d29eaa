/*
 * Adds the physics console commands to a list given by the caller. The commands reach the system
 * and the manager through functions that read the global pointers when called, so the list can be
 * built before those objects exist.
 */
#include "Physics/PhysicsCommands.h"

#include "IO/Console/ConsoleBinding.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/ResponseManager.h"

namespace physics {

namespace {

PhysicsSystem* physicsSystem()
{
    return g_physicsSystem;
}

bool hasResponseManager()
{
    return g_responsePhysicsManager != nullptr;
}

void dumpResponseLists()
{
    // Tested here too, so the function doesn't depend on the activity check.
    if (g_responsePhysicsManager)
        g_responsePhysicsManager->dumpLists();
}

} // namespace

void addPhysicsSystemCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    auto system = b.object("Physics", 2, 0).on(&physicsSystem);
    system.property("gravity", &PhysicsSystem::getGravity, &PhysicsSystem::setGravity);
}

void addResponseManagerCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("responsePhysicsManager", 2, 0);
    b.method("dumpLists", &dumpResponseLists).activeWhen(&hasResponseManager);
}

} // namespace physics
