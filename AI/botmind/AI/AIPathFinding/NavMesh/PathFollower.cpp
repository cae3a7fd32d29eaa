// The path follower: destinations, request progress, waypoints from
// polygon paths, smoothing, skipping, steering, stuck detection and the
// remaining length.

#include "AI/AIPathFinding/NavMesh/PathFollower.h"

#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollowerAgent.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

bool isFinitePoint(const math::Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The tolerance is so small that at usual level coordinates a change in the last digit of a float
// already counts. A goal that moves slightly is thus a new goal to setDestination.
bool differs(const math::Vec3& a, const math::Vec3& b)
{
    constexpr float kTolerance = 1.1920929e-7f;
    return std::fabs(a.x - b.x) > kTolerance || std::fabs(a.y - b.y) > kTolerance || std::fabs(a.z - b.z) > kTolerance;
}

float horizontalDistance(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Fills the places of clusters that don't exist; getPolygonCluster returns the same value for a
// polygon it can't find.
constexpr std::uint16_t kNoCluster = 0xFFFF;

} // namespace

// Both pointers are borrowed and either may be null. Several methods fetch the manager through
// pathFinding() when they find none.
PathFollower::PathFollower(PathFollowerAgent* agent, IPathFinding* manager) : m_agent(agent), m_manager(manager) {}

PathFollower::~PathFollower()
{
    // Gives search slots back to the manager, which would otherwise stay taken. The agent and the
    // manager must therefore still exist when a follower is destroyed.
    clearPath();
}

void PathFollower::reset()
{
    clearPath();
    // Far enough in the past that getRecentDestination finds its time used up.
    m_recentDestinationTime = -9999.0;
    // A negative time marks the curvature as not computed, so getCurvature doesn't hand out the
    // old value.
    m_curvatureTime = -1.0;
    m_curvature = 0.0f;
    restart();
}

// Drops the path and the running searches but keeps the goal, the failed flag and the flags for
// what is still needed. setDestination depends on this: it sets those first and calls this
// afterwards.
void PathFollower::clearPath()
{
    const int owner = m_agent ? m_agent->getBotIndex() : -1;
    if (m_manager) {
        // The slots are released while their numbers are still known, and under the same bot index
        // that acquired them.
        if (m_polygonSlot != -1)
            m_manager->releasePolygonSearch(m_polygonSlot, owner);
        if (m_clusterSlot != -1)
            m_manager->releaseClusterSearch(m_clusterSlot, owner);
    }
    m_polygonSlot = -1;
    m_clusterSlot = -1;
    m_polygonPath.clear();
    m_clusterPath.initialise();
    m_waypoints.clear();
    // The request state follows the search results: 0 nothing asked, 1 still searching, 2 a path
    // is ready; 3 and 4 end a polygon search without one.
    m_requestState = 0;
    m_replanTimer = 0.0;
    m_lastUpdate = 0.0;
    m_current = 0;
    m_skipCredits = 0;
    m_rejoin = false;
    m_active = false;
    m_replanPending = false;
    m_detourObject = -1;
    // The map is taken over before the records are read, since the own record is looked up for
    // m_map.
    if (m_agent && m_agent->hasObject())
        m_map = m_agent->getMap();
    readPathRecords();
    m_remainingLength = kUnknownLength;
}

// Starts stuck detection afresh and clears the failed flag; the path isn't touched.
void PathFollower::restart()
{
    m_stuckTimerStart = m_agent ? m_agent->getGameTime() : 0.0;
    m_pushTime = 0.0;
    m_pushPosition = math::Vec3();
    m_lastMovementInput = 0.0;
    m_failed = false;
    m_stuckReference = math::Vec3();
}

void PathFollower::readPathRecords()
{
    // Both records go back to their defaults first, so without an object the later checks for
    // negative indices see no stale place.
    m_ownRecord = MobilePathRecord();
    m_traceRecord = MobilePathRecord();
    if (!m_agent || !m_agent->hasObject())
        return;
    m_recordMap = m_map;
    m_ownRecord = m_agent->getPathRecord(m_map);
    if (m_manager)
        m_traceRecord = m_agent->getPathRecord(m_manager->getTraceMap());
}

// Tells whether the path was steered by within the last 3 units of game time. getSteeringPoint
// resets the stamp to zero when it is waiting, holding or has arrived, so that those don't count
// as following.
bool PathFollower::isRecentlyUpdated() const
{
    return m_agent && m_agent->getGameTime() - m_lastUpdate < 3.0;
}

void PathFollower::collectNearbyObjects()
{
    m_nearbyObjects.clear();
    if (!m_agent || !m_agent->hasObject())
        return;
    const math::Vec3 centre = m_agent->getPosition();
    m_agent->queryBlockingObjects(m_nearbyObjects, centre, kNearbyRadius, true);
    m_agent->queryBlockingObjects(m_nearbyObjects, centre, kNearbyRadius, false);
}

bool PathFollower::isNearbyObjectAt(const math::Vec3& point) const
{
    if (!m_agent)
        return false;
    for (int handle : m_nearbyObjects) {
        if (m_agent->isObjectAt(handle, point))
            return true;
    }
    return false;
}

// Measures the free room on the mesh beside the object, up to 2, by walking a line of that length
// to one side. A missing object, manager or polygon gives 0, the same as no room.
float PathFollower::lateralClearance(bool left)
{
    if (!m_agent || !m_agent->hasObject())
        return 0.0f;
    if (!m_manager)
        m_manager = pathFinding();
    const int map = m_agent->getMap();
    const MobilePathRecord record = m_agent->getPathRecord(map);
    if (!m_manager || record.idA < 0 || record.idB < 0)
        return 0.0f;
    // The side vector: the forward direction turned a quarter about the
    // vertical, flat.
    const math::Vec3 forward = m_agent->getForward();
    math::Vec3 side(forward.z, 0.0f, -forward.x);
    const float length = side.length();
    // Written as a negated comparison so that NaN is caught too. A forward direction that points
    // straight up or down has no side and ends here.
    if (!(length > 1e-6f))
        return 0.0f;
    // Scales the side to length 2 and mirrors it for the left. Facing (0, 0, 1), the right side is
    // (2, 0, 0) and the left one (-2, 0, 0).
    side = side * ((left ? -2.0f : 2.0f) / length);
    const math::Vec3 from = m_agent->getPosition();
    math::Vec3 reached;
    int last = -1, material = 0;
    // Takes no clearance and ignores steps; it stops at borders and at the avoided material.
    // Reaching the end means the full 2 is free.
    if (m_manager->walkFromObject(record, false, map, from + side, reached, last, m_agent->getVehicleKind(), -1,
                                  0.0f, kAvoidedMaterial, material, false))
        return 2.0f;
    const float dx = reached.x - from.x, dz = reached.z - from.z;
    return std::min(2.0f, std::sqrt(dx * dx + dz * dz));
}

void PathFollower::setRecentDestination(const math::Vec3& point, double time)
{
    m_recentDestination = point;
    m_recentDestinationTime = time;
}

bool PathFollower::getRecentDestination(math::Vec3& point, double& remaining) const
{
    point = m_recentDestination;
    // The destination stays recent for 2.8. Set at time 10 and asked at 11.5, it has 1.3 left; at
    // 13 it has -0.2 and the answer is false. The point is written in both cases.
    remaining = 2.8 - ((m_agent ? m_agent->getGameTime() : 0.0) - m_recentDestinationTime);
    return remaining > 0.0;
}

void PathFollower::setFailed(bool failed)
{
    // An agent that may not fail blocks the change in both directions. Other methods write
    // m_failed directly and aren't held back by this.
    if (m_agent && !m_agent->mayFail())
        return;
    m_failed = failed;
}

// A yes-or-no walk from the own record on the follower's map. It needs a manager and a record that
// was read recently, since the walk starts from the recorded position and not from the live one.
bool PathFollower::walk(const math::Vec3& target, int stepLimit, float clearance, int avoided, bool stepUp)
{
    math::Vec3 reached;
    int last = -1, material = 0;
    return m_manager->walkFromObject(ownRecord(), false, m_map, target, reached, last, m_vehicleKind, stepLimit,
                                     clearance, avoided, material, stepUp);
}

// Destinations.

bool PathFollower::setDestinationPoint(const math::Vec3& point, float arrivalRadius, float slowDownRadius)
{
    if (!m_manager)
        m_manager = pathFinding();
    // These cases set the failed flag. A point that is merely off the mesh, below, only
    // deactivates the follower.
    if (!m_agent || !m_agent->hasObject() || !m_manager || !isFinitePoint(point)) {
        m_active = false;
        m_failed = true;
        return false;
    }
    int polygon = -1, island = -1;
    if (!m_manager->findPolygon(point, m_agent->getMap(), polygon, island, m_agent->getVehicleKind())) {
        m_active = false;
        return false;
    }
    return setDestination(island, polygon, point, arrivalRadius, slowDownRadius);
}

bool PathFollower::setDestination(int island, int polygon, const math::Vec3& point, float arrivalRadius,
                                  float slowDownRadius)
{
    if (!m_manager)
        m_manager = pathFinding();
    if (!m_agent || !m_agent->hasObject() || !m_manager) {
        m_active = false;
        return false;
    }
    if (!isFinitePoint(point)) {
        // A destination that is not a place has no path.
        clearPath();
        // clearPath doesn't touch this flag, so it is set here to stop getSteeringPoint.
        m_failed = true;
        return false;
    }
    m_vehicleMode = m_agent->isVehicleMode();
    const int objectMap = m_agent->getMap();
    const MobilePathRecord own = m_agent->getPathRecord(objectMap);
    // Compared before m_goalPosition is overwritten. Asking for the same goal again doesn't
    // restart the stuck timer, so a caller that repeats its goal can't keep a stuck bot from being
    // noticed.
    if (differs(point, m_goalPosition))
        restart();
    if (m_active && !differs(point, m_goalPosition) && objectMap == m_map &&
        m_agent->getVehicleKind() == m_vehicleKind) {
        // The search for this very goal hasn't finished; starting over would throw away its
        // progress on each call.
        if (m_requestState == 0 || m_requestState == 1)
            return true;
        // resynchronise looks for the bot through m_ownRecord, so the fresh record has to be in
        // place first.
        m_ownRecord = own;
        if (m_current < static_cast<int>(m_waypoints.size()) && m_waypoints[m_current].polygon == own.idB)
            return true;
        const int before = m_current;
        resynchronise();
        // The path is kept if the bot was found further along it, or if it still stands on a
        // polygon at or before the current waypoint.
        if (m_current != before || (m_waypoints.size() > 1 && own.idB >= 0 &&
                                    std::any_of(m_waypoints.begin(), m_waypoints.begin() + m_current + 1,
                                                [&](const PathWaypoint& w) { return w.polygon == own.idB; })))
            return true;
        if (m_waypoints.size() > 1) {
            // The bot has left the path for the same goal. The cluster path is entered again where
            // the bot now is, which saves planning the whole way anew.
            rejoinClusterPath();
            return true;
        }
    }
    // Tested after the path for an unchanged goal had its chance to be kept, so an unknown polygon
    // does no harm while that path is still good.
    if (island == -1 || polygon == -1) {
        m_failed = true;
        return false;
    }
    m_goalPolygon = polygon;
    m_goalPosition = point;
    if (own.idA == -1 || own.idB == -1) {
        m_failed = true;
        return false;
    }
    // A plan stays within one island, so a goal on another one can't be planned. This deactivates
    // without setting the failed flag.
    if (island != own.idA) {
        m_active = false;
        return false;
    }
    m_failed = false;
    m_planIsland = island;
    m_island = island;
    m_startPolygon = own.idB;
    m_startPosition = own.position;
    m_arrivalRadius = arrivalRadius;
    m_slowDownRadius = slowDownRadius;
    m_slowDownSquared = slowDownRadius * slowDownRadius;
    m_map = objectMap;
    m_vehicleKind = m_agent->getVehicleKind();
    m_rejoin = false;
    m_skipCredits = 0;
    m_needsSegment = true;
    const math::Vec3 d = m_goalPosition - m_startPosition;
    const float squared = math::Vec3::dot(d, d);
    // A far goal first gets a coarse path over clusters, and its polygons are then searched
    // stretch by stretch. A near goal is searched in one piece.
    m_needsClusterPath = squared > kClusterPathSquared;
    // Returns the slots of the previous search and empties the lists. It also switches m_active
    // off, hence the line after it, and it must come before tryDirectPath, whose waypoint it would
    // wipe.
    clearPath();
    m_active = true;
    m_objectRadius = m_agent->getRadius();
    int material = 0;
    m_manager->getPolygonMaterial(m_map, m_island, m_goalPolygon, material);
    m_goalMaterial = static_cast<std::uint8_t>(material);
    m_clusterPath.setMap(m_map, m_vehicleKind, m_manager);
    m_clusterPath.island = m_island;
    // Attempted last, once map, kind, island and start are set, because the walk reads them.
    if (squared < kDirectPathSquared)
        tryDirectPath();
    m_islandTree = m_manager->getNavQuadTree(m_map, m_island);
    m_newDestination = true;
    return true;
}

void PathFollower::tryDirectPath()
{
    math::Vec3 reached;
    int last = -1, material = 0;
    // Copies, because walkLine overwrites both with what it finds under the start.
    int startPolygon = m_startPolygon, island = m_island;
    if (!m_manager->walkLine(startPolygon, island, m_map, m_startPosition, m_goalPosition, reached, last,
                             m_vehicleKind, -1, 0.0f, kAvoidedMaterial, material, true))
        return;
    PathWaypoint waypoint;
    waypoint.a = waypoint.b = waypoint.point = m_goalPosition;
    waypoint.polygon = last;
    // The straight line is free, so the goal is the single waypoint. The request counts as
    // finished and no search slot is taken. When the walk fails nothing has been changed, and
    // step() searches as planned.
    m_waypoints.assign(1, waypoint);
    m_goalPolygon = last;
    m_goalMaterial = static_cast<std::uint8_t>(material);
    m_needsSegment = false;
    m_needsClusterPath = false;
    m_current = 0;
    m_requestState = 2;
    computeRemainingLength();
}

// Request progress.

bool PathFollower::step(bool& busy, bool& slotUnavailable)
{
    // Drives the request by at most one search call each time. busy asks to be called again, and
    // slotUnavailable means that the search slots are in use and the same call can be repeated
    // later. False without slotUnavailable is a refusal or a failure.
    busy = false;
    slotUnavailable = false;
    if (!m_manager || m_requestState == 4)
        return false;
    m_newDestination = false;
    if (!m_active)
        return true;
    // rejoinClusterPath has already chosen the start and the cluster point; here the stretch of
    // polygons from there is ordered.
    if (m_rejoin) {
        m_waypoints.clear();
        m_current = 0;
        m_needsSegment = true;
        m_rejoin = false;
    }
    const int owner = m_agent->getBotIndex();
    if (m_needsClusterPath) {
        // The slot is kept over several calls while the search runs and is acquired only when none
        // is held.
        if (m_clusterSlot == -1 && !m_manager->acquireClusterSearch(m_clusterSlot, owner)) {
            slotUnavailable = true;
            return false;
        }
        m_clusterPath.initialise();
        m_clusterPath.setMap(m_map, m_vehicleKind, m_manager);
        m_clusterPath.island = m_island;
        const int result = m_manager->requestClusterPath(m_clusterSlot, m_map, m_island, m_startPolygon,
                                                         m_startPosition, m_goalPolygon, m_goalPosition,
                                                         m_vehicleKind, m_clusterPath);
        m_requestState = result;
        if (result == 1) {
            busy = true;
            return true;
        }
        // The search is over, whatever its result, and the slot goes back at once so that other
        // bots can use it.
        m_manager->releaseClusterSearch(m_clusterSlot, owner);
        m_clusterSlot = -1;
        if (result == 2) {
            m_needsClusterPath = false;
            // Back to 0, because only the coarse half is done. getSteeringPoint goes on waiting,
            // and the next call starts on the polygons.
            m_requestState = 0;
            m_needsSegment = true;
            return true;
        }
        clearPath();
        m_failed = true;
        return false;
    }
    if (m_needsSegment)
        return requestNextSegment(busy, slotUnavailable);
    return true;
}

// Searches the polygons of one stretch of the way. Start, goal and clusters are fixed when the
// slot is acquired and stay the same on the following calls, so that a search spread over many
// calls keeps asking the same question.
bool PathFollower::requestNextSegment(bool& busy, bool& slotUnavailable)
{
    const int owner = m_agent->getBotIndex();
    const bool starting = m_polygonSlot == -1;
    if (starting) {
        if (!m_manager->acquirePolygonSearch(m_polygonSlot, owner)) {
            slotUnavailable = true;
            return false;
        }
        if (m_map != m_manager->getTraceMap())
            m_manager->setVehicleCostFlag(m_polygonSlot, true);
        // The first stretch starts at the bot's planned start, a later one at the last waypoint,
        // so that the pieces join.
        if (m_waypoints.empty()) {
            m_segmentStart = m_startPosition;
            m_segmentStartPolygon = m_startPolygon;
        } else {
            m_segmentStart = m_waypoints.back().point;
            m_segmentStartPolygon = m_waypoints.back().polygon;
        }
        m_segmentClusters.clear();
        m_segmentClusters.insert(m_manager->getPolygonCluster(m_map, m_planIsland, m_segmentStartPolygon));
        int polygon = -1;
        math::Vec3 goal;
        m_segmentEndsAtGoal = false;
        // Aims two cluster points ahead. With firstPoint 0 the stretch ends at point 2, the next
        // one at point 3. When there is no such point, the stretch ends at the goal itself.
        if (m_clusterPath.getPoint(m_clusterPath.firstPoint + 2, goal, polygon, m_manager)) {
            m_segmentGoal = goal;
            m_segmentGoalPolygon = polygon;
        } else {
            m_segmentGoal = m_goalPosition;
            m_segmentGoalPolygon = m_goalPolygon;
            m_segmentEndsAtGoal = true;
        }
        for (int i = 0; i < 3; ++i) {
            const int at = m_clusterPath.firstPoint + i;
            // In the cluster path the polygon field holds a cluster number, which is why it can go
            // in with the results of getPolygonCluster.
            m_segmentClusters.insert(at >= 0 && at < m_clusterPath.size() ? m_clusterPath.points[at].polygon
                                                                          : kNoCluster);
        }
        m_segmentClusters.insert(m_manager->getPolygonCluster(m_map, m_planIsland, m_segmentGoalPolygon));
        // Without a cluster path (a goal within 100 m) the stretch has no
        // clusters to keep to: restricting the search to the start's and
        // the goal's would refuse every way that leaves them.
        if (m_clusterPath.size() > 0)
            m_manager->setAllowedClusters(m_polygonSlot,
                                          std::vector<int>(m_segmentClusters.begin(), m_segmentClusters.end()));
    }
    m_polygonPath.clear();
    const int result = m_manager->requestPolygonPath(m_polygonSlot, m_map, m_planIsland, m_segmentStartPolygon,
                                                     m_segmentStart, m_segmentGoalPolygon, m_segmentGoal,
                                                     m_vehicleKind, m_polygonPath);
    m_requestState = result;
    if (result == 1) {
        busy = true;
        return true;
    }
    // Released on success and on failure alike. The -1 also makes the next call set up a new
    // stretch.
    m_manager->releasePolygonSearch(m_polygonSlot, owner);
    m_polygonSlot = -1;
    if (result == 2) {
        appendPolygonPath();
        // The exact goal is added after the path's own points. Emptying the cluster path then
        // tells getSteeringPoint that no further stretch is to be ordered.
        if (m_segmentEndsAtGoal) {
            PathWaypoint waypoint;
            waypoint.a = waypoint.b = waypoint.point = m_goalPosition;
            waypoint.polygon = m_goalPolygon;
            m_waypoints.push_back(waypoint);
            m_clusterPath.initialise();
        }
        m_failed = false;
        m_islandTree = m_manager->getNavQuadTree(m_map, m_planIsland);
        // Smoothing moves the points first, then the skipping tests walk to the moved points. One
        // skipping call advances a vehicle by at most one waypoint and others by four, so two
        // calls allow two and eight.
        smoothWaypoints();
        skipReachableWaypoints();
        skipReachableWaypoints();
        if (m_clusterPath.size() > 0)
            ++m_clusterPath.firstPoint;
        m_needsSegment = false;
        computeRemainingLength();
        return true;
    }
    // The state keeps the 3 or 4. After a 4, step() refuses further work until clearPath resets
    // the state.
    if (result == 3 || result == 4)
        return false;
    busy = true;
    return true;
}

void PathFollower::appendPolygonPath()
{
    // Entries before the path's current index are left out.
    const int from = std::max(0, static_cast<int>(m_polygonPath.currentIndex));
    const int entries = static_cast<int>(m_polygonPath.entries.size()) - from;
    // The last old waypoint is where the new stretch started, so it is replaced by the new
    // entries. Six waypoints and eight entries give 5 + 8 = 13.
    std::size_t kept = m_waypoints.empty() ? 0 : m_waypoints.size() - 1;
    if (m_current > static_cast<int>(m_waypoints.size()))
        kept = 0;
    m_waypoints.resize(kept + static_cast<std::size_t>(std::max(0, entries)));
    for (int i = 0; i < entries; ++i) {
        const PolygonPathEntry& entry = m_polygonPath.entries[static_cast<std::size_t>(from + i)];
        PathWaypoint& waypoint = m_waypoints[kept + static_cast<std::size_t>(i)];
        waypoint.point = entry.point;
        waypoint.polygon = entry.polygon;
        // A portal of zero width at the point itself, which smoothing leaves alone. getSharedEdge
        // widens it if the two polygons touch; the first entry has no predecessor and stays as it
        // is.
        waypoint.a = waypoint.b = entry.point;
        if (i > 0) {
            const int previous = m_polygonPath.entries[static_cast<std::size_t>(from + i - 1)].polygon;
            m_manager->getSharedEdge(waypoint.a, waypoint.b, m_map, previous, entry.polygon, m_planIsland);
        }
    }
    m_polygonPath.clear();
    if (m_current >= static_cast<int>(m_waypoints.size()))
        m_current = 0;
}

// Pulls each waypoint along its portal toward the straight line between its neighbours, which
// takes the zigzag out of the path. The last waypoint isn't moved, since it is the end of the
// stretch.
void PathFollower::smoothWaypoints()
{
    if (!m_agent->hasObject() || m_waypoints.size() < 2)
        return;
    const math::Vec3 bot = m_agent->getPosition();
    // How far a point should keep from the portal's ends: 0.8 of the object's radius, at least 1.
    // A radius of 2.5 gives 2.
    const float margin = std::max(1.0f, 0.8f * m_objectRadius);
    auto pass = [&](bool withMargin) {
        math::Vec3 previous = bot;
        for (std::size_t i = 0; i + 1 < m_waypoints.size(); ++i) {
            PathWaypoint& w = m_waypoints[i];
            const math::Vec3 next = m_waypoints[i + 1].point;
            // Points within 5 of the bot stay where they are in these passes, so the steering
            // target doesn't jump while the bot is heading for it.
            if (withMargin && horizontalDistance(w.point, bot) < 5.0f) {
                previous = w.point;
                continue;
            }
            // The line previous-next against the portal A-B, in x and z:
            // previous + s (next - previous) = A + t (B - A) gives
            // t = ((A - previous) x l) / (l x e) for l = next - previous
            // and e = B - A.
            const float ex = w.b.x - w.a.x, ez = w.b.z - w.a.z;
            const float lx = next.x - previous.x, lz = next.z - previous.z;
            const float denominator = lx * ez - lz * ex;
            const float length = std::sqrt(ex * ex + ez * ez);
            // Skips a line parallel to the portal and a portal without width; both would divide by
            // zero.
            if (std::fabs(denominator) > 1e-9f && length > 1e-6f) {
                const float sx = w.a.x - previous.x, sz = w.a.z - previous.z;
                // In x and z, with previous (0, 0), next (10, 0), A (5, -2) and B (5, 6): the
                // denominator is 10 * 8 = 80, t = (0 + 2 * 10) / 80 = 0.25, and the point becomes
                // (5, 0), on the line.
                float t = (sx * lz - sz * lx) / denominator;
                if (withMargin) {
                    // At most half the portal, so the two limits can't cross. In a portal of width
                    // 10 with margin 1, t = 0.02 lies 0.2 from A and becomes 0.1; a portal
                    // narrower than twice the margin puts the point in its middle.
                    const float wmargin = std::min(margin, length / 2.0f);
                    if (t * length < wmargin)
                        t = wmargin / length;
                    else if (t * length > length - wmargin)
                        t = 1.0f - wmargin / length;
                    t = std::min(t, 1.0f);
                    w.point = w.a + (w.b - w.a) * t;
                } else if (t >= 0.0f && t <= 1.0f) {
                    w.point = w.a + (w.b - w.a) * t;
                }
            }
            // The next portal is judged from the point just moved, so a pass carries each change
            // forward but sees the following point in its old place. This is why a single pass
            // isn't enough.
            previous = w.point;
        }
    };
    pass(true);
    pass(true);
    // Without the margin the point goes to the true crossing if the line passes through the
    // portal; otherwise it keeps its place from the passes before.
    pass(false);
}

// Moves on to later waypoints that can be reached in a straight walk, then checks that the current
// one still can. A failed check only sets m_replanPending, on which getSteeringPoint acts.
void PathFollower::skipReachableWaypoints()
{
    if (m_requestState != 2 || !m_agent->hasObject())
        return;
    readPathRecords();
    if (m_ownRecord.idA < 0 || m_ownRecord.idB < 0 || m_waypoints.empty())
        return;
    const bool vehicle = isVehicle();
    const float clearance = vehicle ? 0.5f : 0.0f;
    const math::Vec3 bot = m_agent->getPosition();
    // Skipping is tried when the bot is close to its current waypoint and no credits are left.
    // Credits hold it back until enough waypoints have been passed.
    if (m_skipCredits <= 0 && m_current < static_cast<int>(m_waypoints.size()) &&
        (m_waypoints[m_current].point - bot).length() < (vehicle ? 10.0f : 20.0f)) {
        const int most = vehicle ? 1 : 4;
        for (int skipped = 0; skipped < most && m_current + 1 < static_cast<int>(m_waypoints.size()); ++skipped) {
            // The mesh does not know the object a detour goes round.
            if (m_waypoints[m_current].detour)
                break;
            // Short step limits keep these frequent tests cheap: 8 polygons for vehicles, 30 for
            // others. The first waypoint that can't be reached directly ends the loop.
            if (!walk(m_waypoints[m_current + 1].point, vehicle ? 8 : 30, clearance, kAvoidedMaterial, true))
                break;
            ++m_current;
        }
    }
    // More lenient than the test for skipping: no material is avoided and 1000 polygons may be
    // crossed, since this asks whether the waypoint can be reached at all.
    if (m_current < static_cast<int>(m_waypoints.size()) &&
        !walk(m_waypoints[m_current].point, 1000, clearance, -1, true))
        m_replanPending = true;
}

bool PathFollower::isWaypointReached(int index) const
{
    const PathWaypoint& w = m_waypoints[static_cast<std::size_t>(index)];
    const math::Vec3 bot = m_agent->getPosition();
    const bool vehicle = isVehicle();
    // A detour point has a test of its own, and the height and radius rules below don't apply to
    // it.
    if (w.detour)
        return isDetourPassed(w, bot);
    // The distance below is flat, so this keeps a waypoint on the floor above or below from
    // counting as reached.
    if (std::fabs(w.point.y - bot.y) > (vehicle ? 3.0f : 5.0f))
        return false;
    float radius = vehicle ? 0.5f : std::max(1.0f, m_arrivalRadius);
    // The last waypoint of the list is reached within the object's own radius too. With arrival
    // radius 0.3 and object radius 1.4, a point on the way needs 1.0 and the last one 1.4.
    if (!vehicle && index + 1 == static_cast<int>(m_waypoints.size()))
        radius = std::max(radius, m_objectRadius);
    return horizontalDistance(w.point, bot) <= radius;
}

// Moves the current waypoint forward when the bot is found on a later polygon of its path, for
// instance after it cut a corner. It goes by m_ownRecord, so that must be fresh.
void PathFollower::resynchronise()
{
    const int polygon = m_ownRecord.idB;
    const int count = static_cast<int>(m_waypoints.size());
    if (count <= 1 || polygon < 0)
        return;
    // The bot is going round an object; jumping ahead would drop the detour.
    if (m_current < count && m_waypoints[m_current].detour)
        return;
    // A polygon at or before the current waypoint means the bot is where it should be. Checking
    // this first keeps a path that crosses the same polygon twice from jumping to the second
    // crossing.
    for (int i = 0; i <= std::min(m_current, count - 1); ++i)
        if (m_waypoints[i].polygon == polygon)
            return;
    for (int i = m_current + 1; i < std::min(count, m_current + 21); ++i)
        if (m_waypoints[i].polygon == polygon) {
            // The waypoints jumped over count against the credits. From 3 to 7 takes four away, so
            // 5 becomes 1. The search looks at most 20 waypoints ahead.
            m_skipCredits = std::max(0, m_skipCredits - (i - m_current));
            m_current = i;
            return;
        }
}

// Takes up the cluster path from the bot's present place after it has left its waypoints. With
// fewer than two cluster points there is nothing to go back to, and the path is dropped.
void PathFollower::rejoinClusterPath()
{
    if (m_clusterPath.size() < 2) {
        clearPath();
        return;
    }
    readPathRecords();
    m_clusterPath.firstPoint = 0;
    // Emptied so that the next stretch starts from the position stored below and not from an old
    // waypoint.
    m_waypoints.clear();
    m_current = 0;
    m_startPolygon = m_ownRecord.idB;
    m_island = m_ownRecord.idA;
    m_startPosition = m_ownRecord.position;
    m_rejoin = true;
    const std::uint16_t cluster = m_manager->getPolygonCluster(m_map, m_island, m_startPolygon);
    // Best is a point in the bot's own cluster. Failing that, the second loop takes the first
    // point whose cluster has a portal to it. If neither exists, clearPath also takes back
    // m_rejoin.
    for (int i = 0; i < m_clusterPath.size(); ++i)
        if (m_clusterPath.points[i].polygon == cluster) {
            m_clusterPath.firstPoint = i;
            return;
        }
    for (int i = 0; i < m_clusterPath.size(); ++i)
        if (m_manager->findPortalTo(m_map, m_island, m_clusterPath.points[i].polygon, cluster)) {
            m_clusterPath.firstPoint = i;
            return;
        }
    clearPath();
}

// Steering.

bool PathFollower::getSteeringPoint(math::Vec3& point, bool& arrived, bool& noPath)
{
    // False means there is nothing to steer by. True comes with a point, or with noPath set and
    // the point unchanged while a path is still being prepared or the bot should hold. On arrival
    // the point is still written, so the caller has to look at the flags first.
    arrived = false;
    noPath = false;
    if (m_failed || !m_active || !m_agent || !m_agent->hasObject())
        return false;
    const double now = m_agent->getGameTime();
    m_lastUpdate = now;
    // No finished path is being followed yet, so isRecentlyUpdated shouldn't count this call.
    if (m_requestState == 0 || m_requestState == 1)
        m_lastUpdate = 0.0;
    const int count = static_cast<int>(m_waypoints.size());
    // Waits for a search. A stretch still outstanding doesn't stop the bot as long as it has
    // waypoints left to follow.
    if (m_needsClusterPath || m_rejoin || (m_needsSegment && m_current >= count) || count == 0) {
        noPath = true;
        return true;
    }
    // A vehicle engaged with an enemy does not drive on at a polygon of
    // material 4.
    if (m_vehicleMode && m_agent->isEngagedWithEnemy()) {
        const int polygon = count < 2 ? m_goalPolygon : m_waypoints[std::min(m_current, count - 1)].polygon;
        int material = -1;
        if (m_manager->getPolygonMaterial(m_map, m_planIsland, polygon, material) && material == kHoldMaterial) {
            noPath = true;
            m_lastUpdate = 0.0;
            return true;
        }
    }
    // isStuck left this marker to ask for a push. The action input is pressed here, and the real
    // time replaces the marker so that isStuck can let go of it later.
    if (m_pushTime == kPushAgain) {
        m_agent->setActionInput(1.0f);
        m_pushTime = now;
    }
    if (m_current >= count)
        m_current = count - 1;
    if (isWaypointReached(m_current)) {
        if (m_current + 1 >= count) {
            // The marker in the remaining length is left alone by computeRemainingLength, so the
            // arrival stays visible until the path is cleared.
            m_lastUpdate = 0.0;
            m_remainingLength = kArrivedLength;
            restart();
            arrived = true;
        } else {
            ++m_current;
            // Passing a waypoint uses up one credit; at zero, skipReachableWaypoints may skip
            // again.
            --m_skipCredits;
        }
    }
    const int remaining = count - m_current;
    // Orders the next stretch before the waypoints run out: under 30 of length left, ten or fewer
    // waypoints left, or the bot's waypoint lies in the cluster the window has come to. This way
    // the bot needn't stop and wait for it.
    if (m_waypointLength < 30.0f || remaining <= 10 ||
        (m_clusterPath.firstPoint < m_clusterPath.size() &&
         m_manager->getPolygonCluster(m_map, m_planIsland, m_waypoints[m_current].polygon) ==
             m_clusterPath.points[m_clusterPath.firstPoint].polygon)) {
        if (m_clusterPath.firstPoint < m_clusterPath.size() && !m_needsSegment) {
            m_needsSegment = true;
            // Keeps the current waypoint and ten more; with 40 waypoints at index 4, the list is
            // cut to 15. The next stretch then starts from the last one kept.
            if (static_cast<int>(m_waypoints.size()) > m_current + 11)
                m_waypoints.resize(static_cast<std::size_t>(m_current + 11));
        }
    }
    // A copy, since resynchronise may move the index and rejoinClusterPath empties the list.
    const math::Vec3 target = m_waypoints[m_current].point;
    // Steering goes on during the search for a follow-up stretch, when the state is 0 or 1
    // although older waypoints are still good.
    if (m_requestState != 2 && !(m_needsSegment && (m_requestState == 0 || m_requestState == 1)))
        return false;
    readPathRecords();
    resynchronise();
    if (m_replanPending) {
        if (now - m_replanTimer > (isVehicle() ? 2.0 : 0.5)) {
            m_replanPending = false;
            m_skipCredits = 0;
            rejoinClusterPath();
            // The waypoints are gone now; the old target keeps the bot moving until the new
            // stretch arrives.
            point = target;
            return true;
        }
        m_replanTimer = now;
    }
    point = m_waypoints.empty() ? target : m_waypoints[std::min<std::size_t>(m_current, m_waypoints.size() - 1)].point;
    return true;
}

bool PathFollower::getNextWaypointPoint(math::Vec3& point) const
{
    if (m_current + 1 >= static_cast<int>(m_waypoints.size()))
        return false;
    point = m_waypoints[static_cast<std::size_t>(m_current + 1)].point;
    return true;
}

// Answers for any goal without changing the current path: from that path if it leads there,
// otherwise by testing one straight line. No search is started, so a goal behind a corner gives
// false.
bool PathFollower::findWayToward(const math::Vec3& goal, int map, math::Vec3& next)
{
    if (!m_manager)
        m_manager = pathFinding();
    if (!m_agent || !m_agent->hasObject() || !m_manager || !isFinitePoint(goal) || map != m_agent->getMap())
        return false;
    const int count = static_cast<int>(m_waypoints.size());
    if (m_active && !m_failed && m_requestState == 2 && map == m_map && !differs(goal, m_goalPosition) &&
        m_current >= 0 && m_current < count) {
        next = m_waypoints[static_cast<std::size_t>(m_current)].point;
        return true;
    }
    const MobilePathRecord own = m_agent->getPathRecord(map);
    if (own.idA < 0 || own.idB < 0 || !isFinitePoint(own.position))
        return false;
    const math::Vec3 d = goal - own.position;
    // Limits the test to goals near enough for a direct path. The negated comparison also turns
    // NaN away.
    if (!(math::Vec3::dot(d, d) < kDirectPathSquared))
        return false;
    const int kind = m_agent->getVehicleKind();
    int goalPolygon = -1, goalIsland = -1;
    if (!m_manager->findPolygon(goal, map, goalPolygon, goalIsland, kind) || goalIsland != own.idA)
        return false;
    // walkLine overwrites its start polygon and island, so it is given copies.
    int start = own.idB, island = own.idA, last = -1, material = 0;
    math::Vec3 reached;
    if (!m_manager->walkLine(start, island, map, own.position, goal, reached, last, kind, -1, 0.0f, kAvoidedMaterial,
                             material, true))
        return false;
    next = goal;
    return true;
}

// Finds the first waypoint, from the current one on, that is farther away than the given distance,
// measured flat. If none is, the last one is used, and without waypoints the point itself. The
// result is the caller's out object, so the reference lives as long as that.
const PathWaypoint& PathFollower::getLookAheadPoint(const math::Vec3& from, float distance, PathWaypoint& out) const
{
    out = PathWaypoint();
    if (m_waypoints.empty()) {
        out.a = out.b = out.point = from;
        return out;
    }
    for (std::size_t i = static_cast<std::size_t>(std::max(0, m_current)); i < m_waypoints.size(); ++i)
        if (horizontalDistance(m_waypoints[i].point, from) > distance) {
            out = m_waypoints[i];
            return out;
        }
    out = m_waypoints.back();
    return out;
}

// Gives the largest turn, in radians and without sign, between the object's heading and the path's
// legs within reach ahead.
bool PathFollower::getCurvature(float& angle, float factor)
{
    const double now = m_agent ? m_agent->getGameTime() : 0.0;
    // The value is kept for 0.5 of game time. Within that time the factor is ignored, so callers
    // with different factors get the same answer.
    if (m_curvatureTime >= 0.0 && now - m_curvatureTime < 0.5) {
        angle = m_curvature;
        return true;
    }
    angle = 0.0f;
    if (!m_agent || !m_agent->hasObject() || m_current >= static_cast<int>(m_waypoints.size()))
        return false;
    const math::Vec3 position = m_agent->getPosition();
    const math::Vec3 forward = m_agent->getForward();
    const float heading = std::atan2(forward.x, forward.z);
    // Looks further ahead at speed: speed 10 with factor 1.5 reaches 15, and a slow or standing
    // object still looks 3 ahead.
    const float reach = std::max(3.0f, m_agent->getSpeed() * factor);
    float distance = (m_waypoints[m_current].point - position).length();
    float largest = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(m_current); i < m_waypoints.size(); ++i) {
        const math::Vec3 from = i == 0 ? position : m_waypoints[i - 1].point;
        const math::Vec3 d = m_waypoints[i].point - from;
        if (i > static_cast<std::size_t>(m_current))
            distance += d.length();
        // The leg to the current waypoint is counted however far away it is; later legs count
        // while the distance to their end is below the reach.
        if (distance >= reach && i > static_cast<std::size_t>(m_current))
            break;
        // Two points above each other give no direction; atan2 would report zero, as if the leg
        // ran along z.
        if (d.x == 0.0f && d.z == 0.0f)
            continue;
        float a = std::atan2(d.x, d.z) - heading;
        // Brings the difference into the half circle on either side. A heading of 170 degrees and
        // a leg at -170 give -340, which becomes 20 and not a near full turn.
        while (a > 3.14159265f)
            a -= 6.2831853f;
        while (a < -3.14159265f)
            a += 6.2831853f;
        largest = std::max(largest, std::fabs(a));
    }
    m_curvature = largest;
    m_curvatureTime = now;
    angle = largest;
    return true;
}

