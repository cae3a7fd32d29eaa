/*
 * Keeps one unowned pointer to the game rules, null until an implementation is registered.
 */
#include "Game/Objects/Game/SupplyRules.h"

namespace game {

namespace {
ISupplyRules* g_supplyRules = nullptr;
} // namespace

void setSupplyRules(ISupplyRules* rules)
{
    g_supplyRules = rules;
}

ISupplyRules* getSupplyRules()
{
    return g_supplyRules;
}

} // namespace game
