/*
 * Takes world objects from creation to release and drives their work in between. createObject
 * takes a tree from the cache or builds one, and objects on their way out wait in a queue until
 * processDestroyedObjects stores or releases them. update walks one update group, then applies
 * held-back removals, empties that queue and fires due timed events, in this order. Culler changes
 * collect separately until processCullerUpdates runs. The maps hold plain pointers, so
 * unregisterObject has to run before an object's memory goes.
 */
#include "Scene/Object/ObjectManager.h"

#include "Core/Math/Matrix.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectCache.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>

namespace world {

// The destructor clears this only while it still points to the dying manager, so the end of
// another manager leaves it alone.
IObjectManager* g_objectManager = nullptr;

namespace {

// Gives an empty string for a null object or one without a template, so the assert messages can
// use it without a check.
std::string templateName(IObject* object)
{
    IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getName() : std::string();
}

// Effect bundles, engines, wheel and air-draft effect bundles and firearms
// are updated on every step even far from the viewer.
bool alwaysUpdated(int templateClass)
{
    switch (templateClass) {
    case kClassIdEffectBundleTemplate:
    case kClassIdEngineTemplate:
    case kClassIdWheelEffectBundleTemplate:
    case 38021:
    case 38099:
        return true;
    default:
        return false;
    }
}

// Counted in ticks of core::getTick, not in calls of update.
constexpr unsigned kThrottleTicks = 15;

} // namespace

ObjectManager::ObjectManager() : m_objectCache(new ObjectCache())
{
    // Room is reserved once, so pushes up to these sizes do not have to grow the lists in the
    // middle of a step.
    m_pendingUpdateRemovals.reserve(256);
    m_cullerUpdateQueue.reserve(512);
    m_pairList.reserve(512);
    m_queryInside.reserve(8192);
    m_queryToTest.reserve(8192);
    createCullers();
}

ObjectManager::~ObjectManager()
{
    // The program's exit releases the manager as a singleton: objects still
    // placed then are freed here rather than left behind.
    if (!m_registeredObjects.empty())
        shutdown();
    m_objectCache->clear();
    // Objects the cache let go are released before the cache goes.
    processDestroyedObjects();
    delete m_objectCache;
    // No object may keep an entry of a culler that goes.
    detachAllCullerEntries();
    checkCullersEmpty();
    releaseCullers();
    if (g_objectManager == this)
        g_objectManager = nullptr;
}

int ObjectManager::addRef()
{
    return ++m_refCount;
}

int ObjectManager::getRefCount()
{
    return m_refCount;
}

int ObjectManager::release()
{
    // The count is kept in a local because the member is gone after delete this.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* ObjectManager::queryInterface(int interfaceId)
{
    // No reference is added for the caller here. The pointer comes from an IObjectManager pointer
    // and has to be cast back accordingly.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdObjectManager)
        return static_cast<IObjectManager*>(this);
    return nullptr;
}

// --- creation and removal ----------------------------------------------------------

bool ObjectManager::isObjectCacheEnabled()
{
    // A negative value means undecided. The first call reads the setting, or takes true without a
    // settings repository, and stores 0 or 1, so a later change of the setting has no effect on
    // this manager.
    if (m_useObjectCache < 0) {
        bool use = true;
        if (core::g_settingsRepository)
            use = core::g_settingsRepository->getBool("GSUseObjectCache", true);
        m_useObjectCache = use ? 1 : 0;
    }
    return m_useObjectCache == 1;
}

// Objects made while a level loads, or from the overhead camera template class, bypass the cache
// both ways: createObject neither looks for a stored tree nor marks the new one. The template must
// not be null.
bool ObjectManager::useCacheFor(IObjectTemplate* objectTemplate)
{
    // Evaluated before the loading test, so the setting is read and fixed even if the first object
    // is created during level loading.
    const bool enabled = isObjectCacheEnabled();
    return enabled && !ObjectUtils::getIsLoadingLevel() &&
           objectTemplate->getClassId() != kClassIdOverheadCameraTemplate;
}

IObject* ObjectManager::createObject(IObjectTemplate* objectTemplate, int cacheKey, const math::Mat4* transform)
{
    WORLD_ASSERT(objectTemplate, "templ");
    if (!objectTemplate)
        return nullptr;
    const bool useCache = useCacheFor(objectTemplate);
    if (useCache) {
        // A cached tree is returned as takeObject hands it over. The transformation goes in with
        // that call, and initialize is not called here for it.
        if (IObject* cached = m_objectCache->takeObject(objectTemplate, static_cast<std::uint32_t>(cacheKey), transform))
            return cached;
    }
    IObject* object = objectTemplate->createObject();
    if (!object)
        return nullptr;
    // The transformation is set before initialize, so initialize already finds the object in its
    // place. markNewTree then gets the initialised tree.
    if (transform)
        object->setAbsoluteTransformation(*transform);
    object->initialize();
    if (useCache)
        m_objectCache->markNewTree(object);
    return object;
}

// The cache id decides the route. With id 0 the object goes through its own destroy(true).
// Otherwise it is cut from its parent, taken out of the cullers, reported as destroyed to the
// network and queued without a call of destroy, and processDestroyedObjects later hands it to the
// cache.
void ObjectManager::deleteObject(IObject* object)
{
    if (!object)
        return;
    IWorldGame* game = getWorldGame();
    // A soldier is released from the nearest player-control object above it first, while the
    // parent chain is whole. The removeChild further down would cut the chain this walk needs.
    if (game && object->queryInterface(kIdSoldier)) {
        IObject* parent = object->getParent();
        for (IObject* o = parent; o; o = o->getParent()) {
            if (o->queryInterface(kIdPlayerControlObject)) {
                game->releaseOccupant(o, object);
                break;
            }
        }
    }
    const std::uint32_t cacheId = object->getObjectCacheID();
    if (cacheId == 0) {
        object->destroy(true);
        return;
    }
    if (IObject* parent = object->getParent()) {
        // A shared cache id marks the object as an inner part of its parent's cached tree, so it
        // stays attached. With id 7 under a parent of id 7 the call ends here; under a parent of
        // id 0 or 9 the object is detached and goes on.
        if (parent->getObjectCacheID() == cacheId)
            return;
        parent->removeChild(object);
    }
    // It already lies in the cache, and queueing it would hand it to putObject a second time.
    if (object->getFlags() & OFIsLocatedInObjectCache)
        return;
    WORLD_ASSERT(!(game && object->queryInterface(kIdSoldier) && game->soldierHasKit(object)),
                 "soldier->getKit() == 0")
        << "Found " << templateName(object) << " with kit at destroy";
    removeFromCullers(object);
    sendNetworkableDestroyed(object);
    appendToDestroyQueue(object);
}

// Takes objects whose destroy has already run. The asserts state the contract: not lying in the
// cache, cache id 0 and destroyed. Because of the id 0, processDestroyedObjects calls
// releaseFromWorld for them and not putObject.
void ObjectManager::queueDestroy(IObject* object)
{
    if (!object)
        return;
    WORLD_ASSERT(!(object->getFlags() & OFIsLocatedInObjectCache), "!(object->getFlags() & OFIsLocatedInObjectCache)");
    WORLD_ASSERT(object->getObjectCacheID() == 0, "object->getObjectCacheID() == 0");
    WORLD_ASSERT(object->isObjectDestroyed(), "object->isObjectDestroyed()")
        << " destroyed without calling IObject::destroy(bool calledDirectly) method:" << templateName(object);
    appendToDestroyQueue(object);
}

void ObjectManager::appendToDestroyQueue(IObject* object)
{
    // During a round this is the list not being walked, because processDestroyedObjects switches
    // the index before it starts.
    m_destroyQueues[m_currentDestroyQueue].push_back(object);
}

// Works in rounds until nothing is queued. If releasing A from list 0 queues B, the index already
// points to list 1, so B lands there and is taken in the next round. Clearing list 0 afterwards
// therefore loses nothing new.
void ObjectManager::processDestroyedObjects()
{
    while (!m_destroyQueues[m_currentDestroyQueue].empty()) {
        ObjectList& round = m_destroyQueues[m_currentDestroyQueue];
        m_currentDestroyQueue ^= 1;
        for (std::size_t i = 0; i < round.size(); ++i) {
            IObject* object = round[i];
            // An object that no longer has the active flag is passed over and reaches neither the
            // cache nor releaseFromWorld.
            if (!(object->getFlags() & OFIsActive))
                continue;
            if (object == m_activeObject)
                m_activeObject = nullptr;
            if (object->getObjectCacheID() != 0) {
                // The key stays 0 if the object has no networkable or there is no game to ask for
                // its network id.
                std::uint32_t key = 0;
                IWorldGame* game = getWorldGame();
                if (void* networkable = object->getNetworkable(); networkable && game)
                    key = game->getNetworkId(networkable);
                m_objectCache->putObject(object, key);
            } else {
                object->releaseFromWorld();
            }
        }
        round.clear();
    }
}

void ObjectManager::releaseCachedObjects(IObjectTemplate* objectTemplate)
{
    m_objectCache->releaseTemplate(objectTemplate);
}

// --- lookups -----------------------------------------------------------------------

IObject* ObjectManager::findObjectByName(const std::string& name)
{
    auto it = m_objectNames.find(name);
    return it == m_objectNames.end() ? nullptr : it->second;
}

IObject* ObjectManager::getObjectById(std::uint32_t id)
{
    auto it = m_registeredObjects.find(id);
    return it == m_registeredObjects.end() ? nullptr : it->second;
}

const ObjectMap& ObjectManager::getRootGridObjects()
{
    // Rebuilt from the whole registry on each call, so the cost grows with the number of
    // registered objects, and a reference kept from an earlier call shows the new content.
    m_rootGridObjects.clear();
    for (auto& entry : m_registeredObjects)
        if (!entry.second->getParent() && (entry.second->getFlags() & OFIsInGrid))
            m_rootGridObjects.emplace(entry.first, entry.second);
    return m_rootGridObjects;
}

ObjectMap& ObjectManager::getSpareObjectMap()
{
    // Handed out as it is, without the clearing that getScratchList does, so a caller finds what
    // the last user left in it.
    return m_spareObjectMap;
}

const ObjectMap& ObjectManager::getRegisteredObjects()
{
    return m_registeredObjects;
}

IObject* ObjectManager::getActiveObject()
{
    return m_activeObject;
}

void ObjectManager::setActiveObject(IObject* object)
{
    m_activeObject = object;
}

ObjectList& ObjectManager::getScratchList()
{
    // One list serves all callers and each call empties it. A caller must be done with it before
    // running code that may ask for it again.
    m_scratchList.clear();
    return m_scratchList;
}

// --- registration ------------------------------------------------------------------

std::uint32_t ObjectManager::allocateObjectId()
{
    // Incremented before use, so the first id is 1 and 0 is not given out until the 32-bit counter
    // wraps.
    return ++m_nextObjectId;
}

void ObjectManager::registerObject(IObject* object)
{
    m_objectMapNodes.assign(m_registeredObjects, object->getObjectId(), object);
}

// Takes effect at once, even during an update walk. The walks allow this because they find their
// next position by id after each object.
void ObjectManager::unregisterObject(IObject* object)
{
    removeFromCullers(object);
    const std::uint32_t id = object->getObjectId();
    // An entry goes only if it still points to this object, so another object that has taken over
    // the id keeps its place.
    auto eraseIfSame = [this, id, object](ObjectMap& map) {
        auto it = map.find(id);
        if (it != map.end() && it->second == object)
            m_objectMapNodes.erase(map, it);
    };
    eraseIfSame(m_frameUpdateObjects);
    eraseIfSame(m_registeredObjects);
    eraseIfSame(m_updateObjects);
    if (m_activeObject == object)
        m_activeObject = nullptr;
}

bool ObjectManager::registerObjectName(IObject* object)
{
    // emplace leaves an existing entry alone: the first holder keeps the name, and a later object
    // gets false.
    return m_objectNames.emplace(object->getName(), object).second;
}

void ObjectManager::unregisterObjectName(IObject* object)
{
    // The lookup uses the current name, so an object has to be unregistered before it is renamed.
    // Otherwise the entry under the old name would stay behind with its pointer.
    auto it = m_objectNames.find(object->getName());
    // Only the object's own entry: a name another object holds stays.
    if (it != m_objectNames.end() && it->second == object)
        m_objectNames.erase(it);
}

// --- update lists ------------------------------------------------------------------

void ObjectManager::addUpdateObject(IObject* object)
{
    m_objectMapNodes.assign(m_updateObjects, object->getObjectId(), object);
}

void ObjectManager::removeUpdateObject(IObject* object)
{
    // While update runs, only the id is noted and the entry stays in the map, so the object can
    // still get its update in this pass. An id remains usable later even if the object has gone by
    // then.
    if (m_updating) {
        m_pendingUpdateRemovals.push_back(object->getObjectId());
        return;
    }
    m_objectMapNodes.eraseKey(m_updateObjects, object->getObjectId());
}

void ObjectManager::addFrameUpdateObject(IObject* object)
{
    // Unlike in addUpdateObject, additions wait too, so an object added during the frame pass gets
    // its first call in the next one.
    if (m_frameUpdating) {
        m_pendingFrameUpdateAdds.emplace_back(object->getObjectId(), object);
        return;
    }
    m_objectMapNodes.assign(m_frameUpdateObjects, object->getObjectId(), object);
}

void ObjectManager::removeFrameUpdateObject(IObject* object)
{
    if (m_frameUpdating) {
        m_pendingFrameUpdateRemovals.push_back(object->getObjectId());
        return;
    }
    m_objectMapNodes.eraseKey(m_frameUpdateObjects, object->getObjectId());
}

void ObjectManager::updateAll(float dt, int updateGroup, int updateArgument)
{
    // Walk by id so that objects added or removed meanwhile never leave the
    // walk on a stale position.
    auto it = m_updateObjects.begin();
    // The id is copied before the call because the entry may be gone afterwards. With ids 3, 7 and
    // 9, if the update of 7 unregisters 9 and adds 12, upper_bound(7) finds 12. An id below the
    // current one waits for the next pass.
    while (it != m_updateObjects.end()) {
        const std::uint32_t id = it->first;
        IObject* object = it->second;
        if (!(object->getFlags() & OFIsDisabled) && object->getUpdateGroup() == updateGroup)
            object->update(dt, updateArgument);
        it = m_updateObjects.upper_bound(id);
    }
}

void ObjectManager::updateThinned(float dt, int updateGroup, int updateArgument)
{
    math::Mat4 view;
    float viewFactor = 1.0f;
    getViewParameters(&view, &viewFactor, nullptr);
    const math::Vec3 viewPosition = view.getTranslation();
    // Half the view factor, held between 200 and 2000: a factor of 1000 gives 500, 300 gives 200
    // and 5000 gives 2000.
    const float radius = std::clamp(viewFactor * 0.5f, 200.0f, 2000.0f);
    const unsigned tick = core::getTick();
    // Decided once before the walk, so far objects in one pass are treated alike. A due pass at
    // tick 100 moves the next one to 115, and passes at ticks 101 to 114 leave out far objects
    // unless alwaysUpdated names their class.
    const bool throttledDue = tick >= m_nextThrottledTick;
    auto it = m_updateObjects.begin();
    while (it != m_updateObjects.end()) {
        const std::uint32_t id = it->first;
        IObject* object = it->second;
        if (!(object->getFlags() & OFIsDisabled) && object->getUpdateGroup() == updateGroup) {
            const bool near = math::Vec3::vectorTo(viewPosition, object->getAbsolutePosition()).length() <= radius;
            if (near || alwaysUpdated(templateClassOf(object)) || throttledDue)
                object->update(dt, updateArgument);
        }
        it = m_updateObjects.upper_bound(id);
    }
    if (throttledDue)
        m_nextThrottledTick = tick + kThrottleTicks;
}

void ObjectManager::update(float dt, int updateGroup, int updateArgument)
{
    // Set before the walk and cleared before the held-back removals are applied, which makes
    // removeUpdateObject note ids in between.
    m_updating = true;
    IWorldGame* game = getWorldGame();
    // Without a game logic the server's path is taken.
    if (game && !game->isServer())
        updateThinned(dt, updateGroup, updateArgument);
    else
        updateAll(dt, updateGroup, updateArgument);
    m_updating = false;
    // The list is swapped out before use and handed back empty if nothing new has arrived, which
    // keeps its capacity for the next step.
    std::vector<std::uint32_t> removals;
    removals.swap(m_pendingUpdateRemovals);
    for (std::uint32_t id : removals)
        m_objectMapNodes.eraseKey(m_updateObjects, id);
    removals.clear();
    if (m_pendingUpdateRemovals.empty())
        m_pendingUpdateRemovals.swap(removals);
    // Objects queued by the updates go before the timed events run. One queued by an event handler
    // waits for the next call of processDestroyedObjects. The event clock advances by dt on each
    // update, whatever the group.
    processDestroyedObjects();
    processTimedCallbacks(dt);
}

void ObjectManager::handleFrameUpdate(float dt)
{
    m_frameUpdating = true;
    auto it = m_frameUpdateObjects.begin();
    while (it != m_frameUpdateObjects.end()) {
        const std::uint32_t id = it->first;
        IObject* object = it->second;
        if (!(object->getFlags() & OFIsDisabled))
            object->handleFrameUpdate(dt);
        it = m_frameUpdateObjects.upper_bound(id);
    }
    m_frameUpdating = false;
    // Additions are applied before removals, so an id on both lists ends up outside the map. The
    // clear is there because a moved-from vector has no promised content.
    auto adds = std::move(m_pendingFrameUpdateAdds);
    m_pendingFrameUpdateAdds.clear();
    for (auto& [id, object] : adds) {
        // Only an object still registered under that id is added.
        if (getObjectById(id) == object)
            m_objectMapNodes.assign(m_frameUpdateObjects, id, object);
    }
    auto removals = std::move(m_pendingFrameUpdateRemovals);
    m_pendingFrameUpdateRemovals.clear();
    for (std::uint32_t id : removals)
        m_objectMapNodes.eraseKey(m_frameUpdateObjects, id);
}

void ObjectManager::setViewDistance(float value)
{
    m_viewDistance = value;
}

float ObjectManager::getViewDistance()
{
    return m_viewDistance;
}

void ObjectManager::setFadeDistanceFactor(float value)
{
    m_fadeDistanceFactor = value;
}

float ObjectManager::getFadeDistanceFactor()
{
    return m_fadeDistanceFactor;
}

void ObjectManager::setSoldierFadeDistanceFactor(float value)
{
    m_soldierFadeDistanceFactor = value;
}

float ObjectManager::getSoldierFadeDistanceFactor()
{
    return m_soldierFadeDistanceFactor;
}

void ObjectManager::getViewParameters(math::Mat4* transform, float* viewFactor, float* other)
{
    // Each of the three pointers may be null if the caller does not want that value.
    if (transform)
        transform->setIdentity();
    if (viewFactor)
        *viewFactor = 1.0f;
    if (other)
        *other = 1.0f;
}

void ObjectManager::setRayCastCollisionType(int type)
{
    m_rayCastCollisionType = type;
}

int ObjectManager::getRayCastCollisionType()
{
    return m_rayCastCollisionType;
}

// --- cullers -----------------------------------------------------------------------

void ObjectManager::queueCullerUpdate(IObject* object)
{
    // The flag keeps an object from being queued twice, so ten moves before the next
    // processCullerUpdates leave one entry.
    if (!object || object->isCullerUpdateQueued())
        return;
    object->setCullerUpdateQueued(true);
    m_cullerUpdateQueue.emplace_back(object->getHandle());
}

void ObjectManager::onObjectMoved(IObject* object)
{
    queueCullerUpdate(object);
}

void ObjectManager::removeFromCullers(IObject* object)
{
    // The handle stays in the queue; clearing the flag only lets the object be queued again. Each
    // culler entry is removed and then forgotten, so a second call finds null and does nothing
    // more.
    object->setCullerUpdateQueued(false);
    if (ICullerObject* entry = object->getLatencyCullerObject()) {
        entry->remove();
        object->setLatencyCullerObject(nullptr);
    }
    if (ICullerObject* entry = object->getCullerObject()) {
        entry->remove();
        object->setCullerObject(nullptr);
    }
}

void ObjectManager::processCullerUpdates()
{
    std::vector<ObjectHandlePtr> queue;
    // Works on a swapped-out list, so an object queued during placement waits for the next call.
    queue.swap(m_cullerUpdateQueue);
    for (ObjectHandlePtr& handle : queue) {
        IObject* object = handle.get();
        if (!object)
            continue;
        // Cleared before the placement, so that a move from here on can queue the object again.
        object->setCullerUpdateQueued(false);
        if (object->isObjectDestroyed())
            continue;
        const std::uint32_t flags = object->getFlags();
        // Only an enabled root in the grid is placed. An object that has lost one of these
        // conditions since it was queued is taken out of the cullers instead.
        const bool placed = (flags & OFIsInGrid) && !(flags & OFIsDisabled) && (flags & OFIsRoot);
        if (!placed)
            removeFromCullers(object);
        else
            placeInCullers(object);
    }
    IWorldGame* game = getWorldGame();
    // Done once per level and after the queue, so the placements of this pass come before
    // optimize. shutdown resets the flag for the next level.
    if (!m_staticCullerBuilt && game && game->isLevelLoaded()) {
        m_staticCullerBuilt = true;
        m_staticCuller->optimize();
    }
    queue.clear();
    if (m_cullerUpdateQueue.empty())
        m_cullerUpdateQueue.swap(queue);
}

// --- timed events ------------------------------------------------------------------

void ObjectManager::addTimedCallback(IObject* object, int value, float delay)
{
    if (!object || object->isObjectDestroyed())
        return;
    TimedCallback entry;
    entry.handle = ObjectHandlePtr(object->getHandle());
    entry.value = value;
    // Equal due times keep their order of arrival.
    m_timedCallbackNodes.insert(m_timedCallbacks, m_currentTime + delay, std::move(entry));
}

void ObjectManager::dropTimedCallback(std::multimap<double, TimedCallback>::iterator it)
{
    // extract unlinks the node without freeing it, so it can be stored for a later insertion.
    auto node = m_timedCallbacks.extract(it);
    // A kept node holds no handle.
    node.mapped().handle = ObjectHandlePtr();
    m_timedCallbackNodes.keep(std::move(node));
}

void ObjectManager::removeTimedCallbacks(IObject* object)
{
    // The iterator is stepped on before the entry is dropped, because an extracted entry no longer
    // leads to the next one. Entries whose target has gone are dropped along the way.
    for (auto it = m_timedCallbacks.begin(); it != m_timedCallbacks.end();) {
        IObject* target = it->second.handle.get();
        if (!target || target == object)
            dropTimedCallback(it++);
        else
            ++it;
    }
}

void ObjectManager::processTimedCallbacks(float dt)
{
    m_currentTime += dt;
    // The map is sorted by due time, so the first entry in the future ends the loop. At clock 10.0
    // a delay of 0.5 is due at 10.5: a step of 0.25 leaves it waiting, and a second one fires it,
    // as equal times count as due. A handler that adds an event with delay 0 gets it in the same
    // call.
    while (!m_timedCallbacks.empty()) {
        auto it = m_timedCallbacks.begin();
        IObject* object = it->second.handle.get();
        if (!object) {
            dropTimedCallback(it);
            continue;
        }
        if (it->first > m_currentTime)
            break;
        // The value and handle are copied and the entry dropped before the handler runs, because
        // the handler may itself add or remove timed callbacks and make the iterator invalid.
        const int value = it->second.value;
        ObjectHandlePtr keep = it->second.handle;
        dropTimedCallback(it);
        object->handleEvent(value, 0, 0);
    }
}

// --- tick objects ------------------------------------------------------------------

void ObjectManager::registerTickObject(IObject* object)
{
    if (object && object->queryInterface(kIdTickObject))
        m_tickObjects.insert(object);
}

void ObjectManager::unregisterTickObject(IObject* object)
{
    m_tickObjects.erase(object);
}

void ObjectManager::updateTickObjects()
{
    // Ticks run over a copy, since a tick may register or unregister objects. The count check
    // skips one that an earlier tick took out, and a newcomer waits for the next call.
    std::vector<IObject*> members(m_tickObjects.begin(), m_tickObjects.end());
    for (IObject* object : members)
        if (m_tickObjects.count(object))
            if (auto* tick = static_cast<ITickObject*>(object->queryInterface(kIdTickObject)))
                tick->tick();
}

// --- shutdown ----------------------------------------------------------------------

void ObjectManager::shutdown()
{
    m_nextThrottledTick = 0;
    // Objects with a cache id go first, through deleteObject. They are collected beforehand
    // because deletion may change the registry during a walk.
    std::vector<IObject*> objects;
    for (auto& entry : m_registeredObjects)
        if (entry.second->getObjectCacheID() != 0)
            objects.push_back(entry.second);
    for (IObject* object : objects)
        if (getObjectById(object->getObjectId()) == object)
            deleteObject(object);
    // The first pass moves the queued trees into the cache, clear makes the cache let them go, and
    // the second pass releases what it let go.
    processDestroyedObjects();
    m_objectCache->clear();
    processDestroyedObjects();

    // Children are cut from their parents before the rest is destroyed, so each object left is
    // handled by itself. The parent is asked for again because an earlier removeChild may have
    // changed it.
    objects.clear();
    for (auto& entry : m_registeredObjects)
        if (entry.second->getParent())
            objects.push_back(entry.second);
    for (IObject* object : objects)
        if (IObject* parent = object->getParent())
            parent->removeChild(object);

    objects.clear();
    for (auto& entry : m_registeredObjects)
        objects.push_back(entry.second);
    for (IObject* object : objects) {
        if (!object->isObjectDestroyed())
            object->destroyQuietly();
        else if (object->getFlags() & OFIsActive)
            // Destroyed as part of a tree and detached above: it would
            // otherwise never be released.
            appendToDestroyQueue(object);
    }
    processDestroyedObjects();

    WORLD_ASSERT(m_registeredObjects.empty(), "mRegisteredObjects.size() == 0") << "someone is leaking object resources";
    m_objectNames.clear();
    WORLD_ASSERT(m_updateObjects.empty(), "mUpdateObjects.empty()");
    WORLD_ASSERT(m_frameUpdateObjects.empty(), "mHandleFrameUpdateObjects.empty()");
    // Entries still here would be plain pointers to objects of the old level, which the next
    // update would walk.
    m_updateObjects.clear();
    m_frameUpdateObjects.clear();
    m_cullerUpdateQueue.clear();
    // No object may keep an entry of a culler that is cleared.
    detachAllCullerEntries();
    m_staticCuller->clear();
    checkCullersEmpty();
    m_nextObjectId = 0;
    m_activeObject = nullptr;
    m_staticCullerBuilt = false;
}

} // namespace world
