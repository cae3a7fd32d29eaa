#pragma once
// The object cache: destroyed object trees kept per template for reuse, so
// objects created and destroyed often are not built from their templates
// again and again.

#include "Core/SpareMapNodes.h"

#include <cstdint>
#include <map>

namespace math {
struct Mat4;
}

namespace world {

class IObject;
class IObjectTemplate;

class ObjectCache {
public:
    using Bucket = std::map<std::uint32_t, IObject*>;

    ObjectCache() = default;
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    // Gives a new tree a fresh cache id.
    void markNewTree(IObject* object);
    // A parked object of the template under the key (0: the smallest key),
    // placed and restored; null when there is none.
    IObject* takeObject(IObjectTemplate* objectTemplate, std::uint32_t key, const math::Mat4* transform);
    // Parks a destroyed tree under the key (0: its new object id + 65535).
    void putObject(IObject* object, std::uint32_t key);
    // Destroys every parked tree for good.
    void clear();
    // Destroys for good the parked trees of one template.
    void releaseTemplate(IObjectTemplate* objectTemplate);

    const std::map<int, Bucket>& getBuckets() const { return m_buckets; }

private:
    std::map<int, Bucket> m_buckets;
    // Entries of objects taken out are reused for the next parked ones.
    core::SpareMapNodes<Bucket> m_bucketNodes;
    int m_treeCounter = 0;
};

} // namespace world
