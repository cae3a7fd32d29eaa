// A side's grid queried round a point, units and other objects alike.

#include "LevelRecordsHooks.h"
#include "TestHooks.h"

#include "AI/Interface/IAIInformationEnvironment.h"
#include "AI/Main/AIInterfaceTable.h"

#include <algorithm>
#include <vector>

namespace ai::test {

// Runs the circle query once for units and once for other objects into one shared vector and
// searches it only afterwards, so the handle counts in either group. This relies on the second
// query keeping what the first one added.
int sideGridHolds(int side, int handle, float x, float y, float z, float radius)
{
    auto* environment =
        AIInterfaceTable::get<IAIInformationEnvironment>(AIInterfaceTable::IAIInformationEnvironment);
    if (!environment)
        return -1;
    std::vector<int> found;
    for (bool units : {true, false})
        environment->queryCircleAt(found, math::Vec3(x, y, z), radius, side, units, nullptr);
    return std::find(found.begin(), found.end(), handle) != found.end() ? 1 : 0;
}

} // namespace ai::test
