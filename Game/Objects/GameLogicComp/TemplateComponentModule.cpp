#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"

namespace game {

TemplateComponentModule::TemplateComponentModule() = default;
TemplateComponentModule::~TemplateComponentModule() = default;

void* TemplateComponentModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void TemplateComponentModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The template component classes join here with the template components.
}

void TemplateComponentModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool TemplateComponentModule::init()
{
    return true;
}

bool TemplateComponentModule::deinit()
{
    return true;
}

} // namespace game
