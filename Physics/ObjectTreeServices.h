#pragma once
// Physics services over object trees: setting the sleep counters of a whole
// tree, and finding and reading the wheel effect bundles of a vehicle.

#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectHandle.h"

namespace world {
class IObject;
}

namespace physics {

// The template class of wheel effect bundles.
using world::kClassIdWheelEffectBundleTemplate;

// Each node of the object, the objects below it and the objects that follow
// it among its siblings gets setSleepCounter(counter) / setSleepCounterMax.
void setSleepCounterTree(world::IObject* object, int counter);
void setSleepCounterMaxTree(world::IObject* object, int counter);

// The wheel effect bundles of the object's tree: with second given at least
// two must be found, else one; then the handles take the first (and second)
// found and the result is true. Otherwise false, handles untouched.
bool findWheelEffectBundles(world::ObjectHandlePtr& first, world::ObjectHandlePtr* second, world::IObject* object);

// What a wheel effect bundle object tells of its state; registered by the
// effects side.
class IWheelEffectBundleState {
public:
    // The value of the bundle's state query and its integer state; false
    // when the object is no wheel effect bundle.
    virtual bool readState(world::IObject* bundle, int& queryValue, int& state) = 0;

protected:
    ~IWheelEffectBundleState() = default;
};

void setWheelEffectBundleState(IWheelEffectBundleState* reader);

// The bundle's integer state, with out (when given) set to its state query;
// -2 with out 0 when the handle or its object is gone or nothing reads the
// bundle.
int getWheelEffectBundleState(const world::ObjectHandlePtr& handle, int* out);

} // namespace physics
