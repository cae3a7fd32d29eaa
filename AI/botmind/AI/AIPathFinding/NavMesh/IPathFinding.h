#pragma once
// The path-finding manager as bots, behaviours and the game-side couriers
// use it: search slots and path requests at the polygon and cluster level,
// position queries on the maps, obstacles and the time-sliced update.
//
// Path requests answer 1 (running), 2 (found; the result appended to the
// caller's record), 3 (failed) or 4 (an island or polygon of -1).

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ai {

class ClusterGraph;
class NavPath;
class NavQuadTree;
class PolygonPath;
struct MobilePathRecord;

class IPathFinding {
public:
    virtual ~IPathFinding() = default;
    virtual int getTraceMap() = 0;
    virtual bool reset() = 0;
    virtual void resetObstacles() = 0;
    virtual void disableSearches() = 0;
    virtual void enableSearches() = 0;
    virtual bool areSearchesDisabled() = 0;
    virtual bool isIdle() = 0;
    virtual int requestPolygonPath(int slot, int map, int island, int startPolygon, const math::Vec3& start,
                                   int goalPolygon, const math::Vec3& goal, int kind, PolygonPath& path) = 0;
    virtual int requestClusterPath(int slot, int map, int island, int startPolygon, const math::Vec3& start,
                                   int goalPolygon, const math::Vec3& goal, int kind, NavPath& path) = 0;
    // Navigation queries on one map. Islands, polygons and maps are
    // indices, -1 meaning none; failure is false, -1 or material 0.
    virtual bool isValidPositionOnIslandWithTolerance(int map, int kind, const math::Vec3& point, int island,
                                                      bool ignoreMaterials, std::uint8_t tolerance) = 0;
    virtual bool isValidPositionOnIsland(int map, int kind, const math::Vec3& point, int island,
                                         bool ignoreMaterials) = 0;
    // True for a negative map; otherwise when an island of the map has a
    // polygon under the point for the kind (not of material 5 unless
    // materials are ignored). height gets the vertical distance found.
    virtual bool isValidPosition(int map, int kind, const math::Vec3& point, bool ignoreMaterials,
                                 float& height) = 0;
    virtual bool findPolygonWithHint(const math::Vec3& point, int map, int& polygon, int& island, int hintPolygon,
                                     int hintIsland, int kind, float& height) = 0;
    virtual bool findPolygon(const math::Vec3& point, int map, int& polygon, int& island, int kind) = 0;
    virtual bool getPolygonOutline(std::vector<math::Vec3>& list, int map, int polygon, int island) = 0;
    virtual bool findPolygonOutline(std::vector<math::Vec3>& list, int map, const math::Vec3& point, int& polygon,
                                    int& island, int kind) = 0;
    virtual bool findPolygonOutlineAt(std::vector<math::Vec3>& list, int map, const math::Vec3& point,
                                      int kind) = 0;
    virtual void collectPolygonsNear(std::vector<int>& list, int map, int island, int polygon,
                                     const math::Vec3& centre, float radius) = 0;
    virtual void collectPolygonsNearWith(std::vector<int>& list, int map, int island, int polygon,
                                         const math::Vec3& p0, const math::Vec3& p1, const math::Vec3& p2) = 0;
    virtual bool findPolygonOnIsland(const math::Vec3& point, int map, int& polygon, int island, int kind) = 0;
    virtual bool getPolygonMaterial(int map, int island, int polygon, int& material) = 0;
    virtual bool getMaterialAt(const math::Vec3& point, int map, int kind, int& material) = 0;
    virtual bool setPolygonMaterial(int map, int island, int polygon, int material) = 0;
    virtual NavQuadTree* getNavQuadTree(int map, int island) = 0;
    virtual ClusterGraph* getClusterGraph(int map, int island) = 0;
    virtual math::Vec3 getPolygonCentre(math::Vec3& centre, int map, int polygon, int island) = 0;
    virtual bool getSharedEdge(math::Vec3& a, math::Vec3& b, int map, int polygon, int neighbour, int island) = 0;
    virtual bool crossPolygon(math::Vec3& exit, int map, int polygon, int island, const math::Vec3& start,
                              const math::Vec3& direction, int& edge) = 0;
    virtual std::uint16_t getPolygonCluster(int map, int island, int polygon) = 0;
    virtual bool findPortalTo(int map, int island, int cluster, int neighbour) = 0;
    // One step of the cluster's portal-cost computation (progress is the
    // pair and class, slot -1 to start); true when the cluster is done.
    virtual bool computeNextPortalCost(std::uint16_t progress[3], int& slot, int map, int island,
                                       int cluster) = 0;
    // Straight walks from a start polygon towards a target over at most
    // stepLimit polygons (-1: 1000). clearance 0 is none; avoidedMaterial
    // -1 avoids none (7 counts as 5 or 6); material gets the last one
    // entered.
    virtual bool walkFromObject(const MobilePathRecord& record, bool useTraceMap, int ownMap,
                                const math::Vec3& target, math::Vec3& reached, int& lastPolygon, int kind,
                                int stepLimit, float clearance, int avoidedMaterial, int& material,
                                bool detectStepUp) = 0;
    virtual bool walkLine(int& startPolygon, int& island, int map, const math::Vec3& start, const math::Vec3& target,
                          math::Vec3& reached, int& lastPolygon, int kind, int stepLimit, float clearance,
                          int avoidedMaterial, int& material, bool detectStepUp) = 0;
    virtual bool walkLineFrom(int map, const math::Vec3& start, const math::Vec3& target, math::Vec3& reached,
                              int& lastPolygon, int kind, int stepLimit, float clearance, int avoidedMaterial,
                              int& material, bool detectStepUp) = 0;
    virtual bool hasSteepClimb(const MobilePathRecord& record, int map, const math::Vec3& target) = 0;
    virtual bool findFirstPointOnMesh(int& polygon, int& island, math::Vec3& point, int map,
                                      const math::Vec3& start, const math::Vec3& end, int samples, int kind) = 0;
    virtual bool acquirePolygonSearch(int& slot, int owner) = 0;
    virtual void releasePolygonSearch(int& slot, int owner) = 0;
    virtual bool acquireClusterSearch(int& slot, int owner) = 0;
    virtual void releaseClusterSearch(int& slot, int owner) = 0;
    virtual void setMaxExpansions(int slot, int value) = 0;
    virtual void setMaxDepth(int slot, int value) = 0;
    virtual void setGoalSet(int slot, const std::vector<int>& polygons) = 0;
    virtual void setAllowedClusters(int slot, const std::vector<int>& clusters) = 0;
    virtual void setVehicleCostFlag(int slot, bool on) = 0;
    virtual int getSearchState(int slot) = 0;
    virtual void setSearchState(int slot, int state) = 0;
    virtual void setSearchIsland(int slot, int map, int island) = 0;
    virtual float getPathCost(int slot, int map, int island, const PolygonPath& path) = 0;
    virtual std::string getMapName(int map) = 0;
    virtual int getMapIndex(const std::string& name) = 0;
    virtual int getMapCount() = 0;
    virtual bool isValidMapIndex(int map) = 0;
    virtual void update(double budget) = 0;
    virtual void addObstacle(int& id, int passableWhenInactive, const math::Vec3& boxMin, const math::Vec3& boxMax,
                             const float matrix[16]) = 0;
    virtual void applyObstacle(int id) = 0;
    virtual void resetObstacle(int id) = 0;
    virtual void restoreObstacle(int id) = 0;
    virtual void setClusterSearch(bool on) = 0;
    virtual bool getClusterSearch() = 0;
    // The debug path tool's switches: off empties its path and starts its
    // picking over; its vehicle kind by the settings' name or index.
    virtual void setToolPathfinding(bool on) = 0;
    virtual bool getToolPathfinding() = 0;
    virtual void setPathfindingDebugToolVehicle(const std::string& name) = 0;
    virtual std::string getPathfindingDebugToolVehicle() = 0;
    virtual void setPathfindingDebugToolVehicleId(int kind) = 0;
    virtual int getCostClass(int map, int kind) = 0;
    virtual int startPolygonSearch(int slot, int map, int island, int startPolygon, const math::Vec3& start,
                                   int goalPolygon, const math::Vec3& goal, int kind, PolygonPath& path) = 0;
    // The point a found path record names: the position of portal `column`
    // of the cluster in the cost class, and the polygon under it. False
    // when the map, island, cluster or column does not exist.
    virtual bool getPortalPoint(int map, int island, int costClass, int cluster, int column, math::Vec3& position,
                                int& polygon) = 0;
};

} // namespace ai
