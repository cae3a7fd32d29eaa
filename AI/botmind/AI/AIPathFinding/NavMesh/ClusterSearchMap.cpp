// The cluster level of the path search: crossings through portals, the
// heuristic, improving a known node and the result.

#include "AI/AIPathFinding/NavMesh/ClusterSearchMap.h"

namespace ai {

namespace {

// Expands the search from cluster to cluster over the portals of one cost class. nextSuccessor
// walks a cluster's portal columns, cheapestCrossing picks the best portal into the neighbour by
// portalCost, and the new node remembers the portal it was entered by, from which later costs and
// the heuristic are measured. improve prices a crossing the same way to give a known node a better
// parent, and buildResult turns the chain of nodes into path points. Graph, positions and cost
// class must be set before a search.
inline math::Vec3 positionOf(const NavPortal& portal)
{
    return math::Vec3(portal.position[0], portal.position[1], portal.position[2]);
}

} // namespace

int ClusterSearchMap::portalsOf(int cluster) const
{
    if (cluster < 0 || cluster >= m_graph->getClusterCount())
        return 0;
    const NavCluster& c = m_graph->getClusters()[cluster];
    // The classes' portals lie one after another from firstPortal: first 10, 4 per class and class
    // 2 end at 10 + 4 * 3 = 22, so the graph must hold at least 22 portals.
    const long end = static_cast<long>(c.firstPortal) + static_cast<long>(c.portalsPerClass) * (m_costClass + 1L);
    return end <= m_graph->getPortalCount() ? c.portalsPerClass : 0;
}

float ClusterSearchMap::portalCost(const Node* q, int column) const
{
    // An entry portal of -1 marks the node made for the start, which stands at a position and not
    // at a portal, so no stored cost applies.
    if (q->entryPortal < 0)
        return (positionOf(m_graph->getPortal(q->cluster, m_costClass, column)) - m_start).length() + q->g;
    if (q->entryPortal == column)
        return -1.0f;
    const NavCluster& cluster = m_graph->getClusters()[q->cluster];
    const std::uint16_t at = ClusterGraph::costEntry(cluster, m_costClass, q->entryPortal, column);
    if (at >= m_graph->getCostCount())
        return -1.0f;
    const float stored = m_graph->getCosts()[at];
    if (stored < 0.0f)
        return -1.0f;
    return stored + q->g;
}

ClusterSearchMap::Crossing ClusterSearchMap::cheapestCrossing(const Node* q, int column) const
{
    Crossing crossing;
    const int clusterCount = m_graph->getClusterCount();
    const int neighbour = m_graph->getPortal(q->cluster, m_costClass, column).neighbour;
    if (neighbour < 0 || neighbour >= clusterCount || !m_graph->isClusterOpen(neighbour) || portalsOf(neighbour) == 0)
        return crossing;
    const int count = portalsOf(q->cluster);
    float best = 1e9f;
    for (int j = 0; j < count; ++j) {
        const NavPortal& portal = m_graph->getPortal(q->cluster, m_costClass, j);
        if (portal.neighbour != neighbour)
            continue;
        const float cost = portalCost(q, j);
        // Written as a negation so that a cost that is not a number is refused too; on a tie the
        // lower column stays.
        if (cost < 0.0f || !(cost < best))
            continue;
        const std::uint16_t entry = m_graph->findPortalAt(portal, m_costClass);
        if (entry == 0xFFFF)
            continue;
        // best drops only once the portal's counterpart is known, so a cheap portal without one
        // does not shut out a dearer usable one.
        best = cost;
        crossing.cost = cost;
        crossing.portal = j;
        crossing.entryPortal = entry;
    }
    return crossing;
}

float ClusterSearchMap::heuristic(const Node* node) const
{
    if (!node->parent || node->entryPortal < 0)
        return node->g + (m_goalPosition - m_start).length();
    const NavPortal& entry = m_graph->getPortal(node->cluster, m_costClass, node->entryPortal);
    return node->g + (m_goalPosition - positionOf(entry)).length();
}

ClusterSearchNode* ClusterSearchMap::nextSuccessor(Node* q, int& counter, SuccessorKind& kind, int)
{
    kind = SuccessorKind::Skip;
    const int count = portalsOf(q->cluster);
    Crossing crossing;
    for (;; ++counter) {
        if (counter >= count)
            return nullptr;
        crossing = cheapestCrossing(q, counter);
        // The last test drops a column when a lower one is the cheapest way to the same neighbour.
        // With columns 0, 2 and 5 leading there and 2 the cheapest, 0 and 2 pass and 5 is dropped.
        if (crossing.cost >= 0.0f && crossing.entryPortal >= 0 && crossing.portal != q->entryPortal &&
            crossing.portal >= counter)
            break;
    }
    const int column = counter++;
    Node* s = takeSuccessor();
    if (!s)
        return nullptr;
    s->cluster = static_cast<std::uint16_t>(m_graph->getPortal(q->cluster, m_costClass, column).neighbour);
    s->parent = q;
    s->depth = q->depth + 1;
    // For a cluster already visited, only cluster, parent and depth are filled in here; improve
    // works out the crossing again for itself.
    if (const auto* entry = m_visited.find(s->cluster)) {
        kind = entry->open ? SuccessorKind::InOpen : entry->closed ? SuccessorKind::InClosed : SuccessorKind::Skip;
        return s;
    }
    s->entryPortal = static_cast<std::int16_t>(crossing.entryPortal);
    if (m_goal && s->cluster == m_goal->cluster) {
        kind = SuccessorKind::Goal;
        return s;
    }
    s->g = crossing.cost;
    s->f = heuristic(s);
    kind = SuccessorKind::New;
    return s;
}

bool ClusterSearchMap::improve(Node* existing, Node* q, int maxDepth)
{
    // With a maxDepth of 10, a q at depth 9 is refused. A node without a parent is the root of its
    // chain and must stay so.
    if (q->depth + 1 == maxDepth || !existing->parent)
        return false;
    const int column = m_graph->findPortalTo(q->cluster, m_costClass, existing->cluster);
    if (column < 0)
        return false;
    const Crossing crossing = cheapestCrossing(q, column);
    if (crossing.cost < 0.0f || crossing.entryPortal < 0)
        return false;
    const NavPortal& entry = m_graph->getPortal(existing->cluster, m_costClass, crossing.entryPortal);
    const float f = crossing.cost + (m_goalPosition - positionOf(entry)).length();
    if (!(f < existing->f))
        return false;
    // These fields change together, because g and f hold only for this parent and this entry
    // portal.
    existing->parent = q;
    existing->g = crossing.cost;
    existing->entryPortal = static_cast<std::int16_t>(crossing.entryPortal);
    existing->f = f;
    existing->depth = q->depth + 1;
    return true;
}

void ClusterSearchMap::buildResult(Node* result, NavPath& path)
{
    for (Node* node : chainTo(result)) {
        NavPathPoint point;
        point.polygon = node->cluster;
        // A node with entry portal -1 is written as 65535 by the cast.
        point.point = static_cast<std::uint16_t>(node->entryPortal);
        path.points.push_back(point);
    }
}

} // namespace ai
