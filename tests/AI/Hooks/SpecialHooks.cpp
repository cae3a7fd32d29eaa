// The special behaviours' hooks over the library's mine manager.

#include "SpecialHooks.h"

#include "AI/Interface/IAIMineManager.h"
#include "AI/Main/AIInterfaceTable.h"

namespace ai::test {

int mineLocation(int mineId, float* point)
{
    auto* mines = AIInterfaceTable::get<IAIMineManager>(AIInterfaceTable::IAIMineManager);
    if (!mines)
        return -2;
    int area = -1, polygon = -1;
    const math::Vec3 at = mines->getMineLocation(mineId, area, polygon);
    if (point) {
        point[0] = at.x;
        point[1] = at.y;
        point[2] = at.z;
    }
    return area;
}

} // namespace ai::test
