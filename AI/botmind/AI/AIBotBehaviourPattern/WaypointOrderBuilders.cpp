/*
 * Turns the arguments of four AI console commands into waypoint orders. Each builder first rejects
 * a null bot, then values that are not finite, and only allocates the order and passes it to
 * setWaypointOrder once its checks have passed, so a refused command leaves the bot's current
 * order in place. The two patrol builders also gather their points into a local vector, and the
 * size of that vector, not the count from the script, sets the order's point count. For a plain
 * move, the types of the bot's vehicle at the time of the command decide between a flight and a
 * ground route.
 */
#include "AI/AIBotBehaviourPattern/WaypointOrderBuilders.h"

#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "Core/DebugMessage.h"

#include <cmath>
#include <vector>

namespace ai {

namespace {

constexpr float kRoutePassRadius = 60.0f;
constexpr float kPatrol3dVerticalTolerance = 10.0f;
constexpr float kPatrol3dHeightParameter = 100.0f;

bool finite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Null entries in points are skipped, which lets the patrol builders pass an optional p3 as it is.
// The first bad value ends the test, so a command with several of them logs one line.
bool checkValues(const char* command, std::initializer_list<float> numbers, std::initializer_list<const math::Vec3*> points)
{
    for (float number : numbers) {
        if (!std::isfinite(number)) {
            QV_LOG << "Error: AI." << command << ": radii must be finite numbers";
            return false;
        }
    }
    for (const math::Vec3* point : points) {
        if (point && !finite(*point)) {
            QV_LOG << "Error: AI." << command << ": positions must be finite";
            return false;
        }
    }
    return true;
}

bool isAircraft(Bot& bot)
{
    return (botWorld().getTypes(bot.getVehicleHandle()) & informationTypeBit(ITAir)) != 0;
}

// The patrol's points, or false (with an error line) for a count below 1.
bool patrolPoints(const char* command, int count, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3* p3,
                  std::vector<math::Vec3>& points)
{
    if (count <= 0) {
        QV_LOG << "Error: AI." << command << ": the number of points must be at least 1, not " << count;
        return false;
    }
    const math::Vec3* given[] = {&p1, &p2, p3};
    // Stops at the first null, so a count of 3 without p3 gives two points, and a count of 5 with
    // p3 gives three.
    for (int i = 0; i < count && i < 3 && given[i]; ++i)
        points.push_back(*given[i]);
    return true;
}

} // namespace

bool giveMoveToOrder(Bot* bot, float radius, const math::Vec3& position)
{
    if (!bot || !checkValues("botMoveTo", {radius}, {&position}))
        return false;
    if (isAircraft(*bot))
        bot->setWaypointOrder(new MoveToOrder(radius, radius, radius, 1, {position}));
    else
        bot->setWaypointOrder(new RouteOrder(radius, kRoutePassRadius, 1, {RouteWaypoint{position, -1}}));
    return true;
}

bool giveFlyToOrder(Bot* bot, float horizontalRadius, float verticalRadius, float flightParameter,
                    const math::Vec3& position)
{
    if (!bot || !checkValues("botFlyTo", {horizontalRadius, verticalRadius, flightParameter}, {&position}))
        return false;
    // Any other bot gets false without a log line.
    if (!isAircraft(*bot))
        return false;
    bot->setWaypointOrder(new MoveToOrder(horizontalRadius, verticalRadius, flightParameter, 1, {position}));
    return true;
}

bool givePatrolOrder(Bot* bot, float radius, int count, const math::Vec3& p1, const math::Vec3& p2,
                     const math::Vec3* p3)
{
    std::vector<math::Vec3> points;
    // Every given point is tested, even one the count leaves out: a count of 1 with an infinite p2
    // is refused.
    if (!bot || !checkValues("botSetWaypoints_Patrol", {radius}, {&p1, &p2, p3}) ||
        !patrolPoints("botSetWaypoints_Patrol", count, p1, p2, p3, points))
        return false;
    bot->setWaypointOrder(new PatrolOrder(radius, static_cast<int>(points.size()) + 1, points));
    return true;
}

bool givePatrolOrder3d(Bot* bot, float radius, int count, const math::Vec3& p1, const math::Vec3& p2,
                       const math::Vec3* p3)
{
    std::vector<math::Vec3> points;
    if (!bot || !checkValues("botSetWaypoints_Patrol3d", {radius}, {&p1, &p2, p3}) ||
        !patrolPoints("botSetWaypoints_Patrol3d", count, p1, p2, p3, points))
        return false;
    bot->setWaypointOrder(new PatrolOrder3d(radius, kPatrol3dVerticalTolerance, kPatrol3dHeightParameter,
                                            static_cast<int>(points.size()) + 1, points));
    return true;
}

} // namespace ai
