/*
 * Falls back to an inert name-tag manager when the lookup yields none; a later call gets that same
 * one back through the global unless a named manager has registered since.
 */
#include "Game/GameLogic/NametagManager.h"

#include "Game/GameLogic/NametagLookup.h"

#include <memory>

namespace game {

NametagManager::~NametagManager()
{
    m_entries.clear();
}

INametagManager* ensureNametagManager()
{
    // Made once and freed with the process.
    static std::unique_ptr<NametagManager> s_inert;
    if (getNametagManager())
        return g_nametagManager;
    if (!s_inert)
        s_inert = std::make_unique<NametagManager>();
    g_nametagManager = s_inert.get();
    return g_nametagManager;
}

} // namespace game
