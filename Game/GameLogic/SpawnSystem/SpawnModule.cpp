#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

#include "Core/ClassManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"

namespace game {

SpawnModule::SpawnModule() = default;
SpawnModule::~SpawnModule() = default;

void* SpawnModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void SpawnModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdSpawnManager, "vosk.qv.SpawnManager", &core::createInstance<SpawnManager>});
}

void SpawnModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool SpawnModule::init()
{
    return true;
}

bool SpawnModule::deinit()
{
    return true;
}

} // namespace game
