#pragma once
// One bot's way to a destination: plans it over the bot's path-finding map
// (a straight walk when the goal is near and open, else a cluster path and
// polygon segments of a few clusters at a time), turns the polygon paths
// into waypoints on the portals between polygons, smooths them, hands the
// movement statements one steering point at a time, skips waypoints that
// can be reached directly, notices when the bot is stuck or its way is
// blocked, and plans again.

#include "AI/AIPathFinding/NavMesh/NavPath.h"
#include "AI/AIPathFinding/NavMesh/PolygonPath.h"
#include "AI/Main/MobileInformation.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <set>
#include <vector>

namespace ai {

class IPathFinding;
class NavQuadTree;
class PathFollowerAgent;

struct PathWaypoint {
    math::Vec3 a;     // portal end A
    math::Vec3 b;     // portal end B
    math::Vec3 point; // where the bot is steered, on A-B
    std::int32_t polygon = -1;
    // Set on a point beside an object that stands in the way: the bot
    // steers round it before going on.
    bool detour = false;
};

class PathFollower {
public:
    static constexpr float kDirectPathSquared = 40000.0f;
    static constexpr float kClusterPathSquared = 10000.0f;
    static constexpr float kUnknownLength = 9999999.0f;
    static constexpr float kArrivedLength = 100000000.0f;
    static constexpr double kPushAgain = -666.0;
    static constexpr float kNearbyRadius = 50.0f;
    // The material the follower's line walks avoid.
    static constexpr int kAvoidedMaterial = 5;
    // The material at which a vehicle engaged with an enemy holds.
    static constexpr int kHoldMaterial = 4;
    // What a body keeps between itself and an object it goes round.
    static constexpr float kDetourMargin = 1.5f;

    PathFollower(PathFollowerAgent* agent, IPathFinding* manager);
    ~PathFollower();
    PathFollower(const PathFollower&) = delete;
    PathFollower& operator=(const PathFollower&) = delete;

    void reset();
    void clearPath();
    void restart();
    // Request progress, once per frame.
    bool step(bool& busy, bool& slotUnavailable);
    // Stuck and blocked detection, once per frame.
    void monitor();
    bool isRecentlyUpdated() const;
    bool acceptsExtraUpdate() const { return true; }
    // The objects within 50 m of the bot that may block its way.
    void collectNearbyObjects();
    bool isNearbyObjectAt(const math::Vec3& point) const;
    const std::vector<int>& getNearbyObjects() const { return m_nearbyObjects; }
    // How far the bot can go sideways (left or right) over the mesh, up to
    // 2 (twice its side vector); 0 without its object or path record.
    float lateralClearance(bool left);
    // The start position a new plan measures from (the bot's position when
    // it gets a new waypoint order).
    void setStartPosition(const math::Vec3& position) { m_startPosition = position; }
    void setRecentDestination(const math::Vec3& point, double time);
    bool getRecentDestination(math::Vec3& point, double& remaining) const;

    bool setDestination(int island, int polygon, const math::Vec3& point, float arrivalRadius, float slowDownRadius);
    bool setDestinationPoint(const math::Vec3& point, float arrivalRadius, float slowDownRadius);
    bool getSteeringPoint(math::Vec3& point, bool& arrived, bool& noPath);
    bool getNextWaypointPoint(math::Vec3& point) const;
    // The next point of a way to the goal on the map, without changing the
    // plan: the current waypoint while the follower holds a ready path to
    // that goal, else the goal itself when the straight walk to it over
    // open ground reaches it (within 200 m); false otherwise, and for
    // another map than the bot's own.
    bool findWayToward(const math::Vec3& goal, int map, math::Vec3& next);
    const PathWaypoint& getLookAheadPoint(const math::Vec3& from, float distance, PathWaypoint& out) const;
    bool getCurvature(float& angle, float factor);
    // The target's current position and polygon become the last waypoint
    // while the plan's last stretch lies on the target's island.
    void followTargetObject(const MobilePathRecord& target);
    void setFailed(bool failed);

