#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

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

void SpawnModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The spawn manager ("vosk.qv.SpawnManager") and spawn point classes join
    // here with the spawn system.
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
