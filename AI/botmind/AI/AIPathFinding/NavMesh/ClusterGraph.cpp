// The cluster graph's arrays and its portal and cost addressing.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"

#include <algorithm>
#include <utility>

namespace ai {

void ClusterGraph::clear()
{
    std::vector<std::int32_t>().swap(m_polygonIndex);
    std::vector<NavCluster>().swap(m_clusters);
    std::vector<NavPortal>().swap(m_portals);
    std::vector<float>().swap(m_costs);
}

bool ClusterGraph::setGraph(std::vector<NavCluster> clusters, std::vector<std::int32_t> polygonIndex,
                            std::vector<NavPortal> portals, std::vector<float> costs)
{
    if (clusters.size() > kMaxClusters || portals.size() > kMaxPortals || costs.size() > kMaxCosts)
        return false;
    m_clusters = std::move(clusters);
    m_polygonIndex = std::move(polygonIndex);
    m_portals = std::move(portals);
    m_costs = std::move(costs);
    return true;
}

const NavPortal& ClusterGraph::getPortal(int cluster, int costClass, int column) const
{
    const NavCluster& c = m_clusters[cluster];
    const std::uint16_t index = static_cast<std::uint16_t>(
        c.firstPortal + static_cast<std::uint16_t>(c.portalsPerClass * costClass) + column);
    return m_portals[index];
}

std::uint16_t ClusterGraph::costEntry(const NavCluster& cluster, int costClass, int a, int b)
{
    const std::uint16_t p = cluster.portalsPerClass;
    const std::uint16_t e = static_cast<std::uint16_t>(p * (p - 1) / 2);
    const std::uint16_t lo = static_cast<std::uint16_t>(std::min(a, b));
    const std::uint16_t hi = static_cast<std::uint16_t>(std::max(a, b));
    const std::uint16_t q =
        static_cast<std::uint16_t>(e - static_cast<std::uint16_t>((p - lo) * (p - lo - 1) / 2) - lo + hi);
    return static_cast<std::uint16_t>(cluster.costOffset + static_cast<std::uint16_t>(e * costClass) + q - 1);
}

float ClusterGraph::getCost(int cluster, int costClass, int a, int b) const
{
    return m_costs[costEntry(m_clusters[cluster], costClass, a, b)];
}

} // namespace ai
