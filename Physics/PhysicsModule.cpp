/*
 * Connects the physics classes to the engine: class factories, singletons, console commands and
 * the work after each physics step. runPhysicsStartupRegistrations fills the command list once,
 * and init hands that same list to the console. init also registers the world services and
 * installs the post step, which deinit takes down in reverse order.
 */
#include "Physics/PhysicsModule.h"

#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Physics/CollisionManager.h"
#include "Physics/Heightmap.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/HeightmapClusterEditable.h"
#include "Physics/HeightmapEditable.h"
#include "Physics/PhysicsCommands.h"
#include "Physics/PhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/PhysicsWorldServices.h"
#include "Physics/ResponseManager.h"
#include "Physics/TerrainCommands.h"

namespace physics {

namespace {

// Guards the shared command list: a second run would add the same commands again.
bool g_registrationsDone = false;

// After every physics step the collision manager applies the sub-geometry
// switches queued during it; then the response manager hands each listed
// tree's world matrices to its nodes as the place the objects were.
class CollisionSelectionStep final : public IPhysicsPostStep {
public:
    void postPhysicsStep() override
    {
        // Either manager may be missing, so each is checked on its own. The geometry switches come
        // before the matrices are stored.
        if (g_collisionManager)
            g_collisionManager->applyGeometrySelections();
        if (g_responsePhysicsManager)
            g_responsePhysicsManager->storeTransformations();
    }
};

// Static, because the node manager is given its address and may call it until deinit clears the
// pointer.
CollisionSelectionStep g_collisionSelectionStep;

// The factory of a class with two counted interfaces: created through the
// interface that owns the count.
template <class T, class Root>
void* createThrough(int interfaceId, core::IRefCounted* outer)
{
    // Creation as part of an outer object isn't supported; null reports the failure before
    // anything is allocated.
    if (outer)
        return nullptr;
    // T reaches the counted base along two paths, so a direct conversion would be ambiguous. The
    // cast to Root picks the path whose count governs the object's life.
    return core::queryNewObject(static_cast<Root*>(new T()), interfaceId);
}

} // namespace

io::ConsoleMethodList& physicsCommandList()
{
    // Built on first use, so it is ready even for registrations that run during static
    // initialization. init and deinit must see the same list, hence the reference.
    static io::ConsoleMethodList list;
    return list;
}

void runPhysicsStartupRegistrations()
{
    if (g_registrationsDone)
        return;
    g_registrationsDone = true;
    io::ConsoleMethodList& list = physicsCommandList();
    addPhysicsSystemCommands(list);
    addTerrainCommands(list);
    addCollisionManagerCommands(list);
    addResponseManagerCommands(list);
}

PhysicsModule::PhysicsModule() = default;
PhysicsModule::~PhysicsModule() = default;

void* PhysicsModule::queryInterface(int interfaceId)
{
    // The three ids share one pointer, cast to IModule first because a void pointer can't be
    // adjusted to a base afterwards.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

// Appends to the caller's list and creates nothing; the factories run later, when a class is asked
// for. The two editable heightmap classes need createThrough, the others the plain factory.
void PhysicsModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // In the module's order.
    classes.push_back({kClassIdPhysicsSystem, "vosk.zum.world.PhysicsSystem.Basic",
                       &core::createInstance<PhysicsSystem>});
    classes.push_back({kClassIdPhysicsNodeManager, "vosk.zum.world.PhysicsNodeManager.Basic",
                       &core::createInstance<PhysicsNodeManager>});
    classes.push_back({kClassIdResponsePhysicsManager, "vosk.zum.world.ResponsePhysicsManager.Basic",
                       &core::createInstance<ResponsePhysicsManager>});
    classes.push_back({kClassIdPhysicsNode, kClassPhysicsNode, &core::createInstance<PhysicsNode>});
    classes.push_back({kClassIdResponsePhysics, kClassResponsePhysics, &core::createInstance<ResponsePhysics>});
    classes.push_back({kClassIdHeightmap, kClassHeightmap, &core::createInstance<Heightmap>});
    classes.push_back(
        {kClassIdHeightmapEditable, kClassHeightmapEditable, &createThrough<HeightmapEditable, IHeightmap>});
    classes.push_back({kClassIdHeightmapCluster, kClassHeightmapCluster, &core::createInstance<HeightmapCluster>});
    classes.push_back({kClassIdHeightmapClusterEditable, kClassHeightmapClusterEditable,
                       &createThrough<HeightmapClusterEditable, IHeightmapCluster>});
    classes.push_back(
        {kClassIdCollisionManager, "vosk.zum.world.CollisionManager", &core::createInstance<CollisionManager>});
}

// Each entry carries the address of a global pointer, which is how the created object becomes
// visible to the rest of the module. The cast to void** drops the type, so the interface id in the
// entry has to match the pointer's declared type; the compiler can't catch a mix-up.
void PhysicsModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    // In the module's order, all created after module registration.
    singletons.push_back({"BasicPhysicsSystem", reinterpret_cast<void**>(&g_physicsSystem), kIdPhysicsSystem,
                          kClassIdPhysicsSystem, core::SRFLateCreation, true});
    singletons.push_back({"PhysicsNodeManager", reinterpret_cast<void**>(&g_physicsNodeManager),
                          kIdPhysicsNodeManager, kClassIdPhysicsNodeManager, core::SRFLateCreation, true});
    singletons.push_back({"ResponsePhysicsManager", reinterpret_cast<void**>(&g_responsePhysicsManager),
                          kIdResponsePhysicsManager, kClassIdResponsePhysicsManager, core::SRFLateCreation, true});
    singletons.push_back({kSingletonHeightmapCluster, reinterpret_cast<void**>(&g_heightmapCluster),
                          kIdHeightmapCluster, kClassIdHeightmapCluster, core::SRFLateCreation, true});
    singletons.push_back({"CollisionManager", reinterpret_cast<void**>(&g_collisionManager), kIdCollisionManager,
                          kClassIdCollisionManager, core::SRFLateCreation});
}

bool PhysicsModule::init()
{
    // Without a console the commands are skipped and init still succeeds.
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(physicsCommandList());
    registerWorldServices();
    PhysicsNodeManager::setPostStep(&g_collisionSelectionStep);
    return true;
}

bool PhysicsModule::deinit()
{
    // Cleared first, so no step can call into the managers while the rest is being taken down.
    PhysicsNodeManager::setPostStep(nullptr);
    unregisterWorldServices();
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(physicsCommandList());
    return true;
}

} // namespace physics