    bool isFailed() const { return m_failed; }
    bool isActive() const { return m_active; }
    bool isPathValid() const { return m_active && !m_failed && m_requestState != 3 && m_requestState != 4; }
    math::Vec3 getDestination() const { return m_goalPosition; }
    float getRemainingLength() const { return m_remainingLength; }
    int getRequestState() const { return m_requestState; }
    bool hasNewDestination() const { return m_newDestination; }
    bool needsClusterPath() const { return m_needsClusterPath; }
    bool needsSegment() const { return m_needsSegment; }
    bool isReplanPending() const { return m_replanPending; }
    const std::vector<PathWaypoint>& getWaypoints() const { return m_waypoints; }
    int getCurrent() const { return m_current; }
    const NavPath& getClusterPath() const { return m_clusterPath; }
    const std::set<std::uint16_t>& getSegmentClusters() const { return m_segmentClusters; }
    int getGoalPolygon() const { return m_goalPolygon; }
    // The object the current detour goes round (-1 none).
    int getDetourObject() const { return m_detourObject; }

private:
    bool isVehicle() const { return m_vehicleMode; }
    void readPathRecords();
    MobilePathRecord ownRecord() const { return m_ownRecord; }
    void tryDirectPath();
    bool requestNextSegment(bool& busy, bool& slotUnavailable);
    void appendPolygonPath();
    void smoothWaypoints();
    void skipReachableWaypoints();
    bool isWaypointReached(int index) const;
    void resynchronise();
    void rejoinClusterPath();
    bool isStuck();
    void pushTest();
    void computeRemainingLength();
    bool walk(const math::Vec3& target, int stepLimit, float clearance, int avoided, bool stepUp);
    // A waypoint beside the object the ground steering reports in the way
    // of the current waypoint (PathFollowerDetour.cpp).
    void avoidReportedBlocker();
    bool isDetourPassed(const PathWaypoint& detour, const math::Vec3& bot) const;

    PathFollowerAgent* m_agent;
    IPathFinding* m_manager;
    float m_arrivalRadius = 2.0f;
    float m_slowDownRadius = 2.0f;
    float m_slowDownSquared = 4.0f;
    std::int32_t m_island = -1;
    std::int32_t m_startPolygon = -1;
    math::Vec3 m_startPosition;
    std::int32_t m_goalPolygon = -1;
    std::uint8_t m_goalMaterial = 0;
    math::Vec3 m_goalPosition;
    std::int32_t m_requestState = 0;
    NavQuadTree* m_islandTree = nullptr;
    bool m_needsSegment = false;
    PolygonPath m_polygonPath;
    std::int32_t m_polygonSlot = -1;
    std::int32_t m_map = 0;
    std::int32_t m_vehicleKind = -1;
    std::vector<int> m_nearbyObjects;
    std::vector<PathWaypoint> m_waypoints;
    std::int32_t m_planIsland = -1;
    std::int32_t m_current = 0;
    bool m_needsClusterPath = false;
    NavPath m_clusterPath;
    std::int32_t m_clusterSlot = -1;
    std::set<std::uint16_t> m_segmentClusters;
    double m_stuckTimerStart = 0.0;
    double m_lastMovementInput = 0.0;
    double m_replanTimer = 0.0;
    double m_pushTime = 0.0;
    math::Vec3 m_pushPosition;
    float m_remainingLength = kUnknownLength;
    bool m_failed = false;
    bool m_active = false;
    bool m_replanPending = false;
    bool m_rejoin = false;
    MobilePathRecord m_ownRecord;
    MobilePathRecord m_traceRecord;
    std::int32_t m_recordMap = -1;
    float m_objectRadius = 0.0f;
    bool m_vehicleMode = false;
    std::int32_t m_skipCredits = 0;
    double m_lastUpdate = 0.0;
    math::Vec3 m_recentDestination;
    double m_recentDestinationTime = -9999.0;
    math::Vec3 m_stuckReference;
    double m_curvatureTime = -1.0;
    float m_curvature = 0.0f;
    float m_waypointLength = 0.0f;
    bool m_newDestination = false;
    math::Vec3 m_segmentStart;
    math::Vec3 m_segmentGoal;
    std::int32_t m_segmentStartPolygon = -1;
    std::int32_t m_segmentGoalPolygon = -1;
    bool m_segmentEndsAtGoal = false;
    std::int32_t m_detourObject = -1;
};

} // namespace ai
