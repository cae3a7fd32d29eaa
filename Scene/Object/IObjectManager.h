#pragma once
// The object manager interface: the one registry of world objects, their
// update lists, deferred destruction, the object cache and timed object
// events.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Core/Math/Vector.h"

namespace math {
struct Mat4;
class Frustum;
class AABB;
} // namespace math

namespace world {

class IObject;
class IObjectTemplate;
class ObjectFilter;

using ObjectMap = std::map<std::uint32_t, IObject*>;
using ObjectList = std::vector<IObject*>;

class IObjectManager : public core::IRefCounted {
public:
    // A world object of the template: from the object cache when it holds
    // one under the key (0: any), else made by the template, placed with the
    // transform (may be null) and initialised. Null when none was made.
    virtual IObject* createObject(IObjectTemplate* objectTemplate, int cacheKey, const math::Mat4* transform) = 0;
    virtual void deleteObject(IObject* object) = 0;
    virtual IObject* findObjectByName(const std::string& name) = 0;
    virtual void update(float dt, int updateGroup, int updateArgument) = 0;
    virtual void handleFrameUpdate(float dt) = 0;
    virtual IObject* getObjectById(std::uint32_t id) = 0;
    virtual const ObjectMap& getRootGridObjects() = 0;
    virtual ObjectMap& getSpareObjectMap() = 0;
    virtual IObject* getActiveObject() = 0;
    virtual void setActiveObject(IObject* object) = 0;
    virtual void processDestroyedObjects() = 0;
    virtual void queueCullerUpdate(IObject* object) = 0;
    virtual void processCullerUpdates() = 0;
    virtual ObjectList& getScratchList() = 0;
    virtual const ObjectMap& getRegisteredObjects() = 0;
    virtual void setViewDistance(float value) = 0;
    virtual float getViewDistance() = 0;
    virtual void setFadeDistanceFactor(float value) = 0;
    virtual float getFadeDistanceFactor() = 0;
    virtual void setSoldierFadeDistanceFactor(float value) = 0;
    virtual float getSoldierFadeDistanceFactor() = 0;
    virtual void addTimedCallback(IObject* object, int value, float delay) = 0;
    virtual void removeTimedCallbacks(IObject* object) = 0;
    virtual std::uint32_t allocateObjectId() = 0;
    virtual void registerObject(IObject* object) = 0;
    virtual void unregisterObject(IObject* object) = 0;
    virtual void shutdown() = 0;
    virtual bool registerObjectName(IObject* object) = 0;
    virtual void unregisterObjectName(IObject* object) = 0;
    virtual void addUpdateObject(IObject* object) = 0;
    virtual void removeUpdateObject(IObject* object) = 0;
    virtual void addFrameUpdateObject(IObject* object) = 0;
    virtual void removeFrameUpdateObject(IObject* object) = 0;
    virtual void onObjectMoved(IObject* object) = 0;
    virtual void removeFromCullers(IObject* object) = 0;
    // Each output may be null.
    virtual void getViewParameters(math::Mat4* transform, float* viewFactor, float* other) = 0;
    virtual void setRayCastCollisionType(int type) = 0;
    virtual int getRayCastCollisionType() = 0;
    virtual void registerTickObject(IObject* object) = 0;
    virtual void unregisterTickObject(IObject* object) = 0;
    virtual void updateTickObjects() = 0;
    virtual void queueDestroy(IObject* object) = 0;
    // Lets go of the objects of the template parked in the object cache
    // (the template is being deleted); they are released with the next
    // destroyed objects.
    virtual void releaseCachedObjects(IObjectTemplate* objectTemplate) = 0;

    // The grid of a level: new cullers around the rectangle min .. max (x, z).
    virtual void initGrid(const math::Vec2& min, const math::Vec2& max, int unused, const math::Vec3& unusedPoint) = 0;
    virtual void setDrawStats(int mode) = 0;
    virtual int getDrawStats() = 0;

