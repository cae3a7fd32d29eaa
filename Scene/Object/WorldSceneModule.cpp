#include "Scene/Object/WorldSceneModule.h"

namespace world {

WorldSceneModule::WorldSceneModule() = default;
WorldSceneModule::~WorldSceneModule() = default;

void* WorldSceneModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void WorldSceneModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The four world singletons join here with the world objects.
}

void WorldSceneModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldSceneModule::init()
{
    return true;
}

bool WorldSceneModule::deinit()
{
    return true;
}

} // namespace world