void PathFollower::followTargetObject(const MobilePathRecord& target)
{
    // Allowed once the path is complete to its end: no search is due, the cluster path is used up
    // and the target stands on the planned island. Earlier, the last waypoint would be the end of
    // a stretch and not the goal.
    if (m_waypoints.empty() || m_needsClusterPath || m_needsSegment ||
        m_clusterPath.firstPoint < m_clusterPath.size() || target.idA != m_planIsland || target.idB < 0 ||
        !isFinitePoint(target.position))
        return;
    PathWaypoint& last = m_waypoints.back();
    // Only the end of the path follows the target; the waypoints before it stay, and so does
    // m_goalPosition, by which setDestination recognises its goal.
    last.a = last.b = last.point = target.position;
    last.polygon = target.idB;
}

// Monitoring.

void PathFollower::monitor()
{
    if (!m_agent || !m_agent->hasObject() || !m_manager)
        return;
    // Comes first because it reads the path records again, which pushTest uses further down, and
    // because the length is to be computed for the waypoint it settles on.
    skipReachableWaypoints();
    avoidReportedBlocker();
    computeRemainingLength();
    if (m_requestState == 2) {
        bool blocked = false;
        for (const PathWaypoint& w : m_waypoints) {
            int material = -1;
            // A polygon that can be looked up and has material 0 blocks the path, so the material
            // of a waypoint's polygon may change after planning and still be noticed here.
            if (w.polygon >= 0 && m_manager->getPolygonMaterial(m_map, m_planIsland, w.polygon, material) &&
                material == 0) {
                blocked = true;
                break;
            }
        }
        // A blocked path is dropped without marking a failure, while a stuck bot fails, if its
        // agent may. After clearPath the state is no longer 2, so the push test below is skipped
        // as well.
        if (blocked)
            clearPath();
        else if (isStuck())
            setFailed(true);
    }
    if (isVehicle() && m_requestState == 2)
        pushTest();
}

