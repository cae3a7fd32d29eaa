// The follower upkeep and steering-point hooks (FollowerDetourHooks.h).

#include "FollowerDetourHooks.h"
#include "HookBots.h"

#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Interface/IAIMineManager.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"

namespace ai::test {

// The first three hooks drive or read the path follower of a player's bot and answer -1 when there
// is no bot or follower. A test that steers by itself would run the request step until a path is
// there, then call the upkeep and read the steering point each frame. The mine hook stands apart:
// it feeds the AI's mine manager, not a follower.
int botFollowerUpkeep(int playerId)
{
    Bot* bot = botOf(playerId);
    PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    if (!follower)
        return -1;
    // As the bot manager keeps a follower each frame.
    follower->collectNearbyObjects();
    // Monitoring is skipped for a follower that was not recently updated, but its nearby objects
    // are still collected and counted.
    if (follower->isRecentlyUpdated())
        follower->monitor();
    return static_cast<int>(follower->getNearbyObjects().size());
}

int botSteeringPoint(int playerId, float* point, float* remaining, int* detourObject)
{
    Bot* bot = botOf(playerId);
    PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    if (!follower)
        return -1;
    math::Vec3 at;
    bool arrived = false, noPath = false;
    const bool steer = follower->getSteeringPoint(at, arrived, noPath);
    // The outputs are written for every result except -1, so the point means a place to steer to
    // only when the answer is 1.
    if (point) {
        point[0] = at.x;
        point[1] = at.y;
        point[2] = at.z;
    }
    if (remaining)
        *remaining = follower->getRemainingLength();
    if (detourObject)
        *detourObject = follower->getDetourObject();
    // Arrival outranks a missing path, and both outrank the steering flag; if arrived and noPath
    // were both set, the answer would be 2.
    if (arrived)
        return 2;
    if (noPath)
        return 3;
    return steer ? 1 : 0;
}

int botFollowerStep(int playerId, int* waypoints)
{
    Bot* bot = botOf(playerId);
    PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    if (!follower)
        return -1;
    bool busy = false, slotUnavailable = false;
    // Both flags are required by the call but dropped; the result is the request state read after
    // the step.
    bot->pathFollowerStep(busy, slotUnavailable);
    if (waypoints)
        *waypoints = static_cast<int>(follower->getWaypoints().size());
    return follower->getRequestState();
}

int reportMine(int kind, int mineId, float x, float y, float z, float size, int* polygon)
{
    auto* mines = AIInterfaceTable::get<IAIMineManager>(AIInterfaceTable::IAIMineManager);
    if (!mines)
        return -2;
    math::Mat4 transform;
    transform.setTranslation(math::Vec3(x, y, z));
    mines->addMine(kind, mineId, transform, size);
    // The manager is updated before the location is read, so the new mine has been through one
    // update. Area and polygon stay -1 if no location is given.
    mines->update();
    int area = -1, at = -1;
    mines->getMineLocation(mineId, area, at);
    if (polygon)
        *polygon = at;
    return area;
}

} // namespace ai::test
