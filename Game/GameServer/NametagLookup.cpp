/*
 * Asks the class manager for the name-tag singleton and caches the answer, so a later lookup that
 * finds none overwrites an earlier pointer with null.
 */
#include "Game/GameServer/NametagLookup.h"

#include "Core/ClassManager.h"

namespace game {

core::IRefCounted* g_nametagManager = nullptr;

core::IRefCounted* getNametagManager()
{
    core::ClassManager* classes = core::g_classManager;
    g_nametagManager =
        classes ? static_cast<core::IRefCounted*>(classes->getSingletonInterface("NametagManager", core::kIdRefCounted))
                : nullptr;
    return g_nametagManager;
}

} // namespace game
