/*
 * Plugs the world's managers and console commands into the module system. The singleton records
 * pair each manager's ids with the address of its global pointer, while init and deinit add and
 * remove the same command list. Both return true even when no console exists.
 */
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldSceneModule.h"

#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/IWindManager.h"
#include "Scene/Object/ObjectFlags.h"

namespace world {

WorldSceneModule::WorldSceneModule() = default;
WorldSceneModule::~WorldSceneModule() = default;

void* WorldSceneModule::queryInterface(int interfaceId)
{
    // All three ids get the IModule pointer, so a caller has to cast the void pointer back to that
    // type. No reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void WorldSceneModule::registerClasses(std::vector<core::ClassInfo>&) {}

void WorldSceneModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    // The address of the global is handed over, not its present value, so a manager stored there
    // later becomes visible to code that reads the global.
    singletons.push_back({"PlayerManager", reinterpret_cast<void**>(&g_playerManager), kIdPlayerManager,
                          kClassIdPlayerManager, core::SRFLateCreation});
    singletons.push_back({"ObjectManager", reinterpret_cast<void**>(&g_objectManager), kIdObjectManager,
                          kClassIdObjectManager, core::SRFLateCreation});
    singletons.push_back({"ObjectTemplateManager", reinterpret_cast<void**>(&g_objectTemplateManager),
                          kIdObjectTemplateManager, kClassIdObjectTemplateManager, core::SRFLateCreation});
    singletons.push_back({"WindManager", reinterpret_cast<void**>(&g_windManager), kIdWindManager, kClassIdWindManager,
                          core::SRFLateCreation});
}

bool WorldSceneModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(worldSceneCommandList());
    // Runs whether or not a console is there to take the commands.
    addWorldTypeAliases();
    return true;
}

bool WorldSceneModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(worldSceneCommandList());
    return true;
}

} // namespace world
