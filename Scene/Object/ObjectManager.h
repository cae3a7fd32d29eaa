/*
 * Declares the manager and the state its methods share. Maps keyed by object id are at its centre:
 * one is the registry, and two others hold the objects that want step or frame updates. A flag
 * marks each running walk, and pending lists beside it hold back changes until the walk ends.
 * Objects on their way out pass through a pair of queues to the cache or to release. Culler
 * updates and timed events refer to objects by handle, because they may outlast them.
 */
#pragma once
// ObjectManager: the registry of world objects. It numbers and names them,
// runs their per-step and per-frame updates in id order, defers their final
// removal to a safe point, recycles destroyed trees through the object cache,
// queues culler placement and runs timed object events.

#include "Core/HashTable.h"
#include "Core/SpareMapNodes.h"
#include "Scene/Object/ICuller.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectHandle.h"

#include <map>
#include <set>
#include <string>

namespace world {

class ObjectCache;

// Starts with one reference, which belongs to its creator, and ends through release, as the
// protected destructor rules out a plain delete from outside. Like the id maps, the name map and
// the tick set keep plain pointers and no references.
class ObjectManager : public IObjectManager {
public:
    ObjectManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Returns null for a null template or if the template itself creates nothing. A null transform
    // leaves a new object where its template put it.
    IObject* createObject(IObjectTemplate* objectTemplate, int cacheKey, const math::Mat4* transform) override;
    // Null is ignored. An object with a cache id is only queued, so it still exists when this
    // returns and goes in the next processDestroyedObjects.
    void deleteObject(IObject* object) override;
    IObject* findObjectByName(const std::string& name) override;
    // Not to be called from an object's own update: the inner call would clear m_updating and
    // empty the destroy queue while the outer walk still goes on.
    void update(float dt, int updateGroup, int updateArgument) override;
    void handleFrameUpdate(float dt) override;
    IObject* getObjectById(std::uint32_t id) override;
    const ObjectMap& getRootGridObjects() override;
    ObjectMap& getSpareObjectMap() override;
    IObject* getActiveObject() override;
    void setActiveObject(IObject* object) override;
    // update calls this after its walk and shutdown calls it between its stages. Objects may go
    // away here, so plain pointers to queued objects must not be used afterwards.
    void processDestroyedObjects() override;
    void queueCullerUpdate(IObject* object) override;
    void processCullerUpdates() override;
    ObjectList& getScratchList() override;
    const ObjectMap& getRegisteredObjects() override;
    void setViewDistance(float value) override;
    float getViewDistance() override;
    void setFadeDistanceFactor(float value) override;
    float getFadeDistanceFactor() override;
    void setSoldierFadeDistanceFactor(float value) override;
    float getSoldierFadeDistanceFactor() override;
    // The delay is in the unit of the dt given to update and counts from the current event clock.
    // A null or destroyed object is ignored without notice.
    void addTimedCallback(IObject* object, int value, float delay) override;
    void removeTimedCallbacks(IObject* object) override;
    std::uint32_t allocateObjectId() override;
    void registerObject(IObject* object) override;
    void unregisterObject(IObject* object) override;
    void shutdown() override;
    // False means that another entry already holds the name; the object is then not found by name.
    bool registerObjectName(IObject* object) override;
    void unregisterObjectName(IObject* object) override;
    void addUpdateObject(IObject* object) override;
    void removeUpdateObject(IObject* object) override;
    void addFrameUpdateObject(IObject* object) override;
    void removeFrameUpdateObject(IObject* object) override;
    void onObjectMoved(IObject* object) override;
    void removeFromCullers(IObject* object) override;
    void getViewParameters(math::Mat4* transform, float* viewFactor, float* other) override;
    void setRayCastCollisionType(int type) override;
    int getRayCastCollisionType() override;
    void registerTickObject(IObject* object) override;
    // unregisterObject does not touch the tick set, so an object that ticks has to be taken out
    // through this call before it goes.
    void unregisterTickObject(IObject* object) override;
    void updateTickObjects() override;
    // For objects whose destroy has already run. Other callers use deleteObject, which picks the
    // route itself.
    void queueDestroy(IObject* object) override;
    void releaseCachedObjects(IObjectTemplate* objectTemplate) override;

