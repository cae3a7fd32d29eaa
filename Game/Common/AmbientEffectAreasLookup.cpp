/*
 * Keeps one global pointer to the ambient effect areas, null until set and not owned here.
 */
#include "Game/Common/IAmbientEffectAreas.h"

namespace game {

namespace {

IAmbientEffectAreas* g_ambientEffectAreas = nullptr;

} // namespace

IAmbientEffectAreas* getAmbientEffectAreas()
{
    return g_ambientEffectAreas;
}

void setAmbientEffectAreas(IAmbientEffectAreas* areas)
{
    g_ambientEffectAreas = areas;
}

} // namespace game