    // Spatial queries over the cullers. A filter whose flags include
    // OFIsRoot gives roots only; otherwise the children of reported objects
    // with OFHasChildren follow them.
    virtual void queryLine(const math::Vec3& start, const math::Vec3& delta, ObjectList& list, ObjectFilter* filter,
                           bool precise, int collisionType, bool firstOnly) = 0;
    virtual void collectVisibleObjects(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter,
                                       bool precise) = 0;
    virtual void querySphere(const math::Vec3& centre, float radius, ObjectList& list, ObjectFilter* filter,
                             bool keepTitanChildren) = 0;
    virtual void collectRootGridObjects(ObjectList& list, ObjectFilter* filter) = 0;
    virtual void collectVisibleObjectsNoCollision(const math::Frustum& frustum, ObjectList& list,
                                                  ObjectFilter* filter, bool precise) = 0;
    virtual void querySphereNoCollision(const math::Vec3& centre, float radius, ObjectList& list,
                                        ObjectFilter* filter) = 0;
    virtual void querySphereSameStamp(const math::Vec3& centre, float radius, ObjectList& list,
                                      ObjectFilter* filter) = 0;
    virtual void nextDynamicQueryStamp() = 0;
    virtual void queryFrustum(const math::Frustum& frustum, ObjectList& list, ObjectFilter* filter,
                              bool precise) = 0;
    virtual void querySphereLatencyCompensated(const math::Vec3& centre, float radius, ObjectList& list,
                                               ObjectFilter* filter) = 0;
    virtual void queryLineLatencyCompensated(const math::Vec3& start, const math::Vec3& delta, ObjectList& list,
                                             ObjectFilter* filter) = 0;
    // The nearest hit of objects (and the terrain with checkTerrain); a
    // terrain hit gives a null object.
    virtual bool rayCast(IObject** object, math::Vec3* position, math::Vec3* normal, int* part,
                         const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter, bool useDynamic,
                         int hitKind, bool checkTerrain, int terrainArgument, bool includeTitans) = 0;
    virtual bool rayCastAll(void* collectorA, void* collectorB, const math::Vec3& start, const math::Vec3& delta,
                            int unused, ObjectFilter* filter, bool useDynamic) = 0;
    virtual bool findNearMiss(IObject** object, math::Vec3* position, math::Vec3* direction, int unused,
                              const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter,
                              ObjectFilter* stop, float chance) = 0;
    virtual bool isLineBlocked(const math::Vec3& start, const math::Vec3& delta, ObjectFilter* filter,
                               ObjectFilter* stop) = 0;
    // Collections that also grow a box (may be null) around what they found:
    // placed objects (static) or moving ones (dynamic), with and without
    // collision; mode 0 takes every frustum candidate, 1 those whose sphere
    // is inside, 2 also asks the mesh box.
    virtual void collectSphereWithBoundsStatic(const math::Vec3& centre, float radius, ObjectList& list,
                                               math::AABB* box, ObjectFilter* filter) = 0;
    virtual void collectFrustumWithBoundsStatic(const math::Frustum& frustum, ObjectList& list, math::AABB* box,
                                                ObjectFilter* filter, int mode) = 0;
    virtual void collectSphereWithBoundsDynamic(const math::Vec3& centre, float radius, ObjectList& list,
                                                math::AABB* box, ObjectFilter* filter) = 0;
    virtual void collectFrustumWithBoundsDynamic(const math::Frustum& frustum, ObjectList& list, math::AABB* box,
                                                 ObjectFilter* filter, int mode) = 0;
    virtual void collectTreeWithBounds(IObject* object, ObjectList& list, math::AABB* box, ObjectFilter* filter) = 0;
    virtual void collectListWithBounds(const ObjectList& in, ObjectList& out, math::AABB* box,
                                       ObjectFilter* filter) = 0;
    virtual void queryBox(const math::Vec3& min, const math::Vec3& max, ObjectList& list, ObjectFilter* filter) = 0;

    // Titans.
    virtual void findTitansAt(const math::Vec3& point, int unused, ObjectList& list) = 0;
    virtual void getTitanTransforms(math::Mat4* a, math::Mat4* b) = 0;
    virtual IObject* getViewerTitan() = 0;

    // The network ids of the networked objects, one template at a time.
    virtual std::string printNetStatsForAllTypeOfObjects() = 0;

protected:
    ~IObjectManager() override = default;
};

// The program's object manager: the singleton "ObjectManager", published here
// by the class manager (or set by whoever creates one).
extern IObjectManager* g_objectManager;

} // namespace world
