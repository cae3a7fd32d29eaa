#include "Scene/Object/WorldEditModule.h"

#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/WorldCommandLists.h"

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
    // This module brings no classes.
}

void WorldEditModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldEditModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(worldEditCommandList());
    return true;
}

bool WorldEditModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(worldEditCommandList());
    return true;
}

} // namespace world
