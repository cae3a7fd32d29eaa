/*
 * Stores the process-wide squads pointer without owning it; null until one is set.
 */
#include "AI/AIStrategicEntity/StrategicSide.h"

namespace ai::strategic {

namespace {
IAreaSquads* g_squads = nullptr;
}

void setAreaSquads(IAreaSquads* squads)
{
    g_squads = squads;
}

IAreaSquads* areaSquads()
{
    return g_squads;
}

} // namespace ai::strategic
