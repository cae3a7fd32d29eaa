/*
 * Connects the world editor to the console. init registers the edit command list and installs a
 * save function that forwards to the shared world editor; deinit takes both back in reverse order.
 * The module brings no classes or singletons of its own.
 */
#include "Scene/Object/WorldEditModule.h"

#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditor.h"

namespace world {

namespace {

bool saveTemplate(IObjectTemplate* objectTemplate, const std::string& folder)
{
    return worldEditor().saveTemplateToFile(objectTemplate, folder);
}

} // namespace

WorldEditModule::WorldEditModule() = default;
WorldEditModule::~WorldEditModule() = default;

void* WorldEditModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void WorldEditModule::registerClasses(std::vector<core::ClassInfo>&)
{
    // This module brings no classes.
}

void WorldEditModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldEditModule::init()
{
    // Without console objects the module still starts and answers true; its commands are then not
    // registered.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(worldEditCommandList());
    setTemplateSaveFunction(&saveTemplate);
    return true;
}

bool WorldEditModule::deinit()
{
    setTemplateSaveFunction(nullptr);
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(worldEditCommandList());
    return true;
}

} // namespace world
