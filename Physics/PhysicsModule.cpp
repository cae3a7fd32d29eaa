#include "Physics/PhysicsModule.h"

#include "IO/Console/ConsoleObjects.h"
#include "Physics/CollisionManager.h"

namespace physics {

PhysicsModule::PhysicsModule() = default;
PhysicsModule::~PhysicsModule() = default;

void* PhysicsModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void PhysicsModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back(
        {kClassIdCollisionManager, "vosk.zum.world.CollisionManager", &core::createInstance<CollisionManager>});
}

void PhysicsModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    singletons.push_back({"CollisionManager", reinterpret_cast<void**>(&g_collisionManager), kIdCollisionManager,
                          kClassIdCollisionManager, core::SRFLateCreation});
}

bool PhysicsModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(physicsCommandList());
    return true;
}

bool PhysicsModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(physicsCommandList());
    return true;
}

io::ConsoleMethodList& physicsCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

void runPhysicsStartupRegistrations()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    addCollisionManagerCommands(physicsCommandList());
}

} // namespace physics
