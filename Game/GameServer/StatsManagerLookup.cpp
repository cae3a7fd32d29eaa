/*
 * Keeps one shared statistics manager pointer, null until set, and never deletes what it replaces.
 */
#include "Game/Persistence/IStatsManager.h"

namespace game {

namespace {

IStatsManager* g_statsManager = nullptr;

} // namespace

IStatsManager* getStatsManager()
{
    return g_statsManager;
}

void setStatsManager(IStatsManager* manager)
{
    g_statsManager = manager;
}

} // namespace game
