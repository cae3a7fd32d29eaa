#include "Scene/Effects/EffectsModule.h"

namespace world {

EffectsModule::EffectsModule() = default;
EffectsModule::~EffectsModule() = default;

void* EffectsModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void EffectsModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The effect template classes join here with the effect templates.
}

void EffectsModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool EffectsModule::init()
{
    return true;
}

bool EffectsModule::deinit()
{
    return true;
}

} // namespace world
