/*
 * Holds the one process-wide navigation pointer, which is not owned and is null until set.
 */
#include "AI/AIStrategicEntity/StrategicNavigation.h"

namespace ai::strategic {

namespace {
IStrategicNavigation* g_navigation = nullptr;
}

void setNavigation(IStrategicNavigation* navigation)
{
    g_navigation = navigation;
}

IStrategicNavigation* navigation()
{
    return g_navigation;
}

} // namespace ai::strategic
