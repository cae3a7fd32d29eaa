// The mine manager's view of the game clock, the random generator and the
// path-finding maps.

#include "AI/Main/LibraryMineServices.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIRandomGenerator.h"

namespace ai {

bool LibraryMineServices::isMineReady(int)
{
    return true;
}

double LibraryMineServices::now()
{
    IQVTimer* clock = AIInterfaceTable::timer();
    return clock ? clock->getGameTime() : 0.0;
}

std::uint32_t LibraryMineServices::nextRandom()
{
    AIRandomGenerator* random = aiRandom();
    // Without a generator the answer is a constant 0, so callers get no variation.
    return random ? random->nextUInt() : 0u;
}

// Set 0 takes the first map named "Infantry", set 1 the first map with a different name. If map 0
// is "Infantry" and map 1 is not, the sets give 0 and 1. With that one map alone, set 1 gives -1.
int LibraryMineServices::mapOfSet(int set)
{
    PathFindingManager* paths = PathFindingManager::instance();
    if (!paths || set < 0 || set > 1)
        return -1;
    for (int map = 0; map < paths->getMapCount(); ++map) {
        const bool infantry = paths->getMapName(map) == "Infantry";
        if (infantry == (set == 0))
            return map;
    }
    return -1;
}

} // namespace ai