    void initGrid(const math::Vec2& min, const math::Vec2& max, int unused, const math::Vec3& unusedPoint) override;
    void setDrawStats(int mode) override;
    int getDrawStats() override;
    void queryLine(const math::Vec3& start, const math::Vec3& delta, ObjectList& list, ObjectFilter* filter,
                   bool precise, int collisionType, bool firstOnly) override;
    void collectVisibleObjects(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter,
                               bool precise) override;
    void querySphere(const math::Vec3& centre, float radius, ObjectList& list, ObjectFilter* filter,
                     bool keepTitanChildren) override;
    void collectRootGridObjects(ObjectList& list, ObjectFilter* filter) override;
    void collectVisibleObjectsNoCollision(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter,
                                          bool precise) override;
    void querySphereNoCollision(const math::Vec3& centre, float radius, ObjectList& list,
                                ObjectFilter* filter) override;
    void querySphereSameStamp(const math::Vec3& centre, float radius, ObjectList& list, ObjectFilter* filter) override;
    void nextDynamicQueryStamp() override;
    void queryFrustum(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter, bool precise) override;
    void querySphereLatencyCompensated(const math::Vec3& centre, float radius, ObjectList& list,
                                       ObjectFilter* filter) override;
    void queryLineLatencyCompensated(const math::Vec3& start, const math::Vec3& delta, ObjectList& list,
                                     ObjectFilter* filter) override;
    bool rayCast(IObject** object, math::Vec3* position, math::Vec3* normal, int* part, const math::Vec3& start,
                 const math::Vec3& delta, ObjectFilter* filter, bool useDynamic, int hitKind, bool checkTerrain,
                 int terrainArgument, bool includeTitans) override;
    bool rayCastAll(void* collectorA, void* collectorB, const math::Vec3& start, const math::Vec3& delta, int unused,
                    ObjectFilter* filter, bool useDynamic) override;
    bool findNearMiss(IObject** object, math::Vec3* position, math::Vec3* direction, int unused,
                      const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter, ObjectFilter* stop,
                      float chance) override;
    bool isLineBlocked(const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter,
                       ObjectFilter* stop) override;
    void collectSphereWithBoundsStatic(const math::Vec3& centre, float radius, ObjectList& list, math::AABB* box,
                                       ObjectFilter* filter) override;
    void collectFrustumWithBoundsStatic(const math::Frustum& frustum, ObjectList& list, math::AABB* box,
                                        ObjectFilter* filter, int mode) override;
    void collectSphereWithBoundsDynamic(const math::Vec3& centre, float radius, ObjectList& list, math::AABB* box,
                                        ObjectFilter* filter) override;
    void collectFrustumWithBoundsDynamic(const math::Frustum& frustum, ObjectList& list, math::AABB* box,
                                         ObjectFilter* filter, int mode) override;
    void collectTreeWithBounds(IObject* object, ObjectList& list, math::AABB* box, ObjectFilter* filter) override;
    void collectListWithBounds(const ObjectList& in, ObjectList& out, math::AABB* box, ObjectFilter* filter) override;
    void queryBox(const math::Vec3& min, const math::Vec3& max, ObjectList& list, ObjectFilter* filter) override;
    void findTitansAt(const math::Vec3& point, int unused, ObjectList& list) override;
    void getTitanTransforms(math::Mat4* a, math::Mat4* b) override;
    IObject* getViewerTitan() override;
    std::string printNetStatsForAllTypeOfObjects() override;

    // The names the statistics show, from the template manager.
    class IStatsNames {
    public:
        virtual std::string getTemplateTypeName(int classId) = 0;
        virtual std::string getTemplateNameById(int templateId) = 0;

    protected:
        // Protected and not virtual, so names objects cannot be deleted through this interface and
        // stay the property of whoever passes them in.
        ~IStatsNames() = default;
    };
    struct StatsLine {
        int x;
        int y;
        std::string text;
    };
    // The statistics table of a drawStats mode (1 objects per template class,
    // 2 object cache) as lines of text at their screen positions; empty for
    // any other mode. names may be null (names then show empty).
    std::vector<StatsLine> buildStats(int mode, IStatsNames* names);
    // The same table as one text, a line per row, bounded in size.
    std::string getStatsText(int mode, IStatsNames* names);

    // The five cullers, for the statistics and tests.
    ICuller* getStaticCuller() { return m_staticCuller; }
    ICuller* getDynamicCuller() { return m_dynamicCuller; }
    ICuller* getNoCollisionCuller() { return m_noCollisionCuller; }
    ICuller* getNoCollisionDynamicCuller() { return m_noCollisionDynamicCuller; }
    ICuller* getLatencyCompensationCuller() { return m_latencyCompensationCuller; }
    // True from the first processCullerUpdates that finds the level loaded until shutdown.
    bool isStaticCullerBuilt() const { return m_staticCullerBuilt; }
    bool isLatencyCompensationOn() const { return m_latencyCompensation; }

    // The reference is good only as long as the manager, whose destructor deletes the cache.
    ObjectCache& getObjectCache() { return *m_objectCache; }
    // Whether createObject uses the object cache (decided on its first call
    // from the setting GSUseObjectCache).
    bool isObjectCacheEnabled();
    // The sum of the dt values given to update so far; it is the clock that timed events are
    // measured against.
    double getCurrentTime() const { return m_currentTime; }

protected:
    ~ObjectManager() override;

private:
    // The due time is not stored here because it is the key of the map. The value is passed to the
    // target's handleEvent as its first argument.
    struct TimedCallback {
        ObjectHandlePtr handle;
        int value = 0;
    };

