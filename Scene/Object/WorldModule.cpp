/*
 * Connects the world classes and console commands to the engine's module system. registerClasses
 * pairs class ids and names with factory functions, through which instances can later be created
 * by id. Console commands have a separate life: init registers the shared command list and deinit
 * removes that same list, and both succeed without doing so when there is no console object
 * registry.
 */
#include "Scene/Object/WorldModule.h"

#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/WorldCommandLists.h"

#include "Scene/Object/BinTreeCuller.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/QuadTreeCuller.h"
#include "Scene/Object/WindManager.h"

namespace world {

WorldModule::WorldModule() = default;
WorldModule::~WorldModule() = default;

void* WorldModule::queryInterface(int interfaceId)
{
    // The three ids share one answer, and the cast fixes the pointer type before it turns into
    // void*, so a caller can safely convert it back to IModule.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

namespace {

// An object made by class: it has no template.
void* createObject(int interfaceId, core::IRefCounted* outer)
{
    // Creation as part of an outer object is refused before anything is allocated.
    if (outer)
        return nullptr;
    return core::queryNewObject(new Object(nullptr), interfaceId);
}

} // namespace

void WorldModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // The priority calculator class joins with the issue that builds it.
    classes.push_back({kClassIdObjectManager, "vosk.zum.world.ObjectManager.Standard",
                       &core::createInstance<ObjectManager>});
    classes.push_back({kClassIdWindManager, "vosk.zum.world.WindManager.Standard", &core::createInstance<WindManager>});
    // Object needs its own factory because its constructor takes a template argument.
    classes.push_back({kClassIdObject, "vosk.zum.world.Object.Standard", &createObject});
    classes.push_back({kClassIdQuadTreeCuller, "vosk.zum.world.Culler.QuadTreeCuller",
                       &core::createInstance<QuadTreeCuller>});
    classes.push_back({kClassIdBinTreeCuller, "vosk.zum.world.Culler.BinTreeCuller",
                       &core::createInstance<BinTreeCuller>});
}

void WorldModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool WorldModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(worldCommandList());
    return true;
}

bool WorldModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(worldCommandList());
    return true;
}

} // namespace world
