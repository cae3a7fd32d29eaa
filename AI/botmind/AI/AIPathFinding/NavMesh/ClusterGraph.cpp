// The cluster graph's arrays and its portal and cost addressing.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"

#include <algorithm>
#include <utility>

namespace ai {

// Swapping with empty temporaries gives the vectors' memory back, which calling clear() on them
// would not do. Portal references and pointers handed out earlier are dead afterwards.
void ClusterGraph::clear()
{
    std::vector<std::int32_t>().swap(m_polygonIndex);
    std::vector<NavCluster>().swap(m_clusters);
    std::vector<NavPortal>().swap(m_portals);
    std::vector<float>().swap(m_costs);
    std::vector<int>().swap(m_clusterSizes);
    m_removed.clear();
}

bool ClusterGraph::setGraph(std::vector<NavCluster> clusters, std::vector<std::int32_t> polygonIndex,
                            std::vector<NavPortal> portals, std::vector<float> costs)
{
    // The caps are checked before the first move, so a refusal leaves the graph as it was.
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
    // A cluster's portals lie in one run, class after class. With firstPortal 10 and three portals
    // per class, class 2, column 1 is 10 + 6 + 1 = 17. The range is not checked here.
    const std::uint16_t index = static_cast<std::uint16_t>(
        c.firstPortal + static_cast<std::uint16_t>(c.portalsPerClass * costClass) + column);
    return m_portals[index];
}

std::uint16_t ClusterGraph::costEntry(const NavCluster& cluster, int costClass, int a, int b)
{
    const std::uint16_t p = cluster.portalsPerClass;
    const std::uint16_t e = static_cast<std::uint16_t>(p * (p - 1) / 2);
    // Sorting the pair lets one entry serve both directions, so the cost from a to b is also the
    // cost from b to a.
    const std::uint16_t lo = static_cast<std::uint16_t>(std::min(a, b));
    const std::uint16_t hi = static_cast<std::uint16_t>(std::max(a, b));
    // q numbers the pairs from 1 in the order (0,1), (0,2) and so on. With p = 4, e is 6 and the
    // pair (1,3) gives 6 - 3 - 1 + 3 = 5, entry 4 of its class. Equal columns have no entry: (1,1)
    // would give 3, which belongs to (0,3).
    const std::uint16_t q =
        static_cast<std::uint16_t>(e - static_cast<std::uint16_t>((p - lo) * (p - lo - 1) / 2) - lo + hi);
    return static_cast<std::uint16_t>(cluster.costOffset + static_cast<std::uint16_t>(e * costClass) + q - 1);
}

float ClusterGraph::getCost(int cluster, int costClass, int a, int b) const
{
    return m_costs[costEntry(m_clusters[cluster], costClass, a, b)];
}

void ClusterGraph::setPortalCost(int cluster, int a, int b, int costClass, float cost)
{
    m_costs[costEntry(m_clusters[cluster], costClass, a, b)] = cost;
}

int ClusterGraph::findPortalTo(int cluster, int costClass, int neighbour) const
{
    if (cluster == -1 || m_portals.empty())
        return -1;
    const NavCluster& c = m_clusters[cluster];
    for (int column = 0; column < c.portalsPerClass; ++column)
        if (getPortal(cluster, costClass, column).neighbour == neighbour)
            return column;
    return -1;
}

std::uint16_t ClusterGraph::findPortalToOrNone(int cluster, int costClass, int neighbour) const
{
    const int column = findPortalTo(cluster, costClass, neighbour);
    // 0xFFFF cannot be a real column, as a 16-bit portalsPerClass ends the columns at 65534 or
    // below.
    return column < 0 ? 0xFFFF : static_cast<std::uint16_t>(column);
}

std::uint16_t ClusterGraph::findPortalAt(const NavPortal& portal, int costClass) const
{
    if (portal.neighbour == -1)
        return 0xFFFF;
    const NavCluster& other = m_clusters[portal.neighbour];
    for (int column = 0; column < other.portalsPerClass; ++column) {
        const NavPortal& candidate = getPortal(portal.neighbour, costClass, column);
        if (candidate.polygon != portal.polygon)
            continue;
        float squared = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = candidate.position[i] - portal.position[i];
            squared += d * d;
        }
        // The limit is 0.1 in distance: an offset of 0.05 gives 0.0025 and matches. The first
        // column within it wins, not the nearest.
        if (squared <= 0.01f)
            return static_cast<std::uint16_t>(column);
    }
    return 0xFFFF;
}

void ClusterGraph::collectPortals(int cluster, int costClass, std::vector<const NavPortal*>& portals) const
{
    const NavCluster& c = m_clusters[cluster];
    // The pointers lead into the portal array, so they hold only until the portals are replaced or
    // cleared.
    for (int column = 0; column < c.portalsPerClass; ++column)
        portals.push_back(&getPortal(cluster, costClass, column));
}

} // namespace ai
