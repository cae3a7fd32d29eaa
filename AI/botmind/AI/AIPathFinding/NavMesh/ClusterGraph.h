#pragma once
// The clusters of one island's mesh: each cluster's polygons, the portals
// where it meets its neighbours (one set per cost class of the map, all
// classes having the same segments in the same order) and, per class, the
// path cost between every pair of its portals. The cluster-level search
// moves from portal to portal with these costs.

#include "AI/AIPathFinding/NavMesh/NavMeshRecords.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ai {

class MaterialCostTable;
class NavQuadTree;
class NavToolReader;
class PortalCostSearch;
struct NavToolRecord;

// The polygons of an island as the cluster bookkeeping sees them while a
// mesh is merged and regrouped: each polygon's cluster and the polygons
// across its edges (-1 on the border), by polygon number.
class ClusterPolygons {
public:
    virtual ~ClusterPolygons() = default;
    virtual int getCluster(int polygon) const = 0;
    virtual void setCluster(int polygon, int cluster) = 0;
    virtual int getEdgeCount(int polygon) const = 0;
    virtual int getNeighbour(int polygon, int edge) const = 0;
};

// The same over a finished tree's polygons.
class TreeClusterPolygons : public ClusterPolygons {
public:
    explicit TreeClusterPolygons(NavQuadTree& tree) : m_tree(tree) {}
    int getCluster(int polygon) const override;
    void setCluster(int polygon, int cluster) override;
    int getEdgeCount(int polygon) const override;
    int getNeighbour(int polygon, int edge) const override;

private:
    NavQuadTree& m_tree;
};

// The polygons an obstacle covers after a merge (new polygon numbers) and
// its passable-when-inactive flag: they become a cluster of their own.
struct ObstacleCluster {
    std::vector<int> polygons;
    std::uint8_t passableWhenInactive = 0;
};

class ClusterGraph {
public:
    // Clusters, portals and costs are addressed with 16-bit numbers.
    static constexpr int kMaxClusters = 65535;
    static constexpr int kMaxPortals = 65535;
    static constexpr int kMaxCosts = 65535;

    ClusterGraph() = default;
    ClusterGraph(const ClusterGraph&) = delete;
    ClusterGraph& operator=(const ClusterGraph&) = delete;

    // Frees every array.
    void clear();

    // Fills the graph. False (nothing changed) when a count passes its cap.
    bool setGraph(std::vector<NavCluster> clusters, std::vector<std::int32_t> polygonIndex,
                  std::vector<NavPortal> portals, std::vector<float> costs);

    int getClusterCount() const { return static_cast<int>(m_clusters.size()); }
    int getPolygonIndexCount() const { return static_cast<int>(m_polygonIndex.size()); }
    int getPortalCount() const { return static_cast<int>(m_portals.size()); }
    int getCostCount() const { return static_cast<int>(m_costs.size()); }
    const std::vector<NavCluster>& getClusters() const { return m_clusters; }
    const std::vector<std::int32_t>& getPolygonIndex() const { return m_polygonIndex; }
    const std::vector<NavPortal>& getPortals() const { return m_portals; }
    const std::vector<float>& getCosts() const { return m_costs; }

    // Whether the cluster can be entered (an obstacle may close it).
    bool isClusterOpen(int cluster) const { return m_clusters[cluster].open != 0; }
    void setClusterOpen(int cluster, int open) { m_clusters[cluster].open = open != 0 ? 1 : 0; }

    // The portal of the cluster in column `column` of cost class `costClass`.
    const NavPortal& getPortal(int cluster, int costClass, int column) const;
    // Entry of the cost between columns a and b (a != b) of the class, in
    // the cost array: costOffset + e * class + q - 1 with e the number of
    // pairs, worked in unsigned 16-bit numbers.
    static std::uint16_t costEntry(const NavCluster& cluster, int costClass, int a, int b);
    float getCost(int cluster, int costClass, int a, int b) const;
    float getPortalCost(int cluster, int a, int b, int costClass) const { return getCost(cluster, costClass, a, b); }
    void setPortalCost(int cluster, int a, int b, int costClass, float cost);

