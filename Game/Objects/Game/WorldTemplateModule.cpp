#include "Game/Objects/Game/WorldTemplateModule.h"

#include "Game/Objects/Game/TemplateEnumerations.h"

namespace game {

WorldTemplateModule::WorldTemplateModule() = default;
WorldTemplateModule::~WorldTemplateModule() = default;

void* WorldTemplateModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void WorldTemplateModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The game object template and component classes and the console
    // constants join here with the game objects.
}

void WorldTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldTemplateModule::init()
{
    registerTemplateEnumerationTypes();
    return true;
}

bool WorldTemplateModule::deinit()
{
    return true;
}

} // namespace game
