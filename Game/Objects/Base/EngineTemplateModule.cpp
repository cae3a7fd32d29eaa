#include "Game/Objects/Base/EngineTemplateModule.h"

namespace world {

EngineTemplateModule::EngineTemplateModule() = default;
EngineTemplateModule::~EngineTemplateModule() = default;

void* EngineTemplateModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void EngineTemplateModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The engine template and component classes join here with the engine
    // templates.
}

void EngineTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool EngineTemplateModule::init()
{
    return true;
}

bool EngineTemplateModule::deinit()
{
    return true;
}

} // namespace world