bool PathFollower::isStuck()
{
    const double now = m_agent->getGameTime();
    // Lets go of the action input some time after a push: pressed at 20.0, it is released by calls
    // between 20.4 and 21.5.
    if (now - m_pushTime > 0.4 && now - m_pushTime < 1.5)
        m_agent->setActionInput(0.0f);
    if (m_waypoints.empty() || m_requestState != 2)
        return false;
    const bool vehicle = isVehicle();
    const float input = m_agent->getStrongestMovementInput();
    if (input > 0.1f) {
        m_lastMovementInput = now;
    } else if (now - m_lastMovementInput > (vehicle ? 0.1 : 0.5)) {
        m_stuckTimerStart = now;
        m_failed = false;
        return false;
    }
    const math::Vec3 position = m_agent->getPosition();
    // Real progress: the bot has left the circle about its reference point, which moves along with
    // it. Rocking back and forth within 2 or 4 units doesn't count.
    if ((position - m_stuckReference).length() > (vehicle ? 2.0f : 4.0f)) {
        m_stuckReference = position;
        m_stuckTimerStart = now;
        m_failed = false;
        return false;
    }
    // Before giving up, a vehicle that tries to move but stays put is pushed. The push needs two
    // readings at the same spot, so the first one only stores the position; a push at most 2.0 ago
    // has to take effect first.
    if (vehicle && now - m_stuckTimerStart > 0.5 && now - m_pushTime > 2.0) {
        if ((position - m_pushPosition).length() < 0.001f)
            m_pushTime = kPushAgain;
        m_pushPosition = position;
    }
    // The time without progress after which the bot counts as stuck: 10 for vehicles, 20 for
    // others.
    return now - m_stuckTimerStart > (vehicle ? 10.0 : 20.0);
}

