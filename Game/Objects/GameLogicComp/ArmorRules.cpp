/*
 * Holds the single global pointer through which armor rules are reached.
 */
#include "Game/Objects/GameLogicComp/ArmorRules.h"

namespace game {

namespace {

IArmorRules* g_armorRules = nullptr;

} // namespace

void setArmorRules(IArmorRules* rules)
{
    // The previous object is replaced, not deleted.
    g_armorRules = rules;
}

IArmorRules* getArmorRules()
{
    return g_armorRules;
}

} // namespace game