    // The first column of the class whose portal leads to the neighbour; -1
    // when none, for cluster -1 or a cluster without portals.
    int findPortalTo(int cluster, int costClass, int neighbour) const;
    // The same answering 0xFFFF for none.
    std::uint16_t findPortalToOrNone(int cluster, int costClass, int neighbour) const;
    // Whether class 0 of the cluster has a portal to the neighbour.
    bool hasPortalTo(int cluster, int neighbour) const { return findPortalTo(cluster, 0, neighbour) >= 0; }
    // The portal's counterpart: the column of the neighbour cluster's portal
    // (in the class) on the same polygon within squared distance 0.01;
    // 0xFFFF when none or the portal has no neighbour.
    std::uint16_t findPortalAt(const NavPortal& portal, int costClass) const;
    // The cluster's portals of the class, in column order, appended.
    void collectPortals(int cluster, int costClass, std::vector<const NavPortal*>& portals) const;

    int getPolygonCluster(const NavQuadTree& tree, int polygon) const;

    // Places the portals of every cluster for every cost class of the map
    // (firstPortal, portalsPerClass and the portal array). False (the graph
    // unchanged) when the portals would pass their cap.
    bool buildPortals(int map, const NavQuadTree& tree, PortalCostSearch& search);
    // Lays out every cluster's cost entries for the number of classes
    // (costOffset, the cost array filled with -1). False (unchanged) past
    // the cap or when the portals do not cover that many classes.
    bool layoutCosts(int classCount);
    // Lays out and fills the whole cost array, one blocking search per
    // portal pair. False (unchanged) past the cap.
    bool computeCostTable(int map, int island, PortalCostSearch& search);
    // One portal pair per completed search, called again every frame until
    // it answers true (the cluster complete). slot is -1 to start the
    // cluster; progress is (lo, hi, class). The costs must be laid out.
    bool computeNextCost(int& slot, std::uint16_t progress[3], int cluster, int map, int island,
                         PortalCostSearch& search);

    // Merge bookkeeping: the clusters' polygon counts remembered before a
    // merge, lowered as polygons leave their cluster.
    void saveClusterSizes();
    void dropClusterSizes() { std::vector<int>().swap(m_clusterSizes); }
    int getClusterSize(int cluster) const { return m_clusterSizes[cluster]; }
    void decreaseClusterSize(int cluster) { --m_clusterSizes[cluster]; }
    // Whether the polygon's cluster stays connected without it: a flood over
    // same-cluster neighbours from its first same-cluster neighbour, not
    // passing it, reaches the remembered size minus one.
    bool isConnectedWithout(const ClusterPolygons& polygons, int polygon) const;
    // Polygons (old numbers) the merge removed.
    void addRemovedPolygon(int polygon) { m_removed.insert(polygon); }
    const std::set<int>& getRemovedPolygons() const { return m_removed; }
    // Regroups the clusters after a merge: newLists[c] holds cluster c's
    // polygons by their new numbers; each obstacle's polygons become a
    // cluster of their own (open as its flag, the others open); clusters
    // left empty go, clusters that fell apart are split. The polygons'
    // cluster numbers are written through `polygons`. False (unchanged)
    // when the clusters would pass their cap or a list names a polygon
    // twice or a negative one.
    bool rebuildClusters(const std::vector<std::vector<int>>& newLists, const std::vector<ObstacleCluster>& obstacles,
                         ClusterPolygons& polygons);

    // Reads one island's clusters of the generator's `.cls` file: each
    // listed triangle takes its cluster's number. False (error naming the
    // field) when a count passes the bytes left or the triangles, or a
    // triangle is listed outside the island, twice or not at all.
    bool readToolClusters(NavToolRecord& record, NavToolReader& in, std::string& error);

private:
    friend class NavMeshFile;
    friend class NavMeshReader;

    std::vector<std::int32_t> m_polygonIndex;
    std::vector<NavCluster> m_clusters;
    std::vector<NavPortal> m_portals;
    std::vector<float> m_costs;
    std::set<int> m_removed;
    std::vector<int> m_clusterSizes;
    // The connectivity test's scratch: a stamp per polygon and the open list.
    mutable std::vector<std::uint32_t> m_floodMarks;
    mutable std::uint32_t m_floodStamp = 0;
    mutable std::vector<int> m_floodOpen;
};

} // namespace ai
