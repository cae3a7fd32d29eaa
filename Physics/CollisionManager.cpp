/*
 * Keeps the registry of collision mesh templates, a list of geometries under each name, and
 * creates mesh instances from them. The first geometry exists from registration on and supplies
 * folder and name for the others, which are added on request. With deferred loading, the pre-load
 * event clears the requested marks, creating instances sets them, and the post-load event drops
 * lists without a mark and loads the rest in path order; otherwise registration loads at once. The
 * remaining methods mostly serve debugging, many of them on the object the local player looks at.
 */
#include "Physics/CollisionManager.h"

#include "Core/DebugMessage.h"
#include "Core/LoadStat.h"
#include "Core/StringUtils.h"
#include "Core/Vars.h"
#include "IO/Console/IConsole.h"
#include "IO/File/Stream.h"
#include "Core/ByteStream.h"
#include "Physics/CollisionDebug.h"
#include "Physics/CollisionMesh.h"
#include "Physics/CollisionMeshTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ObjectFocus.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace physics {

ICollisionManager* g_collisionManager = nullptr;

namespace {

constexpr int kEventCategoryLoadScreen = 2;
constexpr int kEventLoadScreenText = 7;
// The template class of force objects.
constexpr int kClassIdForceObjectTemplate = 38025;
// No collision mesh file has this many geometries (a geometry index comes
// from a template property; a huge one must not grow the list without end).
constexpr int kMaxGeometryIndex = 0xffff;

IObjectFocusServices* g_focusServices = nullptr;

void releaseAllDebugMeshes(CollisionGeometries& geometries)
{
    // Lists can have gaps: asking for geometry 3 right after registration grows the list to four
    // entries and leaves 1 and 2 null.
    for (auto& g : geometries)
        if (g)
            physics::releaseDebugMeshes(*g);
}

// Turns the object's transformation by the rotation, keeping its position.
void rotateObject(world::IObject* object, const math::Mat4& rotation)
{
    const math::Mat4 current = object->getTransformation();
    math::Mat4 turned;
    turned.multiplyRotation(current, rotation);
    turned.setTranslation(current.getTranslation());
    object->setTransformation(turned);
}

} // namespace

// The pointer is only stored, not owned, so the services must live as long as they are set here.
// With null, the commands on the object in focus do nothing.
void setObjectFocusServices(IObjectFocusServices* services)
{
    g_focusServices = services;
}

IObjectFocusServices* getObjectFocusServices()
{
    return g_focusServices;
}

// A strict "less than" without regard to case, so a map ordered by it treats "Tank_Mesh" and
// "tank_mesh" as one key.
bool CollisionManager::NoCase::operator()(const std::string& a, const std::string& b) const
{
    return core::compareNoCase(a, b) < 0;
}

CollisionManager::CollisionManager()
{
    if (core::EventManager* events = core::g_eventManager) {
        // The result is remembered so that the destructor unregisters the event name only if this
        // object registered it.
        m_ownsEventName = events->registerEvent(core::kEventCategoryPhysics, kEventDrawDebugPrimitives,
                                                "ECPhysicsEDrawDebugPrimitives");
        events->registerEventHandler(core::kEventCategoryPhysics, this, 0);
        events->registerEventHandler(core::kEventCategoryCore, this, 0);
    }
}

CollisionManager::~CollisionManager()
{
    if (core::EventManager* events = core::g_eventManager) {
        if (m_ownsEventName)
            events->unregisterEvent(core::kEventCategoryPhysics, kEventDrawDebugPrimitives);
        // The handlers go first, so that no event reaches the manager while its registry is being
        // emptied.
        events->unregisterEventHandler(core::kEventCategoryPhysics, this);
        events->unregisterEventHandler(core::kEventCategoryCore, this);
    }
    // Debug meshes are released while their templates still exist; clearing the registry below
    // destroys the templates.
    for (auto& entry : m_meshes)
        releaseAllDebugMeshes(entry.second);
    m_meshes.clear();
    m_pending.clear();
}

void* CollisionManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdCollisionManager)
        return static_cast<ICollisionManager*>(this);
    return nullptr;
}

void CollisionManager::resetDebugSettings()
{
    m_activeLod = 0;
    m_debugGeometry = 0;
    m_debugRadius = 200.0f;
    std::fill(std::begin(m_flags), std::end(m_flags), false);
    // A queued instance waits for the queue to apply its switch and does not
    // queue again; the switches are applied before the queue is emptied so
    // that none is lost.
    applyGeometrySelections();
}

