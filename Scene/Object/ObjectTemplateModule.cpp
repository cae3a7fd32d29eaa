/*
 * Makes the object template manager creatable by class id and offers the template console commands
 * between init and deinit. No singleton is registered.
 */
#include "Scene/Object/ObjectTemplateModule.h"

#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/WorldCommandLists.h"

#include "Scene/Object/ObjectTemplateManager.h"

namespace world {

ObjectTemplateModule::ObjectTemplateModule() = default;
ObjectTemplateModule::~ObjectTemplateModule() = default;

void* ObjectTemplateModule::queryInterface(int interfaceId)
{
    // The three ids all yield the IModule base, so a caller must cast the void pointer back to
    // that type. No reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void ObjectTemplateModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdObjectTemplateManager, "vosk.zum.world.ObjectTemplateManager.Standard",
                       &core::createInstance<ObjectTemplateManager>});
}

void ObjectTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool ObjectTemplateModule::init()
{
    // Without a console the commands are left out and init still succeeds.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(objectTemplateCommandList());
    return true;
}

bool ObjectTemplateModule::deinit()
{
    // Must name the same list that init registered.
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(objectTemplateCommandList());
    return true;
}

} // namespace world
