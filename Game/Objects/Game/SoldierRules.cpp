/*
 * Keeps one borrowed rules pointer, null until set; a later registration replaces it.
 */
#include "Game/Objects/Game/SoldierRules.h"

namespace game {

namespace {
ISoldierRules* g_soldierRules = nullptr;
} // namespace

void setSoldierRules(ISoldierRules* rules)
{
    g_soldierRules = rules;
}

ISoldierRules* getSoldierRules()
{
    return g_soldierRules;
}

} // namespace game
