// The route tables of a strategic area over the neighbour graph, its random
// points, and the move orders it gives units towards it.

#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/MoveTargetUnit.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"
#include "AI/Main/AIRandomGenerator.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace ai {

namespace {

constexpr double kTwoToThe32 = 4294967296.0;
constexpr double kTwoPi = 6.283185307179586;
// The order parameters of the ground and the flying move orders.
constexpr float kRoutePassRadius = 60.0f;
constexpr int kRouteValue = 2;
constexpr float kFlightVerticalRadius = 120.0f;
constexpr float kFlightParameter = 50.0f;
constexpr int kFlightCount = 2;
constexpr float kFlightArrival = 40.0f;
constexpr float kFlightCloseArrival = 4.0f;
// Draws of a link's waypoints per hop.
constexpr int kWaypointDraws = 3;
// A current route order within this squared distance of every new point
// already runs along them.
constexpr float kSameOrderDistanceSquared = 100.0f;

// Shared by all areas; while it is null, draw() falls back to aiRandom().
AIRandomGenerator* g_random = nullptr;

math::Vec3 difference(const math::Vec3& a, const math::Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dotProduct(const math::Vec3& a, const math::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The new points run along the current order's remaining points.
bool runsAlong(WaypointOrder* current, const std::vector<RouteWaypoint>& points)
{
    // The kind test is what makes the cast to RouteOrder below valid.
    if (!current || current->getKind() != WOKRoute || points.empty())
        return false;
    std::vector<math::Vec3> held;
    static_cast<RouteOrder*>(current)->copyWaypoints(held);
    if (held.size() != points.size())
        return false;
    for (std::size_t i = 0; i < held.size(); ++i) {
        // Points are compared one to one, in order: a point moved by 9 units gives 81 and still
        // matches, one moved by 11 gives 121 and calls for a new order.
        if (math::distanceSquared(held[i], points[i].position) > kSameOrderDistanceSquared)
            return false;
    }
    return true;
}

} // namespace

std::uint64_t AIStrategicObject::s_searchNumber = 0;

void AIStrategicObject::setRandomGenerator(AIRandomGenerator* random)
{
    g_random = random;
}

// Without a generator the draw is 0, so random points become fixed ones instead of failing.
std::uint32_t AIStrategicObject::draw() const
{
    AIRandomGenerator* random = g_random ? g_random : aiRandom();
    return random ? random->nextUInt() : 0u;
}

// ---- Route tables ---------------------------------------------------------

void AIStrategicObject::markRoutesDirty(int side)
{
    if (!isSide(side))
        return;
    // Both levels are needed: refreshRoutes() tests the side's flag first, then searches only the
    // groups whose own flag is set.
    m_routesDirty[side] = true;
    for (GroupRoutes& routes : m_routes[side])
        routes.dirty = true;
}

// Empties the tables outright, because they hold raw pointers to areas; marking the side dirty
// lets the next refreshRoutes() rebuild them.
void AIStrategicObject::forgetRoutes()
{
    for (int side = 1; side <= 2; ++side) {
        for (GroupRoutes& routes : m_routes[side]) {
            routes.costList.clear();
            routes.routeMap.clear();
            routes.settledCost.clear();
        }
        m_mergedList[side].clear();
        markRoutesDirty(side);
    }
}

bool AIStrategicObject::areRoutesDirty(int side) const
{
    return isSide(side) && m_routesDirty[side];
}

// Queue-based cheapest route search from this area for one vehicle group. Side and group index the
// tables unchecked, so they must be valid. Costs settle first, are then copied out of the areas
// and sorted, and the routes are built last from the predecessor links.
void AIStrategicObject::searchRoutes(int side, int group)
{
    GroupRoutes& routes = m_routes[side][static_cast<std::size_t>(group)];
    // Cleared before the group test, so a group barred from this area keeps empty tables and is
    // not searched again until it is marked dirty.
    routes.dirty = false;
    routes.costList.clear();
    routes.routeMap.clear();
    routes.settledCost.clear();
    if (!isVehicleGroupAllowed(group))
        return;

    // The open list is worked in order of appending; an area is expanded
    // again whenever a cheaper cost for it arrives. An entry no cheaper than
    // the area's settled cost would be dropped when taken (settled costs
    // only fall), so it is not appended. Each settled area keeps the
    // predecessor of its settling expansion; the routes follow those chains.
    struct Open {
        AIStrategicObject* area;
        AIStrategicObject* predecessor;
        float cost;
    };
    // The search keeps its per-area state in the areas themselves, stamped
    // with the search's number.
    const std::uint64_t search = ++s_searchNumber;
    std::vector<AIStrategicObject*> reached;
    std::deque<Open> open;
    open.push_back({this, nullptr, 0.0f});
    // A stamp from another search counts as no cost, so nothing has to be reset between searches.
    // Two searches must not interleave, as they would overwrite each other's values.
    auto settledCost = [search](const AIStrategicObject* area, float& cost) {
        if (area->m_searchStamp != search)
            return false;
        cost = area->m_searchCost;
        return true;
    };
    while (!open.empty()) {
        const Open entry = open.front();
        open.pop_front();
        AIStrategicObject* area = entry.area;
        float known = 0.0f;
        const bool isKnown = settledCost(area, known);
        // An equal cost is dropped too, so of two equally cheap routes the one taken first stays.
        if (isKnown && !(known > entry.cost))
            continue;
        // A barred area may be queued by a neighbour but is dropped here unstamped, so it gets no
        // cost, no route and no successors.
        if (!area->isVehicleGroupAllowed(group))
            continue;
        const math::Vec2 from = area->getPosition(side);
        for (AIStrategicObject* next : area->m_neighbours) {
            // The factor follows the status of the area being entered, not the one left, so the
            // same link can cost different amounts in its two directions.
            float step = strategic::groundDistance(next->getPosition(side), from);
            const StatusMap::Status status = next->getStatus(side);
            if (status == StatusMap::Neutral)
                step *= kNeutralCostFactor;
            else if (status == StatusMap::Hostile)
                step *= kHostileCostFactor;
            const float cost = entry.cost + step;
            float nextCost = 0.0f;
            if (settledCost(next, nextCost) && !(nextCost > cost))
                continue;
            open.push_back({next, area, cost});
        }
        // Only the first settling adds the area to the reached list, which keeps the cost list to
        // one entry per area.
        if (isKnown) {
            ++m_reexpansions;
        } else {
            area->m_searchStamp = search;
            reached.push_back(area);
        }
        // Cost and predecessor come from the same entry; a cheaper cost beside an old predecessor
        // would give a route that does not match it.
        area->m_searchCost = entry.cost;
        area->m_searchPredecessor = entry.predecessor;
    }
    routes.costList.reserve(reached.size());
    // The results are copied out now, because the next search overwrites the values held in the
    // areas.
    for (AIStrategicObject* area : reached) {
        routes.settledCost.emplace(area, area->m_searchCost);
        routes.costList.emplace_back(area->m_searchCost, area);
    }
    std::sort(routes.costList.begin(), routes.costList.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second->getIndex() < b.second->getIndex();
    });
    // In ascending cost a predecessor's route is made before its
    // successors' (a step costs more than nothing; equal costs fall back to
    // the chain walk).
    for (const auto& [cost, area] : routes.costList) {
        if (routes.routeMap.count(area) != 0)
            continue;
        std::vector<AIStrategicObject*> chain;
        AIStrategicObject* at = area;
        // Climbs to the nearest ancestor that already has a route, or past the start to null.
        while (at && routes.routeMap.count(at) == 0) {
            chain.push_back(at);
            at = at->m_searchPredecessor;
        }
        AreaRoute route = at ? routes.routeMap[at] : AreaRoute();
        // The chain runs from the target back, so it is read in reverse, and the areas on the way
        // store their own routes too. If A already has {S, A} and leads to B, the chain is just B
        // and its route becomes {S, A, B}.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            route.push_back(*it);
            routes.routeMap[*it] = route;
        }
    }
}