void CollisionManager::registerCollisionMesh(const std::string& name)
{
    // A repeated registration is ignored, so the folder of the first one stays in force.
    if (m_meshes.find(name) != m_meshes.end())
        return;
    // The folder is fixed here from the console's working path at this moment. A path of
    // "objects/tank/" gives "objects/tank/Meshes/"; the path has to bring its own trailing slash.
    std::string folder = io::g_mainConsole ? io::g_mainConsole->getWorkingPath() : std::string();
    folder += "Meshes/";
    auto geometry = std::make_unique<CollisionMeshTemplate>(folder, name);
    if (kExportSwitch)
        geometry->setRequested(true);
    // From here on the list has a geometry 0 that is not null. The lookup, instance creation,
    // post-load and load code use that entry without a test, so keep it in place.
    CollisionGeometries& geometries = m_meshes[name];
    geometries.push_back(std::move(geometry));
    // Without deferred loading the post-load event returns early, so the file has to be read now.
    if (!m_useDeferredLoading) {
        geometries[0]->setRequested(true);
        load(name, geometries);
    }
}

// The registry keeps ownership: the pointer ends with removeCollisionMesh, or with a post-load
// pass that drops the name.
CollisionMeshTemplate* CollisionManager::findCollisionMesh(const std::string& name)
{
    auto it = m_meshes.find(name);
    return it == m_meshes.end() ? nullptr : it->second[0].get();
}

const CollisionGeometries* CollisionManager::getGeometries(const std::string& name) const
{
    auto it = m_meshes.find(name);
    return it == m_meshes.end() ? nullptr : &it->second;
}

ICollisionMesh* CollisionManager::createCollisionMesh(const std::string& name, int geometry)
{
    if (geometry < 0)
        return nullptr;
    auto it = m_meshes.find(name);
    if (it == m_meshes.end()) {
        // The insertion succeeds only for a name not noted before, so each unknown mesh is logged
        // once however many objects ask for it.
        if (m_reportedUnknown.emplace(name, true).second)
            QV_LOG << "Collision mesh " << name << " is not registered; objects that use it get no collision";
        return nullptr;
    }
    if (geometry > kMaxGeometryIndex) {
        QV_LOG << "Collision mesh " << name << " has no geometry " << geometry;
        return nullptr;
    }
    CollisionGeometries& geometries = it->second;
    const auto index = static_cast<std::size_t>(geometry);
    // Growing the list moves only the owning pointers, so templates already handed to instances
    // keep their addresses.
    if (index >= geometries.size())
        geometries.resize(index + 1);
    if (!geometries[index])
        geometries[index] =
            std::make_unique<CollisionMeshTemplate>(geometries[0]->getFolder(), geometries[0]->getName());
    // The mark keeps the list through the next post-load pass. Without it the template could be
    // destroyed there while the new instance refers to it. With deferred loading, the instance may
    // exist before the geometry data has been read.
    geometries[index]->setRequested(true);
    return new CollisionMesh(geometries[index].get(), this);
}

void CollisionManager::removeCollisionMesh(const std::string& name)
{
    auto it = m_meshes.find(name);
    if (it == m_meshes.end())
        return;
    releaseAllDebugMeshes(it->second);
    m_meshes.erase(it);
}

// Stores the handle instead of the pointer, so an instance that is destroyed while queued is
// simply skipped when the queue is applied.
void CollisionManager::queueGeometrySelection(CollisionMesh* mesh)
{
    if (mesh)
        m_pending.emplace_back(mesh->getHandle());
}

void CollisionManager::applyGeometrySelections()
{
    std::vector<SharedHandleRef<ICollisionMesh>> queued;
    // The queue is emptied before the walk, so a selection queued by one of these calls waits for
    // the next round and does not grow the vector being iterated.
    queued.swap(m_pending);
    for (const auto& handle : queued)
        if (ICollisionMesh* mesh = handle.get())
            mesh->applyGeometrySelection();
}

// The heightmap and debug drawing go to a debug renderer; the dedicated
// server has none.
void CollisionManager::drawHeightmapDebug(std::vector<Vec3>&, int) {}

void CollisionManager::drawDebugMeshesAround() {}

void CollisionManager::buildDebugCollisionMeshes()
{
    for (auto& entry : m_meshes)
        for (auto& g : entry.second)
            if (g)
                buildDebugMeshes(*g);
}

void CollisionManager::releaseDebugMeshes()
{
    for (auto& entry : m_meshes)
        releaseAllDebugMeshes(entry.second);
}

void CollisionManager::drawObjectDebug(world::IObject*) {}

void CollisionManager::addDebugLine(const Vec3& a, const Vec3& b, std::uint32_t colour)
{
    m_linePoints.push_back(a);
    m_linePoints.push_back(b);
    m_lineColours.push_back(colour);
}

// Triangle i owns points 3i to 3i + 2 and colour i: triangle 2 uses points 6, 7 and 8.
void CollisionManager::addDebugTriangle(const Vec3& a, const Vec3& b, const Vec3& c, std::uint32_t colour)
{
    m_trianglePoints.push_back(a);
    m_trianglePoints.push_back(b);
    m_trianglePoints.push_back(c);
    m_triangleColours.push_back(colour);
}

