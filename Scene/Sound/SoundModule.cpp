#include "Scene/Sound/SoundModule.h"

namespace world {

SoundModule::SoundModule() = default;
SoundModule::~SoundModule() = default;

void* SoundModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void SoundModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The sound template class and the "Sound" singleton join here with the
    // sound templates.
}

void SoundModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool SoundModule::init()
{
    return true;
}

bool SoundModule::deinit()
{
    return true;
}

} // namespace world