// Folds one group's cost list into the side's list, which stays in ascending cost. If groups 0 and
// 2 reach an area at the same cost, its one entry carries 1 | 4 = 5; at different costs the area
// gets two entries.
void AIStrategicObject::mergeRoutes(int side, int group)
{
    std::vector<MergedRoute>& merged = m_mergedList[side];
    // Shifting a 32-bit value by 32 or more is undefined, so such groups add an empty mask.
    const std::uint32_t bit = group < 32 ? std::uint32_t{1} << group : 0u;
    for (const auto& [cost, area] : m_routes[side][static_cast<std::size_t>(group)].costList) {
        auto at = std::lower_bound(merged.begin(), merged.end(), cost,
                                   [](const MergedRoute& entry, float value) { return entry.cost < value; });
        auto same = at;
        while (same != merged.end() && same->cost == cost && same->area != area)
            ++same;
        if (same != merged.end() && same->cost == cost) {
            same->groups |= bit;
            continue;
        }
        // Before the first entry of higher cost.
        while (at != merged.end() && at->cost <= cost)
            ++at;
        merged.insert(at, MergedRoute{bit, cost, area});
    }
}

// The getters only read the tables, so this has to run before them once routes are dirty.
void AIStrategicObject::refreshRoutes(int side)
{
    if (!isSide(side) || !m_routesDirty[side])
        return;
    // Entries merged earlier may carry outdated costs, so the list is rebuilt from all groups,
    // including those that need no new search.
    m_mergedList[side].clear();
    for (int group = 0; group < m_groupCount; ++group) {
        if (m_routes[side][static_cast<std::size_t>(group)].dirty)
            searchRoutes(side, group);
        mergeRoutes(side, group);
    }
}