// Presses the action input when a vehicle under way has a near-vertical rise just ahead on its
// line to the current waypoint.
void PathFollower::pushTest()
{
    if (m_agent->getStrongestMovementInput() < 0.2f || m_current >= static_cast<int>(m_waypoints.size()))
        return;
    const math::Vec3 position = m_agent->getPosition();
    math::Vec3 direction = m_waypoints[m_current].point - position;
    // A waypoint below the vehicle is looked at level, so the probe doesn't point into the ground;
    // one above keeps its rise.
    direction.y = std::max(0.0f, direction.y);
    const float length = direction.length();
    if (length <= 0.0f)
        return;
    direction = direction / length;
    // Looks ahead by half the speed, at least 0.5: speed 6 probes 3 units on.
    const math::Vec3 probe = position + direction * std::max(0.5f, m_agent->getSpeed() * 0.5f);
    if (m_manager->hasSteepClimb(m_ownRecord, m_map, probe)) {
        m_agent->setActionInput(1.0f);
        m_pushTime = m_agent->getGameTime();
    }
}

void PathFollower::computeRemainingLength()
{
    if (m_waypoints.empty() || m_current >= static_cast<int>(m_waypoints.size()) || !m_agent->hasObject())
        return;
    // Holds the legs between the waypoints, without the one from the bot to the current waypoint.
    // getSteeringPoint compares it with 30 to order the next stretch in time.
    m_waypointLength = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(m_current) + 1; i < m_waypoints.size(); ++i)
        m_waypointLength += (m_waypoints[i].point - m_waypoints[i - 1].point).length();
    float length = (m_waypoints[m_current].point - m_agent->getPosition()).length() + m_waypointLength;
    math::Vec3 previous = m_waypoints.back().point;
    // The part not yet searched in polygons is estimated by straight lines between the cluster
    // points that remain.
    for (int i = m_clusterPath.firstPoint; i < m_clusterPath.size(); ++i) {
        math::Vec3 p;
        int polygon = -1;
        // A cluster point without a position is left out, and the next leg runs from the last one
        // that had one.
        if (!m_clusterPath.getPoint(i, p, polygon, m_manager))
            continue;
        length += (p - previous).length();
        previous = p;
    }
    // After arrival the marker stays, so that a later call from monitor doesn't turn it back into
    // a small distance.
    if (m_remainingLength != kArrivedLength)
        m_remainingLength = length;
}

} // namespace ai