    void updateAll(float dt, int updateGroup, int updateArgument);
    void updateThinned(float dt, int updateGroup, int updateArgument);
    void processTimedCallbacks(float dt);
    bool useCacheFor(IObjectTemplate* objectTemplate);
    void appendToDestroyQueue(IObject* object);
    // The iterator is invalid afterwards, so a caller has to step past the entry first or fetch
    // begin() again.
    void dropTimedCallback(std::multimap<double, TimedCallback>::iterator it);

    // Culler placement (the grid).
    void createCullers();
    void releaseCullers();
    void detachAllCullerEntries();
    void placeInCullers(IObject* object);
    void createCullerEntries(IObject* object);
    void updateCullerEntries(IObject* object);
    float latencyRadius(IObject* object);
    void checkCullersEmpty();

    // Query helpers.
    void collectPairs(ICuller* culler, const math::Vec3& start, const math::Vec3& delta, bool unitDistances);
    void appendChildren(ObjectList& list, std::size_t from, ObjectFilter* filter, bool keepTitanChildren);
    void frustumCollect(ICuller* a, ICuller* b, const math::Frustum& frustum, ObjectFilter* filter, bool precise);
    void frustumWithBounds(ICuller* a, ICuller* b, const math::Frustum& frustum, ObjectFilter* filter, int mode);
    void appendWithBounds(ObjectList& list, math::AABB* box, ObjectFilter* filter, bool dynamic);
    void collectCandidateTree(IObject* object, ObjectFilter* filter, ObjectFilter* stop, ObjectList& out);

    int m_refCount = 1;
    // Not owned. It is reset when the object is unregistered or leaves through the destroy queue,
    // so it does not outlive either.
    IObject* m_activeObject = nullptr;
    std::map<std::string, IObject*, core::LessNoCase> m_objectNames;
    // Holds back removals only. Additions go straight into m_updateObjects, and one with a higher
    // id than the current object is still reached in the same pass.
    bool m_updating = false;
    std::vector<std::uint32_t> m_pendingUpdateRemovals;
    ObjectMap m_updateObjects;
    ObjectMap m_frameUpdateObjects;
    // Holds back additions and removals alike, unlike m_updating.
    bool m_frameUpdating = false;
    // The id is kept beside the pointer because the object may be gone when the list is applied.
    // The id is looked up in the registry and the pointer is only compared, not followed.
    std::vector<std::pair<std::uint32_t, IObject*>> m_pendingFrameUpdateAdds;
    std::vector<std::uint32_t> m_pendingFrameUpdateRemovals;
    // Holds handles, so an object that goes before its turn reads as null and is skipped.
    std::vector<ObjectHandlePtr> m_cullerUpdateQueue;
    ObjectMap m_registeredObjects;
    ObjectMap m_spareObjectMap;
    // One list is walked while the other takes new arrivals; m_currentDestroyQueue, 0 or 1, is the
    // one that takes them.
    ObjectList m_destroyQueues[2];
    int m_currentDestroyQueue = 0;
    ObjectList m_scratchList;
    ObjectMap m_rootGridObjects;
    // The last id given out, not the next one: 0 means none yet, and a value of 41 makes 42 the
    // next id.
    std::uint32_t m_nextObjectId = 0;
    // A double, so that many small float steps add up with little rounding loss.
    double m_currentTime = 0.0;
    // Sorted by due time, so the earliest event is at the front. A multimap lets several events
    // share one time.
    std::multimap<double, TimedCallback> m_timedCallbacks;
    // Nodes of erased entries, reused by the next insertions: objects that
    // come and go through the cache, and their messages, allocate nothing
    // once the maps have reached their usual size.
    core::SpareMapNodes<ObjectMap> m_objectMapNodes;
    core::SpareMapNodes<std::multimap<double, TimedCallback>> m_timedCallbackNodes;
    // The first tick at which far objects are due again. At 0 the first thinned pass is due
    // whatever the tick.
    unsigned m_nextThrottledTick = 0;
    float m_fadeDistanceFactor = 4.0f;
    float m_soldierFadeDistanceFactor = 5.0f;
    float m_viewDistance = 100.0f;
    // Owned: made in the constructor and deleted in the destructor, after the objects it let go
    // have been released.
    ObjectCache* m_objectCache;
    int m_rayCastCollisionType = -1;
    // Ordered by address, so the order of ticks has nothing to do with object ids and can differ
    // between runs.
    std::set<IObject*> m_tickObjects;
    // After the decision it is 0 for off or 1 for on.
    int m_useObjectCache = -1; // -1 until decided

    ICuller* m_dynamicCuller = nullptr;
    // Set just before optimize is called, which keeps that call to one per level.
    bool m_staticCullerBuilt = false;
    ICuller* m_staticCuller = nullptr;
    ICuller* m_noCollisionCuller = nullptr;
    ICuller* m_noCollisionDynamicCuller = nullptr;
    ICuller* m_latencyCompensationCuller = nullptr;
    bool m_latencyCompensation = false;
    std::vector<CullerLinePair> m_pairList;
    ObjectList m_queryInside;
    ObjectList m_queryToTest;
    int m_drawStats = 0;
    IObject* m_viewerTitan = nullptr;
};

} // namespace world
