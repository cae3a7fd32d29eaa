/*
 * Holds the process-wide squad world pointer; replacing it does not delete the previous world.
 */
#include "AI/AIStrategicEntity/SquadWorld.h"

namespace ai {

namespace {
SquadWorld* g_squadWorld = nullptr;
}

SquadWorld* squadWorld()
{
    return g_squadWorld;
}

void setSquadWorld(SquadWorld* world)
{
    g_squadWorld = world;
}

} // namespace ai
