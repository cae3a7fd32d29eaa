#include "Scene/Object/WorldEditModule.h"

namespace world {

WorldEditModule::WorldEditModule() = default;
WorldEditModule::~WorldEditModule() = default;

void* WorldEditModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void WorldEditModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // This module brings no classes; its console list joins with the world
    // objects.
}

void WorldEditModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldEditModule::init()
{
    return true;
}

bool WorldEditModule::deinit()
{
    return true;
}

} // namespace world
