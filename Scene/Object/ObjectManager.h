#pragma once
// ObjectManager: the registry of world objects. It numbers and names them,
// runs their per-step and per-frame updates in id order, defers their final
// removal to a safe point, recycles destroyed trees through the object cache,
// queues culler placement and runs timed object events.

#include "Core/HashTable.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectHandle.h"

#include <map>
#include <set>
#include <string>

namespace world {

class ObjectCache;

class ObjectManager : public IObjectManager {
public:
    ObjectManager();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    IObject* createObject(IObjectTemplate* objectTemplate, int cacheKey, const math::Mat4* transform) override;
    void deleteObject(IObject* object) override;
    IObject* findObjectByName(const std::string& name) override;
    void update(float dt, int updateGroup, int updateArgument) override;
    void handleFrameUpdate(float dt) override;
    IObject* getObjectById(std::uint32_t id) override;
    const ObjectMap& getRootGridObjects() override;
    ObjectMap& getSpareObjectMap() override;
    IObject* getActiveObject() override;
    void setActiveObject(IObject* object) override;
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
    void addTimedCallback(IObject* object, int value, float delay) override;
    void removeTimedCallbacks(IObject* object) override;
    std::uint32_t allocateObjectId() override;
    void registerObject(IObject* object) override;
    void unregisterObject(IObject* object) override;
    void shutdown() override;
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
    void unregisterTickObject(IObject* object) override;
    void updateTickObjects() override;
    void queueDestroy(IObject* object) override;
    void releaseCachedObjects(IObjectTemplate* objectTemplate) override;

    ObjectCache& getObjectCache() { return *m_objectCache; }
    // Whether createObject uses the object cache (decided on its first call
    // from the setting GSUseObjectCache).
    bool isObjectCacheEnabled();
    double getCurrentTime() const { return m_currentTime; }

protected:
    ~ObjectManager() override;

private:
    struct TimedCallback {
        ObjectHandlePtr handle;
        int value = 0;
    };

    void updateAll(float dt, int updateGroup, int updateArgument);
    void updateThinned(float dt, int updateGroup, int updateArgument);
    void processTimedCallbacks(float dt);
    bool useCacheFor(IObjectTemplate* objectTemplate);
    void appendToDestroyQueue(IObject* object);

    int m_refCount = 1;
    IObject* m_activeObject = nullptr;
    std::map<std::string, IObject*, core::LessNoCase> m_objectNames;
    bool m_updating = false;
    std::vector<std::uint32_t> m_pendingUpdateRemovals;
    ObjectMap m_updateObjects;
    ObjectMap m_frameUpdateObjects;
    bool m_frameUpdating = false;
    std::vector<std::pair<std::uint32_t, IObject*>> m_pendingFrameUpdateAdds;
    std::vector<std::uint32_t> m_pendingFrameUpdateRemovals;
    std::vector<ObjectHandlePtr> m_cullerUpdateQueue;
    ObjectMap m_registeredObjects;
    ObjectMap m_spareObjectMap;
    ObjectList m_destroyQueues[2];
    int m_currentDestroyQueue = 0;
    ObjectList m_scratchList;
    ObjectMap m_rootGridObjects;
    std::uint32_t m_nextObjectId = 0;
    double m_currentTime = 0.0;
    std::multimap<double, TimedCallback> m_timedCallbacks;
    unsigned m_nextThrottledTick = 0;
    float m_fadeDistanceFactor = 4.0f;
    float m_soldierFadeDistanceFactor = 5.0f;
    float m_viewDistance = 100.0f;
    ObjectCache* m_objectCache;
    int m_rayCastCollisionType = -1;
    std::set<IObject*> m_tickObjects;
    int m_useObjectCache = -1; // -1 until decided
};

} // namespace world