// Answers from the first vehicle group's table alone, as last searched, so at least one group must
// exist. On false the caller's route is left as it was.
bool AIStrategicObject::getRoute(int side, const AIStrategicObject* target, AreaRoute& route) const
{
    if (!isSide(side))
        return false;
    const auto& routeMap = m_routes[side].front().routeMap;
    const auto found = routeMap.find(const_cast<AIStrategicObject*>(target));
    if (found == routeMap.end() || m_routes[side].front().settledCost.count(found->first) == 0)
        return false;
    route = found->second;
    return true;
}

// Returns a reference, so a bad side or group needs a static empty list to refer to. A later
// search of the group changes the returned list in place.
const AIStrategicObject::CostList& AIStrategicObject::getCostList(int side, int group) const
{
    static const CostList empty;
    if (!isSide(side) || group < 0 || group >= m_groupCount)
        return empty;
    return m_routes[side][static_cast<std::size_t>(group)].costList;
}

const std::vector<AIStrategicObject::MergedRoute>& AIStrategicObject::getMergedList(int side) const
{
    static const std::vector<MergedRoute> empty;
    return isSide(side) ? m_mergedList[side] : empty;
}

// ---- Random points ---------------------------------------------------------

void AIStrategicObject::randomPointAround(float scale, float radius, math::Vec3& point) const
{
    const std::uint32_t u1 = draw();
    const std::uint32_t u2 = draw();
    const double angle = u1 * kTwoPi / kTwoToThe32;
    // Runs from half of scale up to scale * radius. With scale 0.8, radius 10 and u2 = 2^31 it is
    // 0.8 * (9.5 * 0.5 + 0.5) = 4.2. Distances are spread evenly, so points lie denser towards the
    // middle.
    const double distance = scale * ((radius - 0.5) * u2 / kTwoToThe32 + 0.5);
    point.x += static_cast<float>(distance * std::sin(angle));
    point.z += static_cast<float>(distance * std::cos(angle));
}

math::Vec3 AIStrategicObject::randomPointInArea(int side, float scale) const
{
    const math::Vec2 centre = getPosition(side);
    const float width = getWidth(side);
    const float depth = getDepth(side);
    const std::uint32_t u1 = draw();
    const std::uint32_t u2 = draw();
    const double x = centre.x + scale * width * (u1 / kTwoToThe32) - width / 2.0;
    const double z = centre.y + scale * depth * (u2 / kTwoToThe32) - depth / 2.0;
    return {static_cast<float>(x), m_height, static_cast<float>(z)};
}

bool AIStrategicObject::isValidFor(int vehicleClass, const math::Vec3& point) const
{
    IStrategicNavigation* navigation = strategic::navigation();
    // Without navigation no point counts as valid, so the random tries fail and their callers fall
    // back to the order position.
    if (!navigation)
        return false;
    const OrderPosition* order = getStoredOrderPosition(vehicleClass);
    return navigation->isValidPosition(vehicleClass, point, order ? order->polygon : -1);
}

