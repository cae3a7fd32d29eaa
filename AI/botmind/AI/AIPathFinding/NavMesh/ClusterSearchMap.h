#pragma once
// The cluster level of the path search: nodes are the clusters of one
// island's cluster graph, entered through a portal of one cost class. The
// crossing from a cluster to a neighbour takes the cheapest of the portals
// leading there, at the graph's stored portal-to-portal costs (the straight
// distance from the start position for the start cluster); the heuristic is
// the straight distance from the entry portal to the goal position.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavPath.h"
#include "AI/AIPathFinding/NavMesh/SearchNodeStore.h"
#include "AI/AIPathFinding/NavMesh/SearchTypes.h"

#include <cstdint>
#include <vector>

namespace ai {

class ClusterSearchMap final : public SearchNodeStore<ClusterSearchNode> {
public:
    static constexpr int kVisitedBuckets = 313;
    static constexpr int kNodeLimit = 1 << 20;

    ClusterSearchMap() : SearchNodeStore(kNodeLimit, kVisitedBuckets) {}

    void setGraph(const ClusterGraph* graph) { m_graph = graph; }
    const ClusterGraph* graph() const { return m_graph; }
    void setPositions(const math::Vec3& start, const math::Vec3& goal)
    {
        m_start = start;
        m_goalPosition = goal;
    }
    void setCostClass(std::uint16_t costClass) { m_costClass = costClass; }
    std::uint16_t costClass() const { return m_costClass; }

    Node* makeNode(int cluster)
    {
        Node* node = m_nodes.take();
        if (!node)
            return nullptr;
        node->cluster = static_cast<std::uint16_t>(cluster);
        node->entryPortal = -1;
        return node;
    }

    // Engine side.
    void installRequest() {}
    void dropRequestSettings() {}
    void setGoal(Node* goal)
    {
        keepGoal(goal, [](Node& kept, const Node& later) { kept.cluster = later.cluster; });
    }
    void clearVisited() { releaseVisited(); }

    Node* firstSuccessor(Node* q, int& counter, SuccessorKind& kind, int maxDepth)
    {
        counter = 0;
        return nextSuccessor(q, counter, kind, maxDepth);
    }
    Node* nextSuccessor(Node* q, int& counter, SuccessorKind& kind, int maxDepth);
    bool improve(Node* existing, Node* q, int maxDepth);
    void buildResult(Node* result, NavPath& path);

private:
    struct Crossing {
        float cost = -1.0f;
        int portal = -1;      // column in q's cluster
        int entryPortal = -1; // column in the neighbour
    };
    // The cost from q to column i of its cluster, q's cost so far included;
    // negative when there is no such way.
    float portalCost(const Node* q, int column) const;
    // The cheapest way from q into the cluster behind column i.
    Crossing cheapestCrossing(const Node* q, int column) const;
    float heuristic(const Node* node) const;
    // The cluster's portals in the cost class; 0 when the class's portals
    // lie outside the graph's portal array.
    int portalsOf(int cluster) const;

    const ClusterGraph* m_graph = nullptr;
    math::Vec3 m_start;
    math::Vec3 m_goalPosition;
    std::uint16_t m_costClass = 0;
};

} // namespace ai