world::IObject* CollisionManager::findObjectInFocus()
{
    IObjectFocusServices* services = g_focusServices;
    Vec3 position;
    Vec3 forward;
    // The view is asked for last, as it needs the services; when any of the three is missing there
    // is no object in focus.
    if (!services || !world::g_objectManager || !services->getLocalPlayerView(position, forward))
        return nullptr;
    // The variable is looked up once, on the first call, and then read through the kept pointer
    // each time.
    static float* distance = core::Vars::getFloat("coll-name-dist", 100.0f);
    // An offset from the position, not an end point: a forward of (0, 0, 1) and a distance of 100
    // give (0, 0, 100).
    const Vec3 reach = forward * *distance;
    world::IObject* hit = nullptr;
    Vec3 point;
    Vec3 normal;
    world::ObjectFilter filter(world::OFHasCollision);
    if (!world::g_objectManager->rayCast(&hit, &point, &normal, nullptr, position, reach, &filter, true, 0, false, 0,
                                         false))
        return nullptr;
    return hit;
}

void CollisionManager::getNameOfObjectInFocus()
{
    world::IObject* object = findObjectInFocus();
    if (!object || !object->getTemplate())
        return;
    // Templates keep no creator or last modifier in this system: both
    // lines stay empty.
    char text[512];
    // The output is cut to 511 characters and a terminator, so a very long template name costs the
    // lines after it.
    std::snprintf(text, sizeof(text), "Name: %s\nCreated by: %s\nLast modified by: %s\n",
                  object->getTemplate()->getName().c_str(), "", "");
    io::printToMainConsole(text);
}

void CollisionManager::updateFlagsOfObjectInFocus(std::uint32_t setFlags, std::uint32_t clearFlags)
{
    if (world::IObject* object = findObjectInFocus())
        world::ObjectUtils::updateFlagsRecursive(object, setFlags, clearFlags);
}

void CollisionManager::setSleepCounterOfObjectInFocus(int counter)
{
    world::IObject* object = findObjectInFocus();
    if (!object)
        return;
    std::vector<world::IObject*> tree;
    world::ObjectUtils::collectObjectTree(object, tree, nullptr, nullptr);
    // Objects of the tree without a physics node are passed over.
    for (world::IObject* o : tree)
        if (IPhysicsNode* node = getPhysicsNode(o))
            node->setSleepCounter(counter);
}

void CollisionManager::identityRotateObjectInFocus()
{
    world::IObject* object = findObjectInFocus();
    if (!object)
        return;
    // Only the position is carried over, so whatever rotation the object had is dropped.
    math::Mat4 m = math::Mat4::identity();
    m.setTranslation(object->getTransformation().getTranslation());
    object->setTransformation(m);
}

void CollisionManager::rotateObjectInFocusAroundAxis(unsigned axis, float angle)
{
    static const Vec3 kAxes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    // The index is unsigned, so a negative number converted to it becomes huge and is rejected
    // here too.
    if (axis > 2)
        return;
    math::Mat4 rotation;
    rotation.setRotationAboutAxis(kAxes[axis], angle);
    if (world::IObject* object = findObjectInFocus())
        rotateObject(object, rotation);
}

void CollisionManager::rotateObjectInFocusAroundVector(const Vec3& axis, float angle)
{
    math::Mat4 rotation;
    // A caller's vector may give no valid rotation, so the result is checked here, unlike with the
    // fixed unit axes above. On failure the object is left untouched.
    if (rotation.setRotationAboutAxis(axis, angle) != math::kOk)
        return;
    if (world::IObject* object = findObjectInFocus())
        rotateObject(object, rotation);
}

void CollisionManager::attachActiveToObjectInFocus()
{
    world::IObject* object = findObjectInFocus();
    world::IObject* active = world::g_objectManager ? world::g_objectManager->getActiveObject() : nullptr;
    if (!object || !active || !g_focusServices)
        return;
    // The search for the force object starts at the active object's first child; the object in
    // focus is what gets attached to it. If none is found, nothing happens.
    if (world::IObject* force = world::findObjectOfClass(active->getFirstChild(), kClassIdForceObjectTemplate, 0))
        g_focusServices->attachToForceObject(force, object);
}

void CollisionManager::handleEvent(int category, int eventId, core::Event*, void*)
{
    // The handler is registered for two categories, so an event id means something only together
    // with its category.
    if (category == core::kEventCategoryPhysics && eventId == kEventDrawDebugPrimitives) {
        // The primitive lists are drawn by a debug renderer; the server has none.
        drawDebugMeshesAround();
    } else if (category == core::kEventCategoryCore && eventId == core::ECCoreCEPreLoad) {
        onPreLoad();
    } else if (category == core::kEventCategoryCore && eventId == core::ECCoreCEPostLoad) {
        onPostLoad();
    }
}

