// The object manager's grid: its five cullers, the placement of objects in
// them, and the titans that the ray casts reach.

#include "Core/Math/Matrix.h"
#include "Scene/Object/BinTreeCuller.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/QuadTreeCuller.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace world {

namespace {

constexpr float kDefaultLatencyMaxTime = 0.3f;

// The pointer comes in by reference so that the member itself is nulled and can't be used after
// the release. The count that release returns must be zero, meaning no other holder keeps the
// culler alive. A null pointer is skipped.
void releaseCuller(ICuller*& culler)
{
    if (!culler)
        return;
    const int count = culler->release();
    WORLD_ASSERT(count == 0, "!refCnt");
    culler = nullptr;
}

math::Vec3 currentPosition(IObject* object)
{
    return object->getAbsoluteTransformation().getTranslation();
}

} // namespace

// Overwrites the five pointers without looking at them, so releaseCullers has to run first or the
// old cullers leak. The quad trees still need init before use; initGrid does that.
void ObjectManager::createCullers()
{
    m_staticCuller = new BinTreeCuller();
    m_dynamicCuller = new QuadTreeCuller();
    m_noCollisionCuller = new BinTreeCuller();
    m_noCollisionDynamicCuller = new QuadTreeCuller();
    m_latencyCompensationCuller = new QuadTreeCuller();
}

// Objects hold pointers to entries made by these cullers, so detach the entries first, as initGrid
// does.
void ObjectManager::releaseCullers()
{
    releaseCuller(m_staticCuller);
    releaseCuller(m_dynamicCuller);
    releaseCuller(m_noCollisionCuller);
    releaseCuller(m_noCollisionDynamicCuller);
    releaseCuller(m_latencyCompensationCuller);
}

void ObjectManager::detachAllCullerEntries()
{
    for (auto& entry : m_registeredObjects) {
        IObject* object = entry.second;
        // An object may hold an entry in a main culler, in the latency culler or in both; either
        // one is enough to have it removed.
        if (object->getCullerObject() || object->getLatencyCullerObject()) {
            removeFromCullers(object);
            // Placed again in the next culler pass when it still belongs.
            if ((object->getFlags() & OFIsInGrid) && !object->isObjectDestroyed())
                queueCullerUpdate(object);
        }
    }
}

// Reports leftovers through assertions and removes nothing. m_staticCuller is not among the
// cullers checked.
void ObjectManager::checkCullersEmpty()
{
    WORLD_ASSERT(m_dynamicCuller->getNumberOfObjects() == 0, "m_dynamicCuller->getNumberOfObjects() == 0");
    WORLD_ASSERT(m_noCollisionCuller->getNumberOfObjects() == 0, "m_noCollisionCuller->getNumberOfObjects() == 0");
    WORLD_ASSERT(m_noCollisionDynamicCuller->getNumberOfObjects() == 0,
                 "m_noCollisionDynamicCuller->getNumberOfObjects() == 0");
    WORLD_ASSERT(m_latencyCompensationCuller->getNumberOfObjects() == 0,
                 "m_latencyCompensationCuller->getNumberOfObjects() == 0");
}

void ObjectManager::initGrid(const math::Vec2& min, const math::Vec2& max, int, const math::Vec3&)
{
    // The order matters: entries leave the old cullers while these still exist, then the cullers
    // are released, and createCullers can overwrite the null pointers.
    detachAllCullerEntries();
    releaseCullers();
    createCullers();
    const float w = max.x - min.x;
    const float d = max.y - min.y;
    // The grid lies in the x/z plane, so the y of min and max is used as z here.
    const math::Vec3 centre(min.x + w * 0.5f, 0.0f, min.y + d * 0.5f);
    // Half the diagonal plus half the width, the latter capped at 1000. A 400 by 300 grid gives
    // 250 + 200 = 450, and w * 0.25 is 100.
    const float radius = std::sqrt(w * w + d * d) * 0.5f + std::min(w * 0.5f, 1000.0f);
    m_dynamicCuller->init(centre, w * 0.25f, 32.0f, radius);
    m_noCollisionDynamicCuller->init(centre, w * 0.25f, 32.0f, radius);
    m_latencyCompensationCuller->init(centre, w * 0.25f, 32.0f, radius);
    // Objects made before any grid, or outside the one before, have no
    // entry to move: the next pass places every object that belongs.
    for (auto& entry : m_registeredObjects) {
        // An object that detachAllCullerEntries has queued passes this test too, so
        // queueCullerUpdate can be called twice for it within one initGrid.
        IObject* object = entry.second;
        if ((object->getFlags() & OFIsInGrid) && !object->isObjectDestroyed())
            queueCullerUpdate(object);
    }
    IWorldGame* game = getWorldGame();
    // createCullerEntries reads this flag to decide on a second entry, and the collision service
    // gets the same value so that both agree. Without a game it is off.
    m_latencyCompensation = game && game->isServer();
    if (IWorldCollision* collision = getWorldCollision())
        collision->setLatencyCompensationEnabled(m_latencyCompensation);
}

