/*
 * Forwards the game's path queries to the path-finding manager, which is fetched anew on each
 * call, so no pointer to it is kept here and a missing manager becomes a neutral answer.
 */
#include "AI/Main/AIPathfindingCourier.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Main/AIInterfaceTable.h"

namespace ai {

AIPathfindingCourier* AIPathfindingCourier::s_instance = nullptr;

AIPathfindingCourier::AIPathfindingCourier()
{
    // The first courier built takes the slot; a later one leaves it alone.
    if (!s_instance)
        s_instance = this;
}

AIPathfindingCourier::~AIPathfindingCourier()
{
    // Only the registered courier clears the slot, so destroying a second one keeps the first
    // reachable.
    if (s_instance == this)
        s_instance = nullptr;
}

int AIPathfindingCourier::getMapCount()
{
    IPathFinding* manager = pathFinding();
    return manager ? manager->getMapCount() : 0;
}

bool AIPathfindingCourier::isValidMapIndex(int map)
{
    IPathFinding* manager = pathFinding();
    return manager && manager->isValidMapIndex(map);
}

bool AIPathfindingCourier::findPositionOnCurrentMap(const math::Vec3& point)
{
    IPathFinding* manager = pathFinding();
    float height = 0.0f;
    return manager && manager->isValidPosition(manager->getTraceMap(), 1, point, true, height);
}

bool AIPathfindingCourier::findPositionOnMap(int map, int kind, const math::Vec3& point)
{
    IPathFinding* manager = pathFinding();
    // The height is not read back; the caller learns only whether the point is valid.
    float height = 0.0f;
    return manager && manager->isValidPosition(map, kind, point, true, height);
}

int AIPathfindingCourier::getMapIndex(const std::string& name)
{
    IPathFinding* manager = pathFinding();
    return manager ? manager->getMapIndex(name) : -1;
}

bool AIPathfindingCourier::findFirstPointOnInfantryMesh(math::Vec3& point, const math::Vec3& start,
                                                        const math::Vec3& end, int samples)
{
    IPathFinding* manager = pathFinding();
    auto* settings = AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings);
    // The settings supply the vehicle type index, so their absence also ends the query, with point
    // untouched.
    if (!manager || !settings)
        return false;
    // Polygon and island are dropped after the call.
    int polygon = -1, island = -1;
    return manager->findFirstPointOnMesh(polygon, island, point, 0, start, end, samples,
                                         settings->getVehicleTypeIndex("Infantery"));
}

} // namespace ai
