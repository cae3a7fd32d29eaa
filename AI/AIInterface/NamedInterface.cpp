/*
 * Enters and removes a named interface in the class manager's registry, with the interface cache
 * deciding whether either may happen.
 */
#include "AI/AIInterface/NamedInterface.h"

#include "Core/ClassManager.h"

namespace ai::named {

void* registerName(const NamedInterfaceSlot& slot, void* object)
{
    if (slot.cached())
        return nullptr;
    if (core::ClassManager* classes = core::g_classManager)
        classes->registerSimpleSingleton(slot.name, object);
    // The refresh follows the registry change, so the caches fetch the new state.
    if (slot.refresh)
        AIInterfaceCache::refreshBothSides();
    return object;
}

void unregisterName(const NamedInterfaceSlot& slot, void* object)
{
    if (slot.cached() != object)
        return;
    if (core::ClassManager* classes = core::g_classManager)
        classes->unregisterSimpleSingleton(slot.name);
    if (slot.refresh)
        AIInterfaceCache::refreshBothSides();
}

} // namespace ai::named
