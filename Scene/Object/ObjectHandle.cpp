#include "Scene/Object/ObjectHandle.h"

#include <cstddef>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HANDLE_RECORDS_POISONED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QV_HANDLE_RECORDS_POISONED)
#define QV_HANDLE_RECORDS_POISONED 1
#endif
#if defined(QV_HANDLE_RECORDS_POISONED)
#include <sanitizer/asan_interface.h>
#endif

namespace world {

namespace {

// Records whose last reference went, kept for the next handles: an object
// that goes through the object cache gets a new record at every reuse, and
// this keeps that from allocating. Like the records' counts, main thread
// only. Never freed, so records kept at exit stay reachable. Under the
// address sanitizer a kept record is poisoned, so a stale pointer to it is
// still reported.
constexpr std::size_t kKeptHandleRecordLimit = 4096;

std::vector<ObjectHandle*>& keptHandleRecords()
{
    static auto* records = new std::vector<ObjectHandle*>();
    return *records;
}

} // namespace

ObjectHandle* ObjectHandle::create(IObject* object)
{
    std::vector<ObjectHandle*>& kept = keptHandleRecords();
    ObjectHandle* handle;
    if (kept.empty()) {
        handle = new ObjectHandle();
    } else {
        handle = kept.back();
        kept.pop_back();
#if defined(QV_HANDLE_RECORDS_POISONED)
        ASAN_UNPOISON_MEMORY_REGION(handle, sizeof(ObjectHandle));
#endif
        handle->refCount = 1;
    }
    handle->object = object;
    return handle;
}

ObjectHandle* ObjectHandle::release(ObjectHandle* handle)
{
    if (!handle)
        return nullptr;
    if (--handle->refCount > 0)
        return handle;
    std::vector<ObjectHandle*>& kept = keptHandleRecords();
    if (kept.size() >= kKeptHandleRecordLimit) {
        delete handle;
        return nullptr;
    }
    handle->object = nullptr;
    kept.push_back(handle);
#if defined(QV_HANDLE_RECORDS_POISONED)
    ASAN_POISON_MEMORY_REGION(handle, sizeof(ObjectHandle));
#endif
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
