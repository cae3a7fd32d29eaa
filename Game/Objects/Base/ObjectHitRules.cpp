/*
 * Holds the one registered rules pointer; a later registration replaces the earlier, and null
 * clears it.
 */
#include "Game/Objects/Base/ObjectHitRules.h"

namespace world {

namespace {

IObjectHitRules* g_objectHitRules = nullptr;

} // namespace

void setObjectHitRules(IObjectHitRules* rules)
{
    g_objectHitRules = rules;
}

IObjectHitRules* getObjectHitRules()
{
    return g_objectHitRules;
}

} // namespace world
