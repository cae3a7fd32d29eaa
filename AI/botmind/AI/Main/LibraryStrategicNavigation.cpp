/*
 * Answers the strategic map's path-finding questions by passing each one on to the path-finding
 * manager. The adapter keeps no state and looks the manager up afresh in every method, so a
 * manager that appears or goes away between calls is noticed at once. Without one, the answers are
 * neutral: 0 maps, index -1, an empty name or false. Callers share the single object that
 * libraryStrategicNavigation() returns.
 */
#include "AI/Main/LibraryStrategicNavigation.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"

namespace ai {

namespace {

// Points are placed and tested as a soldier would stand on them (the
// equipment type the bots treat as infantry); its height tolerance is the
// smaller one, so a point is never moved far.
constexpr int kPlacementKind = 3;

class LibraryStrategicNavigation final : public IStrategicNavigation {
public:
    int getMapCount() override
    {
        PathFindingManager* maps = PathFindingManager::instance();
        return maps ? maps->getMapCount() : 0;
    }
    std::string getClassName(int map) override
    {
        PathFindingManager* maps = PathFindingManager::instance();
        return maps && maps->isValidMapIndex(map) ? maps->getMapName(map) : std::string();
    }
    int getClassIndex(const std::string& name) override
    {
        PathFindingManager* maps = PathFindingManager::instance();
        return maps ? maps->getMapIndex(name) : -1;
    }
    // In use means that the map exists and its quad tree manager holds at least one tree.
    bool isMapInUse(int map) override
    {
        PathFindingManager* maps = PathFindingManager::instance();
        PathFindingMap* m = maps ? maps->getMap(map) : nullptr;
        return m && m->getQuadTreeManager().getTreeCount() > 0;
    }
    int getShownClass() override
    {
        PathFindingManager* maps = PathFindingManager::instance();
        return maps ? maps->getTraceMap() : -1;
    }
    // Changes at most the height: x and z stay the caller's. On failure resolved still equals the
    // input point and polygon is -1.
    bool resolvePosition(int map, const math::Vec3& point, math::Vec3& resolved, int& polygon, int) override
    {
        resolved = point;
        polygon = -1;
        PathFindingManager* maps = PathFindingManager::instance();
        int island = -1;
        float height = point.y;
        if (!maps || !maps->findPolygonWithHint(point, map, polygon, island, -1, -1, kPlacementKind, height)) {
            // The search writes through this reference, so it is set back to -1 before failure is
            // reported.
            polygon = -1;
            return false;
        }
        resolved.y = height;
        return true;
    }
    bool isValidPosition(int map, const math::Vec3& point, int) override
    {
        PathFindingManager* maps = PathFindingManager::instance();
        float height = 0.0f;
        // The call needs a height variable, but its result is not passed on.
        return maps && maps->isValidPosition(map, kPlacementKind, point, false, height);
    }
};

} // namespace

IStrategicNavigation* libraryStrategicNavigation()
{
    // Built on the first call and owned here; callers must not delete it.
    static LibraryStrategicNavigation navigation;
    return &navigation;
}

} // namespace ai
