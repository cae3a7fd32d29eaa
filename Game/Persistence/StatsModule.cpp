#include "Game/Persistence/StatsModule.h"

#include "Core/ClassManager.h"
#include "Game/Persistence/ModInfo.h"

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

void StatsModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // The statistics manager, the server identity and the web query classes
    // join before the mod information with the online services.
    classes.push_back(core::ClassInfo{kClassIdModInfo, kClassModInfo, &core::createInstance<ModInfo>});
}

void StatsModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    core::SingletonInfo modInfo;
    modInfo.name = "ModInfo";
    modInfo.pptr = reinterpret_cast<void**>(&g_modInfo);
    modInfo.interfaceId = kIdModInfo;
    modInfo.classId = kClassIdModInfo;
    modInfo.flags = core::SRFImmediateCreation;
    singletons.push_back(modInfo);
    // "GameSpyAuth" joins here with the server identity.
}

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
