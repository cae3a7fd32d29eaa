/*
 * Defines the two service pointers, null at start, and the interface lookup of both null services,
 * which answers two ids each and gives null for others.
 */
#include "IO/NullManagers.h"

namespace io {

ICacheManager* g_cacheManager = nullptr;
IResourceManager* g_resourceManager = nullptr;

void* NullCacheManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdCacheManager)
        return static_cast<ICacheManager*>(this);
    return nullptr;
}

void* NullResourceManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdResourceManager)
        return static_cast<IResourceManager*>(this);
    return nullptr;
}

} // namespace io
