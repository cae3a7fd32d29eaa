/*
 * Fetches the name-tag manager by name from the class manager and keeps it in a global, which a
 * failed lookup leaves as it was.
 */
#include "Game/GameLogic/NametagLookup.h"

#include "Core/ClassManager.h"

namespace game {

INametagManager* g_nametagManager = nullptr;

INametagManager* getNametagManager()
{
    core::ClassManager* classes = core::g_classManager;
    auto* found =
        classes ? static_cast<core::IRefCounted*>(classes->getSingletonInterface("NametagManager", core::kIdRefCounted))
                : nullptr;
    if (auto* manager = dynamic_cast<INametagManager*>(found))
        g_nametagManager = manager;
    return g_nametagManager;
}

} // namespace game
