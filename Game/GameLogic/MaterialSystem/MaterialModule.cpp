/*
 * Answers interface queries and reports success from init and deinit without doing any work. Both
 * register calls leave the caller's lists unchanged, so loading this module adds no class or
 * singleton.
 */
#include "Game/GameLogic/MaterialSystem/MaterialModule.h"

namespace game {

MaterialModule::MaterialModule() = default;
MaterialModule::~MaterialModule() = default;

void* MaterialModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void MaterialModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The material manager class ("vosk.zum.world.MaterialManager") joins here
    // with the materials.
}

void MaterialModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool MaterialModule::init()
{
    return true;
}

bool MaterialModule::deinit()
{
    return true;
}

} // namespace game
