// The console object collisionManager: registration of collision meshes from
// content scripts, deferred loading and the collision debug switches.

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/IConsole.h"
#include "Physics/CollisionManager.h"
#include "Physics/CollisionMeshTemplate.h"

namespace physics {

namespace {

// Passed to activeWhen for each command below. It reads g_collisionManager when called, so the
// answer follows the manager being set or cleared after registration.
bool hasManager()
{
    return g_collisionManager != nullptr;
}

// A name that findCollisionMesh knows is not registered again, only its folder changes; any other
// name goes to registerCollisionMesh.
void createTemplate(const std::string& name)
{
    ICollisionManager* manager = g_collisionManager;
    if (!manager)
        return;
    if (CollisionMeshTemplate* mesh = manager->findCollisionMesh(name)) {
        // The folder is the console's working path with "Meshes/" appended and no separator put
        // between, so the path must bring its own trailing slash: "a/b/" gives "a/b/Meshes/".
        // Without a main console the folder is just "Meshes/".
        const std::string folder = io::g_mainConsole ? io::g_mainConsole->getWorkingPath() : std::string();
        mesh->setFolder(folder + "Meshes/");
    } else {
        manager->registerCollisionMesh(name);
    }
}

// Unlike createTemplate, this passes the name on without looking it up first, so an existing mesh
// keeps its folder as far as this function is concerned.
void create(const std::string& name)
{
    if (ICollisionManager* manager = g_collisionManager)
        manager->registerCollisionMesh(name);
}

// Without a manager the result is false, which a caller cannot tell apart from deferred loading
// being switched off.
bool getUseDeferredLoading()
{
    return g_collisionManager ? g_collisionManager->getUseDeferredLoading() : false;
}

void setUseDeferredLoading(bool value)
{
    if (ICollisionManager* manager = g_collisionManager)
        manager->setUseDeferredLoading(value);
}

// A command that forwards its arguments to the manager when there is one.
template <auto Member, class... A>
void forward(A... arguments)
{
    // Member is a pointer to an ICollisionManager method, so the call is dispatched virtually.
    // Arguments arrive by value and stay alive until the call returns, which lets a Vec3 bind to a
    // const reference parameter.
    if (ICollisionManager* manager = g_collisionManager)
        (manager->*Member)(arguments...);
}

} // namespace

void addCollisionManagerCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("collisionManager", 2, 0);
    b.method("createTemplate", &createTemplate).activeWhen(&hasManager);
    b.method("create", &create).activeWhen(&hasManager);
    b.property("useDeferredLoading", &getUseDeferredLoading, &setUseDeferredLoading).activeWhen(&hasManager);
    // The types after the member pointer fix the signature of the instantiated function and must
    // convert to the parameters of the method named.
    b.method("setActiveLod", &forward<&ICollisionManager::setActiveLod, int>).activeWhen(&hasManager);
    b.method("drawMeshes", &forward<&ICollisionManager::setDrawMeshes, bool>).activeWhen(&hasManager);
    b.method("drawBoundingBoxes", &forward<&ICollisionManager::setDrawBoundingBoxes, bool>)
        .activeWhen(&hasManager);
    b.method("drawPivots", &forward<&ICollisionManager::setDrawPivots, bool>).activeWhen(&hasManager);
    b.method("drawSoldierMesh", &forward<&ICollisionManager::setDrawSoldierMesh, bool>).activeWhen(&hasManager);
    b.method("drawPrimitives", &forward<&ICollisionManager::setDrawPrimitives, bool>).activeWhen(&hasManager);
    b.method("getNameOfObjectInFocus", &forward<&ICollisionManager::getNameOfObjectInFocus>)
        .activeWhen(&hasManager);
    b.method("identityRotateObjectInFocus", &forward<&ICollisionManager::identityRotateObjectInFocus>)
        .activeWhen(&hasManager);
    b.method("rotateObjectInFocusAroundAxis",
             &forward<&ICollisionManager::rotateObjectInFocusAroundAxis, unsigned, float>)
        .activeWhen(&hasManager);
    b.method("rotateObjectInFocusAroundVector",
             &forward<&ICollisionManager::rotateObjectInFocusAroundVector, math::Vec3, float>)
        .activeWhen(&hasManager);
    b.method("attachActiveToObjectInFocus", &forward<&ICollisionManager::attachActiveToObjectInFocus>)
        .activeWhen(&hasManager);
    b.method("buildDebugCollisionMeshes", &forward<&ICollisionManager::buildDebugCollisionMeshes>)
        .activeWhen(&hasManager);
}

} // namespace physics
