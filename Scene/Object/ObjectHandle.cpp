#include "Scene/Object/ObjectHandle.h"

#include "memcore/memcore.h"

#include <new>

namespace world {

using vosk::zum::memory::qv_free;
using vosk::zum::memory::qv_malloc;

ObjectHandle* ObjectHandle::create(IObject* object)
{
    void* block = qv_malloc(sizeof(ObjectHandle));
    auto* handle = new (block) ObjectHandle();
    handle->object = object;
    return handle;
}

ObjectHandle* ObjectHandle::release(ObjectHandle* handle)
{
    if (!handle)
        return nullptr;
    if (--handle->refCount > 0)
        return handle;
    handle->~ObjectHandle();
    qv_free(handle);
    return nullptr;
}

void ObjectHandle::assign(ObjectHandle*& target, ObjectHandle* source)
{
    if (source)
        ++source->refCount;
    release(target);
    target = source;
}

} // namespace world