void ObjectManager::placeInCullers(IObject* object)
{
    const std::uint32_t changed = OFBoundingRadiusHasChanged | OFTransformationHasChanged;
    // An object that has an entry and neither change flag is left alone, which keeps the pass
    // cheap for objects at rest. One without an entry goes on whatever its flags say.
    if (object->getCullerObject() && !(object->getFlags() & changed))
        return;
    object->updateFlags(0, changed);
    if (object->getCullerObject())
        updateCullerEntries(object);
    else
        createCullerEntries(object);
    IWorldAI* ai = getWorldAI();
    // Runs after the entries are handled, and also when createCullerEntries turned a destroyed
    // object down.
    if (void* extension = object->getExtension(kExtAICounterpart, kExtAICounterpart); extension && ai)
        ai->onObjectMoved(object, extension);
}

// Widens the physics radius by 0.5 and by a share of the current speed. With radius 2, a maximum
// time of 0.3 and speed 30 the result is 2 + 0.5 + 0.3 = 2.8. Without a physics node or a
// collision service the speed stays 0.
float ObjectManager::latencyRadius(IObject* object)
{
    IWorldCollision* collision = getWorldCollision();
    const float maxTime = collision ? collision->getLatencyCompensationMaxTime() : kDefaultLatencyMaxTime;
    float speed = 0.0f;
    if (void* node = object->getExtension(kExtPhysicsNode, kExtPhysicsNode); node && collision)
        speed = collision->getNodeVelocity(node).length();
    return object->getPhysicBoundingRadius() + 0.5f + maxTime * speed * 0.033333335f;
}

void ObjectManager::createCullerEntries(IObject* object)
{
    WORLD_ASSERT(object->getCullerObject() == nullptr, "cullerObject == 0")
        << "Try to create a culler object that already is in the culler";
    // Repeats the asserted condition, so that an existing entry is not overwritten even if
    // execution continues past the assertion.
    if (object->isObjectDestroyed() || object->getCullerObject())
        return;
    const std::uint32_t flags = object->getFlags();
    // Once m_staticCullerBuilt is set, each new object counts as dynamic, whatever its own flag
    // says, and the bin trees get no more entries from here.
    const bool dynamic = m_staticCullerBuilt || (flags & OFIsDynamic);
    ICuller* culler;
    if (flags & OFHasCollision)
        culler = dynamic ? m_dynamicCuller : m_staticCuller;
    else
        culler = dynamic ? m_noCollisionDynamicCuller : m_noCollisionCuller;
    // A drawn object scaled away from (1, 1, 1) would first have its radii
    // marked stale; this program draws nothing, so no object has a scale.
    const math::Vec3 position = currentPosition(object);
    object->setCullerObject(culler->insert(position, object->getBoundingRadius(), object));
    // The second entry shares the position but uses the wider latencyRadius. It is limited to
    // objects in the dynamic culler that are networkable or answer to kIdPlayerControlObject.
    if (m_latencyCompensation && culler == m_dynamicCuller &&
        (object->getNetworkable() || object->queryInterface(kIdPlayerControlObject))) {
        if (!object->getLatencyCullerObject())
            object->setLatencyCullerObject(
                m_latencyCompensationCuller->insert(position, latencyRadius(object), object));
    }
}

// Moves the existing entries and doesn't read the flags that chose the culler. update returns an
// entry pointer, which replaces the stored one.
void ObjectManager::updateCullerEntries(IObject* object)
{
    ICullerObject* entry = object->getCullerObject();
    WORLD_ASSERT(entry != nullptr, "cullerObject != 0") << "Try to update a culler object that has no culler";
    if (!entry || object->isObjectDestroyed())
        return;
    const math::Vec3 position = currentPosition(object);
    object->setCullerObject(entry->update(position, object->getBoundingRadius()));
    if (ICullerObject* latency = object->getLatencyCullerObject())
        object->setLatencyCullerObject(latency->update(position, latencyRadius(object)));
}

// --- titans ------------------------------------------------------------------------

void ObjectManager::findTitansAt(const math::Vec3& point, int, ObjectList& list)
{
    // Titans are appended; what the list already holds stays.
    IWorldTitans* titans = getWorldTitans();
    if (!titans)
        return;
    for (int team = 1; team <= 2; ++team) {
        IObject* titan = getRoot(titans->getTitan(team));
        if (!titan)
            continue;
        // Compares squares to spare a root. The surface counts as inside: with r = 10, a point 10
        // away gives 100 <= 100.
        const float r = titan->getPhysicBoundingRadius();
        if (math::Vec3::vectorTo(currentPosition(titan), point).lengthSquared() <= r * r)
            list.push_back(titan);
    }
}

// Team 1 goes to a and team 2 to b. Either pointer may be null and is then skipped; a missing
// titan or service yields the identity, so a given output is filled in each case.
void ObjectManager::getTitanTransforms(math::Mat4* a, math::Mat4* b)
{
    IWorldTitans* titans = getWorldTitans();
    math::Mat4* outs[2] = {a, b};
    for (int team = 1; team <= 2; ++team) {
        if (!outs[team - 1])
            continue;
        IObject* titan = titans ? titans->getTitan(team) : nullptr;
        if (titan)
            *outs[team - 1] = titan->getAbsoluteTransformation();
        else
            outs[team - 1]->setIdentity();
    }
}

IObject* ObjectManager::getViewerTitan()
{
    return m_viewerTitan;
}

} // namespace world
