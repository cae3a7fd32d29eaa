#pragma once
// The AI library's single entry point to navigation: it owns the
// path-finding maps (one navigation mesh per class of movers, created by
// name; map 0 serves infantry), lends polygon- and cluster-level search
// slots and runs their searches in time slices, answers position queries
// on the maps, spreads obstacles over every map and computes the portal
// costs of the cluster graphs. The AI object makes it when a level's AI
// starts with its strategic layer; while it exists it is the library's
// path-finding service (pathFinding(), pathFindingMaps()) and tells the
// objects' Mobile records which map it serves now.

#include "AI/AIPathFinding/NavMesh/ClusterSearchMap.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/IPathFindingMaps.h"
#include "AI/AIPathFinding/NavMesh/PathSearch.h"
#include "AI/AIPathFinding/NavMesh/PathSearchScheduler.h"
#include "AI/AIPathFinding/NavMesh/PolygonPath.h"
#include "AI/AIPathFinding/NavMesh/PolygonSearchMap.h"
#include "AI/AIPathFinding/NavMesh/PortalCostSearch.h"
#include "AI/Main/PathMapClassifier.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

class MaterialCostTable;
class PathFindingMap;
class PathFindingServices;
class PathToolView;

using PolygonPathSearch = PathSearch<PolygonSearchMap>;
using ClusterPathSearch = PathSearch<ClusterSearchMap>;

