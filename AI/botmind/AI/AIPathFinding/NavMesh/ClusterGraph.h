#pragma once
// The clusters of one island's mesh: each cluster's polygons, the portals
// where it meets its neighbours (one set per cost class of the map, all
// classes having the same segments in the same order) and, per class, the
// path cost between every pair of its portals. The cluster-level search
// moves from portal to portal with these costs.

#include "AI/AIPathFinding/NavMesh/NavMeshRecords.h"

#include <cstdint>
#include <vector>

namespace ai {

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

private:
    friend class NavMeshFile;
    friend class NavMeshReader;

    std::vector<std::int32_t> m_polygonIndex;
    std::vector<NavCluster> m_clusters;
    std::vector<NavPortal> m_portals;
    std::vector<float> m_costs;
};

} // namespace ai
