#pragma once
// One path-finding map: the navigation mesh of the level for one class of
// movers (map 0 serves infantry, the others vehicles). It owns the quad
// tree manager with the map's islands, the settings the mesh is built
// with, the names of the vehicle kinds whose portal costs its cluster
// graphs keep and the table turning each vehicle kind into its cost class.
// The console commands beginning "map." reach the active map.

#include "AI/AIPathFinding/NavMesh/NavDebugMesh.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ai {

class IAIMineManager;
class IAIObjectEnvironment;
class IAISettings;
class PortalCostSearch;

struct PathFindingMapSettings {
    float cosMaxSlope = 0.0f; // a maximum slope of 90 degrees
    float radius = 0.0f;
    float headClearance = 2.0f;
    float allowedThresholdHeight = 0.35f;
    float allowedHeightDiff = 2.5f;
};

class PathFindingMap {
public:
    // Cluster-cost vehicle names a map keeps at most.
    static constexpr int kMaxClusterCostVehicles = 256;

    PathFindingMap(std::string name, int index);
    ~PathFindingMap();
    PathFindingMap(const PathFindingMap&) = delete;
    PathFindingMap& operator=(const PathFindingMap&) = delete;

    int getIndex() const { return m_index; }
    const std::string& getName() const { return m_name; }

    int getMinPolygonsInLeaf() const { return m_minPolygonsInLeaf; }
    void setMinPolygonsInLeaf(int count) { m_minPolygonsInLeaf = count; }
    int getMaxDepthInTree() const { return m_maxDepthInTree; }
    void setMaxDepthInTree(int depth) { m_maxDepthInTree = depth; }
    // Radians: the arc cosine of the stored cosine, clamped to [-1, 1].
    float getMaxSlope() const;
    // Degrees; stores their cosine. False (unchanged) for a value that is
    // not finite.
    bool setMaxSlope(float degrees);
    float getHeadClearance() const { return m_settings->headClearance; }
    bool setHeadClearance(float value) { return setFinite(m_settings->headClearance, value); }
    float getAllowedThresholdHeight() const { return m_settings->allowedThresholdHeight; }
    bool setAllowedThresholdHeight(float value) { return setFinite(m_settings->allowedThresholdHeight, value); }
    float getRadius() const { return m_settings->radius; }
    bool setRadius(float value) { return setFinite(m_settings->radius, value); }
    float getAllowedHeightDiff() const { return m_settings->allowedHeightDiff; }
    bool setAllowedHeightDiff(float value) { return setFinite(m_settings->allowedHeightDiff, value); }
    const PathFindingMapSettings& getSettings() const { return *m_settings; }

    QuadTreeManager& getQuadTreeManager() { return *m_quadTrees; }
    const QuadTreeManager& getQuadTreeManager() const { return *m_quadTrees; }

    // The mine list set the map's mines are kept in: 0 for the map named
    // "Infantry", 1 for the first other map, -1 (none) for the rest.
    int getMineListSet(bool firstOtherMap) const;

    // Saves the islands under the map's name in the level folder.
    bool saveQuadTrees(const std::string& levelFolder);
    // Loads them; then the mine manager (when there is one and the map has
    // a mine list set) prepares its lists for the islands.
    bool loadQuadTrees(const std::string& levelFolder, IAIMineManager* mines, bool firstOtherMap);
    // Builds the islands from the generator's output under the map's name
    // (`<level folder>/GTSData/Output/`) with the map's tree parameters;
    // then the same mine list preparation.
    bool buildFromGTS(const std::string& levelFolder, IAIObjectEnvironment* environment, PortalCostSearch& search,
                      IAIMineManager* mines, bool firstOtherMap);

    // Debug drawing of the quad trees' polygons and of the clusters.
    void draw();
    void undraw();
    void drawCluster();
    void undrawCluster();
    bool isDrawn() const { return m_drawn; }
    bool areClustersDrawn() const { return m_clustersDrawn; }
    NavDebugMeshes& getDebugMeshes() { return m_debugMeshes; }

    // Appends a vehicle name whose portal costs the cluster graphs keep.
    // False (nothing added) for an empty name, one over 63 bytes or past
    // the cap.
    bool addVehicleForClusterCost(const std::string& vehicleName);
    int getClusterCostVehicleCount() const { return static_cast<int>(m_clusterCostVehicles.size()); }
    bool isValidCostClass(int costClass) const { return costClass >= 0 && costClass < getClusterCostVehicleCount(); }
    const std::string& getClusterCostVehicle(int costClass) const { return m_clusterCostVehicles[costClass]; }
    // The settings' vehicle kind of the n-th cluster-cost name; -1 when
    // none.
    int getClusterCostVehicleKind(int costClass, IAISettings& settings) const;

    // Rebuilds the table from vehicle kind to cost class. A listed kind
    // without a cluster-cost name on the map gets class 0; one log line
    // names the kinds that did.
    void buildCostClasses(IAISettings& settings);
    // The kind's cost class; 0 for a kind outside the table.
    int getCostClass(int vehicleKind) const;
    const std::vector<std::int32_t>& getCostClasses() const { return m_costClasses; }

    // Every island's cluster graph recomputes its portal costs.
    bool recalculatePortalCosts(PortalCostSearch& search);

private:
    static bool setFinite(float& field, float value);

    std::int32_t m_index;
    std::string m_name;
    std::unique_ptr<PathFindingMapSettings> m_settings;
    std::int32_t m_minPolygonsInLeaf = 4;
    std::int32_t m_maxDepthInTree = 8;
    std::unique_ptr<QuadTreeManager> m_quadTrees;
    std::vector<std::string> m_clusterCostVehicles;
    std::vector<std::int32_t> m_costClasses;
    NavDebugMeshes m_debugMeshes;
    bool m_drawn = false;
    bool m_clustersDrawn = false;
};

} // namespace ai
