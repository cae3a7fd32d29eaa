/*
 * Leads a bot along a list of waypoints and rates how urgent it is to keep moving. Each getUrgency
 * call also advances the order: it looks only at the front waypoint, handing it to passUrgency
 * while others follow and to destinationUrgency once it is the last. Passing drops the front and
 * flags the target as changed, while the destination stays in the list and reports arrival through
 * m_arrived. Distances are three-dimensional and compared as squares.
 */
#include "AI/AIBotBehaviourPattern/RouteOrder.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {
// The area point a held order moves its waypoint to, scaled about the
// area's centre.
constexpr float kHeldAreaScale = 0.9f;
// The arrival distance of a waypoint that leads to no strategic object.
constexpr float kPlainPassRadius = 10.0f;
} // namespace

RouteOrder::RouteOrder(float finalRadius, float passRadius, int value, const std::vector<RouteWaypoint>& waypoints,
                       int lastId)
    : RouteOrder(finalRadius, std::max(passRadius, 2.0f), value, waypoints)
{
    // Only the order's own copy gets the new id. The test is needed because back() on an empty
    // list is undefined.
    if (!m_waypoints.empty())
        m_waypoints.back().objectId = lastId;
}

RouteOrder::RouteOrder(float finalRadius, float passRadius, int value, const std::vector<RouteWaypoint>& waypoints)
    : WaypointOrder(0), m_finalRadius(finalRadius), m_passRadius(std::max(passRadius, 1.0f)), m_value(value),
      m_waypoints(waypoints.begin(), waypoints.end())
{
}

bool RouteOrder::getCurrentWaypoint(math::Vec3& waypoint) const
{
    if (m_waypoints.empty())
        return false;
    waypoint = m_waypoints.front().position;
    return true;
}

void RouteOrder::copyWaypoints(std::vector<math::Vec3>& positions) const
{
    for (const RouteWaypoint& waypoint : m_waypoints)
        positions.push_back(waypoint.position);
}

void RouteOrder::dropFront()
{
    // Needs a filled list; passUrgency, the one caller, runs only with two or more waypoints, so
    // the destination is never dropped.
    m_waypoints.pop_front();
    m_targetChanged = 1;
}

float RouteOrder::getUrgency(const math::Vec3& position, Bot& bot)
{
    if (m_waypoints.empty()) {
        // A route without waypoints counts as arrived at once.
        m_arrived = 1;
        return 0.0f;
    }
    float extent = 0.0f;
    if (!botWorld().getExtent(bot.getVehicleHandle(), extent) || !std::isfinite(extent))
        extent = 0.0f;
    const float distanceSquared = math::Vec3::vectorTo(position, m_waypoints.front().position).lengthSquared();
    // A position the game could not give says nothing about the route.
    if (!std::isfinite(distanceSquared))
        return 0.0f;
    if (m_waypoints.size() == 1)
        return destinationUrgency(position, bot, extent, distanceSquared);
    return passUrgency(position, bot, extent, distanceSquared);
}

float RouteOrder::destinationUrgency(const math::Vec3& position, Bot& bot, float extent, float distanceSquared)
{
    RouteWaypoint& destination = m_waypoints.front();
    // With an extent of 3 and a final radius of 4.2 the reach is max(4, 5) = 5, so the bot arrives
    // below a squared distance of 25.
    const float reach = std::max(extent + 1.0f, std::ceil(m_finalRadius));
    if (distanceSquared < reach * reach) {
        m_arrived = 1;
        m_held = 0;
        return 0.0f;
    }
    BotWorld& world = botWorld();
    float factor = m_held ? 0.0f : 1.0f;
    float g = distanceSquared;
    BotStrategicObject object;
    if (destination.objectId != -1 && world.getStrategicObject(destination.objectId, bot.getTeam(), position, object)) {
        // A held order is released as soon as its object is found, with a random point of the area
        // as its new destination if one can be had. The distance used below is still the one to
        // the old point.
        if (m_held) {
            math::Vec3 point;
            if (world.randomPointInArea(destination.objectId, bot.getTeam(), kHeldAreaScale, point))
                destination.position = point;
            m_held = 0;
        }
        if (object.heldByOpponents) {
            factor = 2.0f;
        } else if (object.contains) {
            factor = 0.0f;
            g = 0.0f;
        } else {
            factor = 1.0f;
            // Measures from the edge of the object's area instead of its centre. Inside the radius
            // this goes negative, which the lower bound of the share takes up.
            g = distanceSquared - object.radius * object.radius;
        }
    }
    // With a reach of 5 the threshold is 37.5: a g of 30 marks the order as arrived but still
    // gives a share of 0.8, while 100 gives the full 1. The share never falls below 0.1, so only a
    // factor of 0 silences the order.
    const float threshold = 1.5f * reach * reach;
    m_arrived = g < threshold ? 1 : 0;
    const float share = std::min(1.0f, std::max(0.1f, g / threshold));
    return std::isfinite(share) ? factor * share : 0.0f;
}

float RouteOrder::passUrgency(const math::Vec3& position, Bot& bot, float extent, float distanceSquared)
{
    const RouteWaypoint& waypoint = m_waypoints.front();
    float reach = std::max(extent, std::ceil(m_passRadius));
    // A waypoint without an object ignores the pass radius and uses at least 10.
    if (waypoint.objectId == -1)
        reach = std::max(extent, kPlainPassRadius);
    if (distanceSquared >= reach * reach) {
        BotWorld& world = botWorld();
        BotStrategicObject object;
        if (waypoint.objectId == -1 || !world.getStrategicObject(waypoint.objectId, bot.getTeam(), position, object)) {
            // Without a usable object a held order falls through and gives up this waypoint; one
            // not held keeps heading for it.
            if (!m_held)
                return 1.0f;
        } else if (!object.contains) {
            if (m_held) {
                math::Vec3 point;
                if (world.randomPointInArea(waypoint.objectId, bot.getTeam(), kHeldAreaScale, point))
                    m_waypoints.front().position = point;
                m_held = 0;
            }
            return 1.0f;
        }
    }
    // Reached by being close enough, by standing inside the object's area, or by a held order
    // whose waypoint has no usable object.
    dropFront();
    m_held = 0;
    return 1.0f;
}

} // namespace ai
