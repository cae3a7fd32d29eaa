#pragma once
// The handles projectile components keep of other objects: an object counts
// as gone once it is destroyed, not only once its handle turns null.

#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectHandle.h"

namespace game {

// The object behind the handle while it is neither released nor destroyed.
inline world::IObject* liveObjectOf(const world::ObjectHandlePtr& handle)
{
    world::IObject* object = handle.get();
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

// A handle of the object; empty for null.
inline world::ObjectHandlePtr handleOfObject(world::IObject* object)
{
    return object ? world::ObjectHandlePtr(object->getHandle()) : world::ObjectHandlePtr();
}

} // namespace game