void CollisionManager::onPreLoad()
{
    resetDebugSettings();
    // Only the marks are cleared, the data stays: a mesh requested again during the coming load is
    // kept and not read a second time.
    for (auto& entry : m_meshes)
        for (auto& g : entry.second)
            if (g)
                g->setRequested(false);
}

// One requested geometry keeps the whole list, including the geometries nobody asked for.
bool CollisionManager::isInUse(const CollisionGeometries& geometries)
{
    for (const auto& g : geometries)
        if (g && g->isRequested())
            return true;
    return false;
}

void CollisionManager::onPostLoad()
{
    if (!m_useDeferredLoading)
        return;
    core::EventManager* events = core::g_eventManager;
    if (events)
        events->sendEvent(kEventCategoryLoadScreen, kEventLoadScreenText,
                          const_cast<char*>("Loading Collision Meshes.."));
    // erase returns the next entry, so the iterator is advanced by hand only when the list is
    // kept.
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        if (isInUse(it->second)) {
            ++it;
        } else {
            releaseAllDebugMeshes(it->second);
            it = m_meshes.erase(it);
        }
    }
    // Holding iterators works because no entry is added or erased from here until the loading loop
    // has finished.
    std::vector<std::pair<std::string, Registry::iterator>> order;
    order.reserve(m_meshes.size());
    for (auto it = m_meshes.begin(); it != m_meshes.end(); ++it) {
        // The key serves only for sorting; load builds the real file name itself. A folder
        // "objects/tank/Meshes/" with the name "Tank" gives "objects/tank/meshes//tank" before it
        // is normalized.
        std::string key = core::toLower(it->second[0]->getFolder() + "/" + it->second[0]->getName());
        core::normalizePath(key);
        order.emplace_back(std::move(key), it);
    }
    // Lists with equal keys keep their registry order, which makes the load order repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sent after the unused lists are dropped, so the units match the number of load calls that
    // follow.
    if (events) {
        core::LoadStat::Step stats;
        stats.units = static_cast<int>(order.size());
        stats.weight = 0.5f;
        stats.text = "Collision";
        events->sendEvent(core::kEventCategoryCore, core::ECCoreCEUpdateLoadStats, &stats);
    }
    for (auto& entry : order)
        load(entry.second->first, entry.second->second);
    // An export run ends the process here, once every list has been loaded and, where needed,
    // exported.
    if (kExportSwitch)
        std::exit(0);
}

void CollisionManager::load(const std::string& name, CollisionGeometries& geometries)
{
    CollisionMeshTemplate& first = *geometries[0];
    // The first geometry speaks for the whole list: once it is loaded, the file is not read again.
    if (first.isLoaded())
        return;
    // For this one name, matched with exact case, no file is opened: the template loads from an
    // empty reader and its mark is cleared.
    if (name == "Soldier_CollisionMesh") {
        core::ByteReader none(nullptr, 0);
        bool hasLods = false;
        std::string error;
        first.load(none, false, hasLods, error);
        first.setRequested(false);
        return;
    }
    // The folder already ends in a slash, so the name follows directly, as in
    // "objects/tank/Meshes/Tank.collisionMesh".
    const std::string fileName = first.getFolder() + first.getName() + ".collisionMesh";
    bool opened = false;
    // The opened flag separates a file that is absent from one that was opened but not taken; only
    // the first case lets an export run try the plain name below.
    bool taken = loadCollisionMeshFile(kNewFileSwitch ? fileName + ".new" : fileName, geometries, &opened);
    if (!opened && kExportSwitch)
        taken = loadCollisionMeshFile(fileName, geometries, &opened);
    // Only files older than minor version 8 are written out again: version 7 is exported, version
    // 8 is not.
    if (taken && kExportSwitch && geometries[0]->getMinorVersion() < 8)
        exportMesh(fileName, geometries);
}

void CollisionManager::exportMesh(const std::string& fileName, const CollisionGeometries& geometries)
{
    core::ByteWriter out;
    out.i32(0);
    // This 8 is the minor version that load compares with; both places have to change together.
    out.i32(8);
    out.i32(static_cast<std::int32_t>(geometries.size()));
    for (const auto& g : geometries)
        if (g)
            g->save(out);
    io::FileHandle file;
    // The copy goes under a separate path with ".new" appended, the suffix load adds when
    // kNewFileSwitch is on. If it cannot be created, this mesh is skipped without a message.
    if (!file.open("mods/qv7300/" + fileName + ".new", io::FileOpenMode::CreateAlways, io::FileAccess::Write))
        return;
    file.write(out.data().data(), static_cast<std::uint32_t>(out.data().size()));
    file.close();
}

} // namespace physics
