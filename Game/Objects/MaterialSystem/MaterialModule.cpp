/*
 * Ties the material manager to the engine through its class and singleton records, its console
 * commands and two material services. runMaterialStartupRegistrations fills the command list, and
 * init passes that list on without filling it. Creating the manager is a step of its own, so the
 * services and commands can be registered while g_materialManager is still null.
 */
#include "Game/Objects/MaterialSystem/MaterialModule.h"

#include "Game/Objects/MaterialSystem/MaterialCommands.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/MaterialSystem/ResponseMaterialServices.h"
#include "Game/Objects/MaterialSystem/TerrainMaterialServices.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace game {

namespace {

bool g_registrationsDone = false;

} // namespace

io::ConsoleMethodList& materialCommandList()
{
    // Built on the first call, so code that runs during static initialisation can use the list
    // too.
    static io::ConsoleMethodList list;
    return list;
}

void runMaterialStartupRegistrations()
{
    if (g_registrationsDone)
        return;
    // Without this flag a second call would add the same commands to the list again.
    g_registrationsDone = true;
    addMaterialCommands(materialCommandList());
}

void createMaterialManager()
{
    core::ClassManager* classes = core::g_classManager;
    if (!classes)
        return;
    // The singleton record owns what it created: re-creating through it
    // releases the earlier manager exactly once.
    if (classes->setSingletonClass("MaterialManager", kClassIdMaterialManager))
        return;
    // Reached when the singleton record did not take the class. The new manager is made first,
    // then the reference to the earlier one is dropped and the pointer replaced.
    auto* manager = static_cast<MaterialManager*>(classes->createObject(kClassIdMaterialManager, kIdMaterialManager));
    if (g_materialManager)
        g_materialManager->release();
    g_materialManager = manager;
}

MaterialModule::MaterialModule() = default;
MaterialModule::~MaterialModule() = default;

void* MaterialModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void MaterialModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdMaterialManager, "vosk.zum.world.MaterialManager",
                       &core::createInstance<MaterialManager>});
}

void MaterialModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    // The record gets the address of the global pointer, not its value, so the manager can be
    // published through it later.
    singletons.push_back({"MaterialManager", reinterpret_cast<void**>(&g_materialManager), kIdMaterialManager,
                          kClassIdMaterialManager, core::SRFLateCreation, true});
}

bool MaterialModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(materialCommandList());
    registerTerrainMaterialServices();
    registerResponseMaterialServices();
    return true;
}

bool MaterialModule::deinit()
{
    // Undoes init in reverse order.
    unregisterResponseMaterialServices();
    unregisterTerrainMaterialServices();
    return true;
}

} // namespace game
