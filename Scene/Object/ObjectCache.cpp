/*
 * Keeps disabled object trees for reuse, in buckets by template id that map a key to the root of a
 * tree. putObject detaches, disables and files a tree; takeObject removes it from its bucket,
 * places it and restores it for the caller. Key 0 means a derived key when filing and the first
 * entry when taking. Trees that cannot be filed, or whose template is released, have their cache
 * marks removed and are destroyed.
 */
#include "Scene/Object/ObjectCache.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldServices.h"

namespace world {

namespace {

constexpr std::uint32_t kObjectIdKeyOffset = 0xFFFF;

// The object, its descendants and its later siblings.
template <class Fn>
void forTree(IObject* object, Fn&& fn)
{
    // The next sibling is read after fn and the recursion, so fn must not unlink or free the
    // object it is given.
    for (IObject* o = object; o; o = o->getNextSibling()) {
        fn(o);
        forTree(o->getFirstChild(), fn);
    }
}

// Takes a tree out of the cache's keeping and destroys it for good.
void dropTree(IObject* object)
{
    // The marks come off the whole tree first, because the object may no longer be usable after
    // destroyQuietly.
    forTree(object, [](IObject* o) {
        o->setObjectCacheID(0);
        o->updateFlags(0, OFIsLocatedInObjectCache);
    });
    object->destroyQuietly();
}

} // namespace

void ObjectCache::markNewTree(IObject* object)
{
    // Counting up before use gives the first tree id 1 and leaves 0 for objects that dropTree has
    // unmarked.
    ++m_treeCounter;
    const auto id = static_cast<std::uint32_t>(m_treeCounter);
    forTree(object, [id](IObject* o) { o->setObjectCacheID(id); });
}

IObject* ObjectCache::takeObject(IObjectTemplate* objectTemplate, std::uint32_t key, const math::Mat4* transform)
{
    if (!objectTemplate)
        return nullptr;
    auto bucketIt = m_buckets.find(objectTemplate->getTemplateId());
    if (bucketIt == m_buckets.end() || bucketIt->second.empty())
        return nullptr;
    Bucket& bucket = bucketIt->second;
    auto it = key != 0 ? bucket.find(key) : bucket.begin();
    if (it == bucket.end())
        return nullptr;
    IObject* object = it->second;
    m_bucketNodes.erase(bucket, it);
    if (!object)
        return nullptr;
    // The new place is set before restoring, so the object comes back already there; a null
    // transform keeps the old one.
    if (transform)
        object->setAbsoluteTransformation(*transform);
    object->restoreFromObjectCache();
    if (void* networkable = object->getNetworkable())
        if (IWorldGame* game = getWorldGame())
            game->resetNetworkableState(networkable);
    return object;
}

void ObjectCache::putObject(IObject* object, std::uint32_t key)
{
    // An object already flagged as parked is ignored, so it cannot be filed twice.
    if (!object || (object->getFlags() & OFIsLocatedInObjectCache))
        return;
    IObjectTemplate* objectTemplate = object->getTemplate();
    WORLD_ASSERT(!object->getParent(), "!(object->getParent())")
        << "Object doesn't have a parent, template: " << (objectTemplate ? objectTemplate->getName() : std::string());
    // Attached again after it was queued: a parked tree must stand alone, or
    // its parent's release would free it while it is filed here.
    if (IObject* parent = object->getParent())
        parent->removeChild(object);
    const int templateId = objectTemplate ? objectTemplate->getTemplateId() : 0;
    // A key already taken keeps its object; the newcomer is released rather
    // than left unreachable.
    if (key != 0) {
        auto bucketIt = m_buckets.find(templateId);
        if (bucketIt != m_buckets.end() && bucketIt->second.count(key)) {
            dropTree(object);
            return;
        }
    }
    object->disableCachedObject();
    // The id must be renewed before the key is derived from it. Id 5 gives key 65540, so derived
    // keys from id 1 up lie above 65535, apart from smaller keys chosen by callers.
    object->renewObjectId();
    if (key == 0)
        key = object->getObjectId() + kObjectIdKeyOffset;
    Bucket& bucket = m_buckets[templateId];
    // A derived key is known only now, so it could not be checked earlier.
    if (bucket.count(key)) {
        dropTree(object);
        return;
    }
    m_bucketNodes.assign(bucket, key, object);
}

void ObjectCache::releaseTemplate(IObjectTemplate* objectTemplate)
{
    if (!objectTemplate)
        return;
    auto bucketIt = m_buckets.find(objectTemplate->getTemplateId());
    if (bucketIt == m_buckets.end())
        return;
    Bucket& bucket = bucketIt->second;
    for (auto it = bucket.begin(); it != bucket.end();) {
        IObject* object = it->second;
        // Buckets go by template id, so the pointer is compared to spare objects made from another
        // template with the same id.
        if (object && object->getTemplate() == objectTemplate) {
            it = bucket.erase(it);
            dropTree(object);
        } else {
            ++it;
        }
    }
}

void ObjectCache::clear()
{
    while (!m_buckets.empty()) {
        Bucket& bucket = m_buckets.begin()->second;
        while (!bucket.empty()) {
            // Each entry is read afresh and erased before its object is destroyed, so no iterator
            // is held across dropTree.
            IObject* object = bucket.begin()->second;
            bucket.erase(bucket.begin());
            if (object)
                dropTree(object);
        }
        m_buckets.erase(m_buckets.begin());
    }
    m_treeCounter = 0;
}

} // namespace world
