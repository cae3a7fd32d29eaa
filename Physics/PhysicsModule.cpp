#include "Physics/PhysicsModule.h"

#include "IO/Console/ConsoleObjects.h"
#include "Physics/Heightmap.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/HeightmapClusterEditable.h"
#include "Physics/HeightmapEditable.h"
#include "Physics/TerrainCommands.h"

namespace physics {

namespace {

// The factory of a class with two counted interfaces: created through the
// interface that owns the count.
template <class T, class Root>
void* createThrough(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<Root*>(new T()), interfaceId);
}

} // namespace

PhysicsModule::PhysicsModule() = default;
PhysicsModule::~PhysicsModule() = default;

void* PhysicsModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void PhysicsModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    classes.push_back({kClassIdHeightmap, kClassHeightmap, &core::createInstance<Heightmap>});
    classes.push_back({kClassIdHeightmapEditable, kClassHeightmapEditable, &createThrough<HeightmapEditable, IHeightmap>});
    classes.push_back({kClassIdHeightmapCluster, kClassHeightmapCluster, &core::createInstance<HeightmapCluster>});
    classes.push_back({kClassIdHeightmapClusterEditable, kClassHeightmapClusterEditable, &createThrough<HeightmapClusterEditable, IHeightmapCluster>});
}

void PhysicsModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    singletons.push_back({kSingletonHeightmapCluster, reinterpret_cast<void**>(&g_heightmapCluster), kIdHeightmapCluster, kClassIdHeightmapCluster, core::SRFLateCreation, true});
}

bool PhysicsModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(terrainCommandList());
    return true;
}

bool PhysicsModule::deinit()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(terrainCommandList());
    return true;
}

} // namespace physics
