#include "Scene/Object/WorldModule.h"

namespace world {

WorldModule::WorldModule() = default;
WorldModule::~WorldModule() = default;

void* WorldModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void WorldModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The object manager, wind manager, object, culler and priority
    // calculator classes join here with the world objects.
}

void WorldModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldModule::init()
{
    return true;
}

bool WorldModule::deinit()
{
    return true;
}

} // namespace world
