#include "Game/Objects/Networkables/NetworkablesModule.h"

namespace game {

NetworkablesModule::NetworkablesModule() = default;
NetworkablesModule::~NetworkablesModule() = default;

void* NetworkablesModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void NetworkablesModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The "vosk.qv7.Networkable" classes join here with the networkables.
}

void NetworkablesModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool NetworkablesModule::init()
{
    return true;
}

bool NetworkablesModule::deinit()
{
    return true;
}

} // namespace game
