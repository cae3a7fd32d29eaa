/*
 * Makes the portal manager available to the engine: it registers the class with its factory, then
 * the singleton that is created from that class and stored in g_portalManager, and adds or removes
 * the portal console commands in init() and deinit().
 */
#include "Scene/Object/PortalModule.h"

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/PortalManager.h"
#include "Scene/Object/WorldCommandLists.h"

namespace world {

PortalModule::PortalModule() = default;
PortalModule::~PortalModule() = default;

void* PortalModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void PortalModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdPortalManager, "vosk.zum.world.PortalManager.Standard",
                       &core::createInstance<PortalManager>});
}

void PortalModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    singletons.push_back({"PortalManager", reinterpret_cast<void**>(&g_portalManager), kIdPortalManager,
                          kClassIdPortalManager, core::SRFLateCreation});
}

bool PortalModule::init()
{
    // Console objects are optional: when there are none, init() still succeeds and only the
    // commands are left out.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(portalCommandList());
    return true;
}

bool PortalModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(portalCommandList());
    return true;
}

} // namespace world