math::Vec3 AIStrategicObject::reachablePoint(int side, int vehicleClass) const
{
    return reachablePointIn(*this, side, vehicleClass);
}

// The point is drawn inside the given area, while isValidFor() uses this area's stored order
// position. The fallback after the last try is the given area's order position, returned without a
// check.
math::Vec3 AIStrategicObject::reachablePointIn(const AIStrategicObject& area, int side, int vehicleClass) const
{
    for (int attempt = 0; attempt < kReachableTries; ++attempt) {
        const math::Vec3 point = area.randomPointInArea(side, 0.8f);
        if (isValidFor(vehicleClass, point))
            return point;
    }
    return area.getOrderPosition(vehicleClass);
}

bool AIStrategicObject::hasControlPointTarget(int side) const
{
    return hasObjectTypeFlag(ControlPoint) && m_controlPointId != -1 && getStatus(side) != StatusMap::Owned;
}

math::Vec3 AIStrategicObject::controlPointTarget(int side, int vehicleClass, const math::Vec3& unitPosition) const
{
    const math::Vec3 order = getOrderPosition(vehicleClass);
    math::Vec3 centre;
    float radius = 0.0f;
    bool takeable = false;
    if (vehicleClass == 1 || !strategic::controlPointInfo(m_controlPointId, centre, radius, takeable))
        return order;
    // Both sides are squared: an order position 12 away from a centre of radius 10 gives 144 > 100
    // and is used as it is.
    if (math::distanceSquared(order, centre) > radius * radius)
        return order;
    const float unitDistance = std::sqrt(math::distanceSquared(unitPosition, centre));
    float scale = 0.8f;
    float spread = radius;
    if (takeable) {
        // A unit already well within the radius gets its own position back, so it holds its place
        // instead of being sent to a new random point.
        if (unitDistance < 0.8f * radius && isValidFor(vehicleClass, unitPosition))
            return unitPosition;
    } else {
        // Here the spread comes from the area's extent and not from the control point's radius,
        // and the unit may stay anywhere within it.
        spread = 2.0f * strategic::groundDistance(getPosition(side), m_topLeft);
        scale = 1.0f;
        if (unitDistance < spread && isValidFor(vehicleClass, unitPosition))
            return unitPosition;
    }
    for (int attempt = 0; attempt < kReachableTries; ++attempt) {
        // Built anew on each try, since randomPointAround() adds its offset to what the point
        // holds and leaves y alone.
        math::Vec3 point(centre.x, m_height + 2.0f, centre.z);
        randomPointAround(scale, spread, point);
        if (isValidFor(vehicleClass, point))
            return point;
    }
    return order;
}

bool AIStrategicObject::findNearestPointPair(const math::Vec3&, std::pair<math::Vec3, math::Vec3>&) const
{
    return false;
}

// ---- Move targets ----------------------------------------------------------

