#pragma once
// The object manager interface: the one registry of world objects, their
// update lists, deferred destruction, the object cache and timed object
// events.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace math {
struct Mat4;
}

namespace world {

class IObject;
class IObjectTemplate;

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

protected:
    ~IObjectManager() override = default;
};

// The program's object manager: the singleton "ObjectManager", published here
// by the class manager (or set by whoever creates one).
extern IObjectManager* g_objectManager;

} // namespace world
