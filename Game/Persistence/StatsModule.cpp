#include "Game/Persistence/StatsModule.h"

#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace game {

StatsModule::StatsModule() = default;
StatsModule::~StatsModule() = default;

void* StatsModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void StatsModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // The statistics manager, mod information and unlock classes and the
    // "GameSpyAuth" singleton join here with the online services.
}

void StatsModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool StatsModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(statsCommandList());
    return true;
}

bool StatsModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(statsCommandList());
    return true;
}

io::ConsoleMethodList& statsCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

} // namespace game