void AIStrategicObject::getMoveTarget(int side, const std::vector<AIStrategicObject*>& route, IMoveTargetUnit& unit)
{
    if (!isSide(side))
        return;
    const math::Vec3 unitPosition = unit.getPosition();
    const float unitRadius = unit.getRadius();
    const int vehicleClass = unit.getVehicleClass();
    const int flags = unit.getInformationFlags();

    // Flying units get one point per route area and a new order on each call, without a comparison
    // with the current one.
    if ((flags & IMoveTargetUnit::kFlying) != 0) {
        std::vector<math::Vec3> points;
        auto addFlightPoint = [&](const AIStrategicObject& area) {
            const math::Vec2 p = area.getPosition(side);
            float ground = 0.0f;
            strategic::terrainHeight(p.x, p.y, ground);
            points.emplace_back(p.x, ground + kFlyingHeight, p.y);
        };
        if (route.empty())
            addFlightPoint(*this);
        for (const AIStrategicObject* area : route) {
            if (area)
                addFlightPoint(*area);
        }
        // The area's size caps the radius: a half diagonal of 25 gives min(25, 40) = 25, or
        // min(25, 4) = 4 with close arrival.
        const float radius = std::min(getHalfDiagonal(side),
                                      (flags & IMoveTargetUnit::kCloseArrival) != 0 ? kFlightCloseArrival : kFlightArrival);
        unit.setWaypointOrder(new MoveToOrder(radius, kFlightVerticalRadius, kFlightParameter, kFlightCount, points));
        return;
    }

    std::vector<RouteWaypoint> points;
    // A half diagonal of 100 and a unit radius of 3 give 25 + 6 = 31.
    float arrival = 0.25f * getHalfDiagonal(side) + 2.0f * unitRadius;
    if (route.empty()) {
        // The order of the cases matters: a control point target takes precedence over letting a
        // unit already inside stay put.
        if (hasControlPointTarget(side)) {
            points.push_back({controlPointTarget(side, vehicleClass, unitPosition), m_index});
            arrival = 0.0f;
        } else if (isPointInside(unitPosition) && unit.isPathPositionValid()) {
            points.push_back({unitPosition, m_index});
        } else {
            points.push_back({reachablePoint(side, vehicleClass), m_index});
        }
    } else {
        AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
        // The first hop starts at the unit's home area. Without one, the first route area gets
        // just its own point, and the next area makes the first hop.
        AIStrategicObject* previous = manager ? manager->getArea(unit.getHomeArea()) : nullptr;
        bool firstHop = true;
        for (AIStrategicObject* area : route) {
            if (!area)
                continue;
            if (previous && previous != area && manager) {
                const math::Vec3 target = area->getReferencePoint(side);
                const float limit = math::distanceSquared(unitPosition, target);
                const math::Vec3 toTarget = difference(target, unitPosition);
                // Positive for points less than 90 degrees off the direction to the target. With
                // the unit at the origin and the target at (10, 0, 0), the point (3, 0, 4) gives
                // 30 and passes, while (-1, 0, 2) gives -10 and fails.
                auto ahead = [&](const math::Vec3& point) { return dotProduct(difference(point, unitPosition), toTarget) > 0.0f; };
                bool done = false;
                if (firstHop) {
                    math::Vec3 next;
                    if (unit.findAreaPath(*previous, *area, vehicleClass, next) && ahead(next) &&
                        math::distanceSquared(next, target) < limit) {
                        // Hop points carry -1 where an area's own point carries the area's index.
                        points.push_back({next, -1});
                        done = true;
                    }
                }
                if (!done) {
                    const WaypointList& list =
                        manager->getWaypoints(vehicleClass != 0, previous->getIndex(), area->getIndex());
                    if (list.empty()) {
                        unit.clearPath();
                    } else {
                        bool accepted = false;
                        for (int attempt = 0; attempt < kWaypointDraws && !accepted; ++attempt) {
                            // The modulo relies on the list not being empty. Draws can repeat, so
                            // all three may be refused, and the hop then adds no point.
                            const StrategicWaypoint& waypoint = *list[draw() % list.size()];
                            if (waypoint.polygon == -1 || math::distanceSquared(waypoint.position, target) >= limit)
                                continue;
                            // Lying ahead is judged from the unit's present position, so it is
                            // asked of the first hop only.
                            if (firstHop && !ahead(waypoint.position))
                                continue;
                            points.push_back({waypoint.position, -1});
                            if (firstHop)
                                unit.setNextPathPoint(waypoint.position);
                            accepted = true;
                        }
                        if (!accepted && firstHop)
                            unit.clearPath();
                    }
                }
                firstHop = false;
            }
            // Each area sets arrival again, so the last one in the route decides it.
            if (area == this && hasControlPointTarget(side)) {
                points.push_back({controlPointTarget(side, vehicleClass, unitPosition), area->getIndex()});
                arrival = 0.0f;
            } else {
                points.push_back({reachablePointIn(*area, side, vehicleClass), area->getIndex()});
                arrival = 0.25f * area->getHalfDiagonal(side) + 2.0f * unitRadius;
            }
            previous = area;
        }
    }
    // A unit already following these points keeps its order object; nothing has been allocated yet
    // at this stage.
    if (runsAlong(unit.getWaypointOrder(), points))
        return;
    // Control point targets leave arrival at 0, which is raised to 1 here.
    unit.setWaypointOrder(new RouteOrder(std::max(arrival, 1.0f), kRoutePassRadius, kRouteValue, points));
}

} // namespace ai
