#include "Physics/PhysicsModule.h"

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

void PhysicsModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The physics, collision and height-map classes and their singletons join
    // here with the physics.
}

void PhysicsModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool PhysicsModule::init()
{
    return true;
}

bool PhysicsModule::deinit()
{
    return true;
}

} // namespace physics
