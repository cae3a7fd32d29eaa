#pragma once
// The polygon level of the path search: nodes are the polygons of one
// island's tree, entered at the midpoint of the crossed edge. Step costs
// come from the requesting vehicle kind's material costs and the slope of
// the ground (an infantry and a vehicle formula); the heuristic is the
// straight distance to the goal point. A request may give a set of goal
// polygons and a set of clusters outside which no polygon is entered.
// A goal on mined ground is reached by the straight way in: the mined
// polygons joined to the goal's polygon cost as plain ground, so that the
// walk does not go round the whole zone to enter it where it is thinnest.

#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PolygonPath.h"
#include "AI/AIPathFinding/NavMesh/SearchNodeStore.h"
#include "AI/AIPathFinding/NavMesh/SearchTypes.h"
#include "AI/Main/MaterialCostTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ai {

class PolygonSearchMap final : public SearchNodeStore<PolygonSearchNode> {
public:
    static constexpr int kVisitedBuckets = 1031;
    // Nodes and visited entries a map may make; a search that needs more
    // fails.
    static constexpr int kNodeLimit = 1 << 21;
    // The material the mine manager marks mined polygons with.
    static constexpr int kMinedMaterial = 7;

    explicit PolygonSearchMap(int nodeLimit = kNodeLimit) : SearchNodeStore(nodeLimit, kVisitedBuckets) {}

    void setTree(const NavQuadTree* tree) { m_tree = tree; }
    const NavQuadTree* tree() const { return m_tree; }
    void setCostTable(const MaterialCostTable* table) { m_costs = table; }
    const MaterialCostTable* costTable() const { return m_costs; }
    void setVehicleCostFlag(bool on) { m_vehicleCost = on; }
    bool vehicleCostFlag() const { return m_vehicleCost; }
    void setGoalSet(std::vector<std::int32_t> polygons)
    {
        std::sort(polygons.begin(), polygons.end());
        m_goalSet = std::move(polygons);
    }
    const std::vector<std::int32_t>& goalSet() const { return m_goalSet; }
    // The clusters the next request may enter (installed by its start).
    void setPendingAllowedClusters(std::vector<std::uint16_t> clusters)
    {
        std::sort(clusters.begin(), clusters.end());
        m_pendingAllowed = std::move(clusters);
        m_hasPendingAllowed = true;
    }
    bool hasAllowedClusters() const { return m_hasAllowed; }
    const Node* goal() const { return m_goal; }

    // A node for the polygon with the given entry point and cost 0; null
    // when the pool cannot grow.
    Node* makeNode(int polygon, const math::Vec3& point)
    {
        Node* node = m_nodes.take();
        if (!node)
            return nullptr;
        node->polygon = polygon;
        node->entry = point;
        return node;
    }

    // The cost of walking from a (in polygon pa) to b (in polygon pb): -1
    // when pa's material is impassable.
    float stepCost(const math::Vec3& a, int pa, const math::Vec3& b, int pb) const;
    // The path's cost from its current index to its last entry.
    float pathCost(const PolygonPath& path) const;

    // Engine side.
    void installRequest()
    {
        m_hasAllowed = m_hasPendingAllowed;
        m_allowed.swap(m_pendingAllowed);
        m_pendingAllowed.clear();
        m_hasPendingAllowed = false;
    }
    void dropRequestSettings()
    {
        m_vehicleCost = false;
        m_goalSet.clear();
        m_allowed.clear();
        m_hasAllowed = false;
        m_pendingAllowed.clear();
        m_hasPendingAllowed = false;
    }
    void setGoal(Node* goal)
    {
        keepGoal(goal, [](Node& kept, const Node& later) {
            kept.polygon = later.polygon;
            kept.entry = later.entry;
        });
        findGoalZone();
    }
    // The mined polygons joined to the goal's polygon (sorted; empty when
    // the goal does not lie on mined ground).
    const std::vector<std::int32_t>& goalZone() const { return m_goalZone; }
    void clearVisited()
    {
        releaseVisited();
        m_goalZone.clear();
        m_allowed.clear();
        m_hasAllowed = false;
    }

    Node* firstSuccessor(Node* q, int& counter, SuccessorKind& kind, int maxDepth)
    {
        counter = 0;
        return nextSuccessor(q, counter, kind, maxDepth);
    }
    Node* nextSuccessor(Node* q, int& counter, SuccessorKind& kind, int maxDepth);
    bool improve(Node* existing, Node* q, int maxDepth);
    void buildResult(Node* result, PolygonPath& path);

private:
    // The child's cost so far: the step from the parent's entry point, -1
    // when that step is impassable.
    float costSoFar(const Node* parent, const math::Vec3& point, int child) const
    {
        const float step = stepCost(parent->entry, parent->polygon, point, child);
        return step < 0.0f ? -1.0f : parent->g + step;
    }
    bool inGoalSet(int polygon) const
    {
        return !m_goalSet.empty() && std::binary_search(m_goalSet.begin(), m_goalSet.end(), polygon);
    }
    bool inGoalZone(int polygon) const
    {
        return !m_goalZone.empty() && std::binary_search(m_goalZone.begin(), m_goalZone.end(), polygon);
    }
    void findGoalZone();
    bool isAllowed(int cluster) const
    {
        return std::binary_search(m_allowed.begin(), m_allowed.end(), static_cast<std::uint16_t>(cluster));
    }

    const NavQuadTree* m_tree = nullptr;
    std::vector<std::int32_t> m_goalSet;
    std::vector<std::int32_t> m_goalZone;
    std::vector<std::uint16_t> m_allowed;
    std::vector<std::uint16_t> m_pendingAllowed;
    bool m_hasAllowed = false;
    bool m_hasPendingAllowed = false;
    bool m_vehicleCost = false;
    const MaterialCostTable* m_costs = nullptr;
};

} // namespace ai
