// The hooks of a path planned round a mine (MinePathHooks.h).

#include "MinePathHooks.h"
#include "HookBots.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MineManager.h"

namespace ai::test {

// Reads path-following and mine state for a test without changing it. One hook copies a bot's
// current waypoints out of its path follower; the other takes the polygons the mine manager marks
// for a mine and looks up each one's material in the path-finding map. Negative answers mean the
// lookup failed, so zero stays a real count.
int botFollowerWaypoints(int playerId, float* points, int capacity, int* current)
{
    Bot* bot = botOf(playerId);
    PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    if (!follower)
        return -1;
    const std::vector<PathWaypoint>& waypoints = follower->getWaypoints();
    // Capacity counts waypoints, not floats: with capacity 2 and five waypoints, six floats are
    // written and the answer is still 5.
    for (int i = 0; points && i < capacity && i < static_cast<int>(waypoints.size()); ++i) {
        points[3 * i] = waypoints[static_cast<std::size_t>(i)].point.x;
        points[3 * i + 1] = waypoints[static_cast<std::size_t>(i)].point.y;
        points[3 * i + 2] = waypoints[static_cast<std::size_t>(i)].point.z;
    }
    if (current)
        *current = follower->getCurrent();
    return static_cast<int>(waypoints.size());
}

int minedPolygons(int mineId, int set, int* marked)
{
    MineManager* mines = MineManager::instance();
    PathFindingManager* paths = PathFindingManager::instance();
    if (!mines || !paths || set < 0 || set > 1)
        return -2;
    int area = -1, polygon = -1;
    mines->getMineLocation(mineId, area, polygon);
    if (area < 0)
        return -1;
    // The set's map as the mine manager finds it: the infantry's for set
    // 0, the first other for set 1.
    int map = -1;
    // The two comparisons must agree: set 0 accepts only the name Infantry, set 1 any other name.
    // The map < 0 test stops the loop at the first match.
    for (int m = 0; m < paths->getMapCount() && map < 0; ++m)
        if ((paths->getMapName(m) == "Infantry") == (set == 0))
            map = m;
    if (map < 0)
        return -2;
    const std::vector<int>& polygons = mines->getMarkedPolygons(set, area);
    if (marked)
        *marked = static_cast<int>(polygons.size());
    int mined = 0;
    for (int p : polygons) {
        int material = -1;
        // A polygon whose material can't be read still counts as marked but not as mined.
        if (paths->getPolygonMaterial(map, area, p, material) && material == MineManager::kMinedMaterial)
            ++mined;
    }
    return mined;
}

} // namespace ai::test