class PathFindingManager final : public IPathFinding,
                                 public IPathFindingMaps,
                                 public PortalCostSearch,
                                 public IPathMapClassifier {
public:
    static constexpr int kMaxMaps = 16;
    static constexpr std::size_t kMaxMapNameLength = 63;
    static constexpr int kNoTraceMap = -666;
    // Owner id of the blocking portal-cost searches.
    static constexpr int kBlockingCostOwner = 2000;
    // Budget of one scheduler call of a blocking search, in seconds.
    static constexpr double kBlockingBudget = 10.0;
    // Slot settings made for every pair.
    static constexpr int kPolygonMaxExpansions = 30000;
    static constexpr int kPolygonTreeCapacity = 21;
    static constexpr int kPolygonBuckets = 1031;
    static constexpr int kClusterMaxExpansions = 5000;
    static constexpr int kClusterTreeCapacity = 13;
    static constexpr int kClusterBuckets = 313;

    // Publishes itself as the library's path-finding service when none is.
    explicit PathFindingManager(PathFindingServices* services);
    ~PathFindingManager() override;
    PathFindingManager(const PathFindingManager&) = delete;
    PathFindingManager& operator=(const PathFindingManager&) = delete;

    static PathFindingManager* instance() { return s_instance; }

    // IPathFinding
    int getTraceMap() override { return m_traceMap; }
    bool reset() override;
    void resetObstacles() override;
    void disableSearches() override { m_searchesDisabled = true; }
    void enableSearches() override { m_searchesDisabled = false; }
    bool areSearchesDisabled() override { return m_searchesDisabled; }
    bool isIdle() override;
    int requestPolygonPath(int slot, int map, int island, int startPolygon, const math::Vec3& start, int goalPolygon,
                           const math::Vec3& goal, int kind, PolygonPath& path) override;
    int requestClusterPath(int slot, int map, int island, int startPolygon, const math::Vec3& start, int goalPolygon,
                           const math::Vec3& goal, int kind, NavPath& path) override;
    bool isValidPosition(int map, int kind, const math::Vec3& point, bool ignoreMaterials, float& height) override;
    bool findPolygonWithHint(const math::Vec3& point, int map, int& polygon, int& island, int hintPolygon,
                             int hintIsland, int kind, float& height) override;
    bool findFirstPointOnMesh(int& polygon, int& island, math::Vec3& point, int map, const math::Vec3& start,
                              const math::Vec3& end, int samples, int kind) override;
    bool isValidPositionOnIslandWithTolerance(int map, int kind, const math::Vec3& point, int island,
                                              bool ignoreMaterials, std::uint8_t tolerance) override;
    bool isValidPositionOnIsland(int map, int kind, const math::Vec3& point, int island,
                                 bool ignoreMaterials) override;
    bool findPolygon(const math::Vec3& point, int map, int& polygon, int& island, int kind) override;
    bool getPolygonOutline(std::vector<math::Vec3>& list, int map, int polygon, int island) override;
    bool findPolygonOutline(std::vector<math::Vec3>& list, int map, const math::Vec3& point, int& polygon,
                            int& island, int kind) override;
    bool findPolygonOutlineAt(std::vector<math::Vec3>& list, int map, const math::Vec3& point, int kind) override;
    void collectPolygonsNear(std::vector<int>& list, int map, int island, int polygon, const math::Vec3& centre,
                             float radius) override;
    void collectPolygonsNearWith(std::vector<int>& list, int map, int island, int polygon, const math::Vec3& p0,
                                 const math::Vec3& p1, const math::Vec3& p2) override;
    bool findPolygonOnIsland(const math::Vec3& point, int map, int& polygon, int island, int kind) override;
    bool getPolygonMaterial(int map, int island, int polygon, int& material) override;
    bool getMaterialAt(const math::Vec3& point, int map, int kind, int& material) override;
    bool setPolygonMaterial(int map, int island, int polygon, int material) override;
    NavQuadTree* getNavQuadTree(int map, int island) override;
    ClusterGraph* getClusterGraph(int map, int island) override;
    math::Vec3 getPolygonCentre(math::Vec3& centre, int map, int polygon, int island) override;
    bool getSharedEdge(math::Vec3& a, math::Vec3& b, int map, int polygon, int neighbour, int island) override;
    bool crossPolygon(math::Vec3& exit, int map, int polygon, int island, const math::Vec3& start,
                      const math::Vec3& direction, int& edge) override;
    std::uint16_t getPolygonCluster(int map, int island, int polygon) override;
    bool findPortalTo(int map, int island, int cluster, int neighbour) override;
    bool computeNextPortalCost(std::uint16_t progress[3], int& slot, int map, int island, int cluster) override;
    bool walkFromObject(const MobilePathRecord& record, bool useTraceMap, int ownMap, const math::Vec3& target,
                        math::Vec3& reached, int& lastPolygon, int kind, int stepLimit, float clearance,
                        int avoidedMaterial, int& material, bool detectStepUp) override;
    bool walkLine(int& startPolygon, int& island, int map, const math::Vec3& start, const math::Vec3& target,
                  math::Vec3& reached, int& lastPolygon, int kind, int stepLimit, float clearance,
                  int avoidedMaterial, int& material, bool detectStepUp) override;
    bool walkLineFrom(int map, const math::Vec3& start, const math::Vec3& target, math::Vec3& reached,
                      int& lastPolygon, int kind, int stepLimit, float clearance, int avoidedMaterial, int& material,
                      bool detectStepUp) override;
    bool hasSteepClimb(const MobilePathRecord& record, int map, const math::Vec3& target) override;
    bool acquirePolygonSearch(int& slot, int owner) override;
    void releasePolygonSearch(int& slot, int owner) override;
    bool acquireClusterSearch(int& slot, int owner) override;
    void releaseClusterSearch(int& slot, int owner) override;
    void setMaxExpansions(int slot, int value) override;
    void setMaxDepth(int slot, int value) override;
    void setGoalSet(int slot, const std::vector<int>& polygons) override;
    void setAllowedClusters(int slot, const std::vector<int>& clusters) override;
    void setVehicleCostFlag(int slot, bool on) override;
    int getSearchState(int slot) override;
    void setSearchState(int slot, int state) override;
    void setSearchIsland(int slot, int map, int island) override;
    float getPathCost(int slot, int map, int island, const PolygonPath& path) override;
    std::string getMapName(int map) override;
    int getMapIndex(const std::string& name) override;
    int getMapCount() override { return static_cast<int>(m_maps.size()); }
    bool isValidMapIndex(int map) override { return map >= 0 && map < getMapCount(); }
    void update(double budget) override;
    void addObstacle(int& id, int passableWhenInactive, const math::Vec3& boxMin, const math::Vec3& boxMax,
                     const float matrix[16]) override;
    void applyObstacle(int id) override;
    void resetObstacle(int id) override;
    void restoreObstacle(int id) override;
    void setClusterSearch(bool on) override { m_clusterSearch = on; }
    bool getClusterSearch() override { return m_clusterSearch; }
    void setToolPathfinding(bool on) override;
    bool getToolPathfinding() override { return m_toolEnabled; }
    void setPathfindingDebugToolVehicle(const std::string& name) override;
    std::string getPathfindingDebugToolVehicle() override;
    void setPathfindingDebugToolVehicleId(int kind) override { m_toolVehicleKind = kind; }
    int getToolClickStep() const { return m_toolClickStep; }
    // The debug tool: one tick of the click tool (reset when the game's
    // debug flag is clear), searches between two given points, what the
    // drawer shows, and the game's camera and ray test it picks with.
    void updateTool(bool reset);
    void tryPath(const math::Vec3& start, const math::Vec3& goal);
    void tryClusterPath(const math::Vec3& start, const math::Vec3& goal);
    const PolygonPath& getToolPolygonPath() const { return m_toolPolygonPath; }
    const NavPath& getToolClusterPath() const { return m_toolClusterPath; }
    math::Vec3 getToolPoint(int which) const { return which == 0 ? m_toolStart : m_toolGoal; }
    // Map 0 for the infantry kind, 1 for every other.
    int getToolMap() const;
    void setToolView(PathToolView* view) { m_toolView = view; }
    int getCostClass(int map, int kind) override;
    int startPolygonSearch(int slot, int map, int island, int startPolygon, const math::Vec3& start, int goalPolygon,
                           const math::Vec3& goal, int kind, PolygonPath& path) override;
    bool getPortalPoint(int map, int island, int costClass, int cluster, int column, math::Vec3& position,
                        int& polygon) override;

    // IPathMapClassifier: the map served now is the trace map; a record of
    // any other map is kept in the first other-map record.
    int getCurrentMapId() override { return m_traceMap; }
    int classifyOnOtherMap(int /*idA*/, int /*idB*/) override { return 0; }

    // IPathFindingMaps
    int createSearchSlots() override;
    bool createMap(const std::string& name) override;
    void setActiveMap(const std::string& name) override;
    std::string getActiveMapName() override;
    void setTraceMap(const std::string& name) override;
    std::string getTraceMapName() override;
    void saveQuadTrees() override;
    void loadQuadTrees() override;
    std::string getMapList() override;
    void setMaxWaterDepth(float depth) override { m_maxWaterDepth = depth; }
    float getMaxWaterDepth() override { return m_maxWaterDepth; }
    void buildCostClasses() override;
    PathFindingMap* getActiveMap() override { return m_activeMap; }

    // PortalCostSearch
    int getCostClassCount(int map) override;
    const MaterialCostTable* getCostClassTable(int map, int costClass) override;
    bool computePortalCostNow(int map, int island, const NavPortal& from, const NavPortal& to, int costClass,
                              const std::vector<int>& allowedClusters, float& cost) override;
    bool computePortalCost(int slot, int map, int island, const NavPortal& from, const NavPortal& to, int costClass,
                           const std::vector<int>& allowedClusters, float& cost) override;

    // The navigation data as the level's AI scripts handle it. Builds every
    // map, in index order, from the generator's output in the level's
    // "GTSData/Output/" folder; then, as after loadQuadTrees, the mine lists
    // and the strategic areas learn of it.
    void loadGTSData();
    // The active map's own files, with the same notices.
    void loadActiveMapQuadTrees();
    // The level's geometry for the generator (the whole level, or within
    // the two corners); false when the level's folder, objects or terrain
    // are missing or a file could not be written.
    bool exportGTSMeshes();
    bool exportGTSMeshesWithinBoundary(const math::Vec2& corner1, const math::Vec2& corner2);
    // The box edges of every moving AI object the game reports, as debug
    // lines; answers the number of lines asked for.
    int drawDynamicAIObjects();
    // The polygon of the active map at the point (the height tolerance 2.5
    // on map 0, 5.0 on the others), drawn as two lines along its normal;
    // -1 (a red line down from the point) when none.
    int getPolygonDebug(const math::Vec3& point);
    // Labels of the portals of the cluster at the point on the active map;
    // answers the number of primitives asked for.
    int drawClusterNeighbourIndices(const math::Vec3& point);
    // The active map's debug meshes: the generator's (".vbf"), or built
    // from its polygons or its clusters.
    void loadGTSDebugMeshes();
    void buildDebugMeshes();
    void buildDebugClusterMeshes();
    // The active map's portal costs, recomputed.
    void recalculateActiveMapPortalCosts();

    PathFindingMap* getMap(int map) { return isValidMapIndex(map) ? m_maps[map].get() : nullptr; }
    PathSearchScheduler& polygonScheduler() { return m_polygonScheduler; }
    PathSearchScheduler& clusterScheduler() { return m_clusterScheduler; }
    // Whether a map name may be used: 1 to 63 bytes, no "/", "\", ".." or
    // control character.
    static bool isAcceptableMapName(const std::string& name);

private:
    IQVTimer& clock();
    // Whether the map is the first not named "Infantry" (mine list set 1).
    bool isFirstOtherMap(int map);
    bool exportGTS(const math::Vec2* corner1, const math::Vec2* corner2);
    const MaterialCostTable* costTableOf(int kind);
    PolygonPathSearch* polygonSearch(int slot);
    ClusterPathSearch* clusterSearch(int slot);
    // The island's tree on the map; null when either does not exist.
    NavQuadTree* treeOf(int map, int island);
    // The tool's synchronous search with the borrowed slot, released after.
    void runToolSearch(bool clusterLevel, int slot, int map, int island, int startPolygon, int goalPolygon);
    void trySearch(bool clusterLevel, const math::Vec3& start, const math::Vec3& goal);
    int getClusterSearchState(int slot)
    {
        ClusterPathSearch* search = clusterSearch(slot);
        return search ? search->state : Failed;
    }
    // The straight walk; the step-up threshold is that of thresholdMap.
    bool walkAcross(int& startPolygon, int& island, int map, int thresholdMap, const math::Vec3& start,
                    const math::Vec3& target, math::Vec3& reached, int& lastPolygon, int kind, int stepLimit,
                    float clearance, int avoidedMaterial, int& material, bool detectStepUp);
    // The cost of a portal pair once the request answered `result`.
    float portalCostOf(int result, int map, int island, const NavPortal& from, const math::Vec3& fromPoint,
                       const math::Vec3& toPoint, const MaterialCostTable* table);
    // Sets up a portal pair's request; false with the cost when it needs
    // no search.
    bool preparePortalRequest(int slot, int map, int island, const NavPortal& from, const NavPortal& to,
                              int costClass, const std::vector<int>& allowedClusters, int& kind,
                              const MaterialCostTable*& table, float& cost);

    static PathFindingManager* s_instance;

    PathFindingServices* m_services;
    std::unique_ptr<IQVTimer> m_fallbackClock;
    bool m_toolEnabled = false;
    std::int32_t m_toolVehicleKind = 0;
    std::int32_t m_toolClickStep = 0;
    PolygonPath m_toolPolygonPath;
    // The result buffer of the portal-cost searches.
    PolygonPath m_portalCostPath;
    NavPath m_toolClusterPath;
    double m_toolTimer = -1000.0;
    math::Vec3 m_toolStart;
    math::Vec3 m_toolGoal;
    PathToolView* m_toolView = nullptr;
    bool m_clusterSearch = false;
    PathSearchScheduler m_polygonScheduler;
    PathSearchScheduler m_clusterScheduler;
    std::vector<std::unique_ptr<PathFindingMap>> m_maps;
    PathFindingMap* m_activeMap = nullptr;
    std::int32_t m_traceMap = kNoTraceMap;
    std::int32_t m_obstacleCounter = 0;
    float m_maxWaterDepth = 0.5f;
    bool m_searchesDisabled = false;
};

IPathFinding* pathFinding();
IPathFindingMaps* pathFindingMaps();

} // namespace ai
