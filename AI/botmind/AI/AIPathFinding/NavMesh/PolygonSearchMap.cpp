// The polygon level of the path search: successors, step costs, improving
// a known node and the result.

#include "AI/AIPathFinding/NavMesh/PolygonSearchMap.h"

#include <cmath>

namespace ai {

namespace {

// Scales an angle of 0 to a quarter turn, in radians, to 0 to 1.
constexpr float kTwoOverPi = 0.63661975f;

// Without a cost table every material counts as impassable, which a negative cost means throughout
// this level.
inline float costOf(const MaterialCostTable* table, int material)
{
    return table ? table->getCost(material) : -1.0f;
}

inline math::Vec3 normalOf(const NavPolygon& polygon)
{
    return math::Vec3(polygon.normal[0], polygon.normal[1], polygon.normal[2]);
}

} // namespace

// Prices the move from a in polygon pa to b in polygon pb. The material is taken from pa alone; pb
// contributes only its normal. A negative result means that pa cannot be crossed.
float PolygonSearchMap::stepCost(const math::Vec3& a, int pa, const math::Vec3& b, int pb) const
{
    const std::vector<NavPolygon>& polygons = m_tree->getPolygons();
    float c = costOf(m_costs, polygons[pa].material);
    // Inside the goal's mined area the material costs no more than plain distance. Blocked
    // materials are negative and pass this test unchanged.
    if (c > 1.0f && inGoalZone(pa))
        c = 1.0f;
    if (c < 0.0f)
        return -1.0f;
    if (!m_vehicleCost) {
        const math::Vec3 d = b - a;
        const float len = d.length();
        if (len <= 0.35f)
            return len * c;
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        const math::Vec3 n = normalOf(polygons[pb]);
        // Moving against the horizontal part of the normal means climbing pb. The surcharge grows
        // with steepness: flat ground gives factor 1, and a normal with y 0.5 (60 degrees) gives
        // about 1.67. Descents pay no surcharge.
        if (horizontal > 0.0f && (d.x * n.x + d.z * n.z) / horizontal < 0.0f) {
            if (n.y >= 0.0f)
                return len * c * (1.0f + std::acos(std::min(n.y, 1.0f)) * kTwoOverPi);
            return len * c * 2.0f;
        }
        return len * c;
    }
    const math::Vec3 d = a - b;
    const float len = d.length();
    if (len < 0.25f)
        return len * c;
    const math::Vec3 na = normalOf(polygons[pa]);
    const math::Vec3 nb = normalOf(polygons[pb]);
    // Both terms are 1 on flat, even ground and reach 0 once the normal's y, or the dot product of
    // the two normals, falls to 0.8. The slope factor thus runs from 1 to 4 and is squared: y 0.9
    // gives t 0.5, slope 3.25 and about 10.6 times the length cost. Uphill and downhill cost the
    // same.
    const float t = std::max(0.0f, 5.0f * na.y - 4.0f);
    const float u = std::max(0.0f, 5.0f * math::Vec3::dot(na, nb) - 4.0f);
    const float turn = 2.0f - u * u;
    const float slope = 4.0f - 3.0f * t * t;
    // The turn part does not depend on length, so even level steps add 1 each, which favours paths
    // through fewer polygons.
    return turn * turn + len * c * slope * slope;
}

// Collects the connected mined polygons around the goal, for stepCost to cap their cost. The list
// stays empty when the goal's own polygon is not mined.
void PolygonSearchMap::findGoalZone()
{
    m_goalZone.clear();
    if (!m_tree || !m_goal)
        return;
    const std::vector<NavPolygon>& polygons = m_tree->getPolygons();
    const int count = static_cast<int>(polygons.size());
    const int goal = m_goal->polygon;
    if (goal < 0 || goal >= count || polygons[goal].material != kMinedMaterial)
        return;
    // Flood from the goal's polygon over mined neighbours.
    const std::vector<std::int32_t>& neighbours = m_tree->getNeighbours();
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(count), 0);
    std::vector<int> open{goal};
    seen[static_cast<std::size_t>(goal)] = 1;
    while (!open.empty()) {
        const int p = open.back();
        open.pop_back();
        m_goalZone.push_back(p);
        const NavPolygon& polygon = polygons[p];
        for (int e = 0; e < polygon.vertexCount; ++e) {
            const int across = neighbours[polygon.firstIndex + e];
            if (across < 0 || across >= count || seen[static_cast<std::size_t>(across)] ||
                polygons[across].material != kMinedMaterial)
                continue;
            // Marked when pushed, not when popped, so a polygon reached from two neighbours is
            // listed once.
            seen[static_cast<std::size_t>(across)] = 1;
            open.push_back(across);
        }
    }
    std::sort(m_goalZone.begin(), m_goalZone.end());
}

// Returns one neighbour per call, with counter holding the edge to resume from. Null means either
// that the edges are used up or that no node could be taken; expandOne tells these apart through
// outOfNodes after its loop.
PolygonSearchNode* PolygonSearchMap::nextSuccessor(Node* q, int& counter, SuccessorKind& kind, int)
{
    kind = SuccessorKind::Skip;
    const std::vector<NavPolygon>& polygons = m_tree->getPolygons();
    const std::vector<std::int32_t>& neighbours = m_tree->getNeighbours();
    const NavPolygon& polygon = polygons[q->polygon];
    const int edges = polygon.vertexCount;
    const int polygonCount = static_cast<int>(polygons.size());
    int across = -1;
    while (counter < edges) {
        across = neighbours[polygon.firstIndex + counter];
        if (across >= 0 && across < polygonCount)
            break;
        ++counter;
    }
    if (counter >= edges)
        return nullptr;
    const int edge = counter++;
    Node* s = takeSuccessor();
    if (!s)
        return nullptr;
    s->polygon = across;
    s->parent = s->predecessor = q;
    s->depth = q->depth + 1;
    const NavPolygon& next = polygons[across];
    // Blocked and disallowed neighbours are still returned, as Skip, so that the caller hands the
    // node back and goes on to the next edge.
    if (costOf(m_costs, next.material) < 0.0f)
        return s;
    if (m_hasAllowed && !isAllowed(next.cluster))
        return s;
    // A known polygon needs no costs here, since improve works them out for the node already
    // stored.
    if (const auto* entry = m_visited.find(across)) {
        kind = entry->open ? SuccessorKind::InOpen : entry->closed ? SuccessorKind::InClosed : SuccessorKind::Skip;
        return s;
    }
    const std::vector<math::Vec3>& vertices = m_tree->getVertices();
    const std::vector<std::int32_t>& index = m_tree->getVertexIndex();
    const math::Vec3& v0 = vertices[index[polygon.firstIndex + edge]];
    const math::Vec3& v1 = vertices[index[polygon.firstIndex + (edge + 1) % edges]];
    // The path crosses at the middle of the shared edge. The modulo closes the outline: edge 3 of
    // a square joins vertices 3 and 0.
    s->entry = math::Vec3((v0.x + v1.x) * 0.5f, (v0.y + v1.y) * 0.5f, (v0.z + v1.z) * 0.5f);
    s->g = costSoFar(q, s->entry, across);
    if (across == m_goal->polygon || inGoalSet(across)) {
        // The last leg to the goal point is priced in full instead of estimated, because expandOne
        // ends the search on this node at once.
        s->f = s->g + stepCost(s->entry, q->polygon, m_goal->entry, m_goal->polygon);
        kind = SuccessorKind::Goal;
        return s;
    }
    s->f = s->g + (m_goal->entry - s->entry).length();
    kind = SuccessorKind::New;
    return s;
}

bool PolygonSearchMap::improve(Node* existing, Node* q, int maxDepth)
{
    // Refuses a route that would reach the depth limit, one leading straight back to where q came
    // from, which would make a loop of parents, and any change to the start node, which has no
    // parent.
    if (q->depth + 1 == maxDepth || existing == q->predecessor || !existing->parent)
        return false;
    int edge = 0;
    if (!m_tree->findEdgeTo(q->polygon, existing->polygon, edge))
        return false;
    const math::Vec3 v0 = m_tree->getPolygonVertex(q->polygon, edge);
    const math::Vec3 v1 = m_tree->getPolygonVertexWrapped(q->polygon, edge + 1);
    const math::Vec3 m((v0.x + v1.x) * 0.5f, (v0.y + v1.y) * 0.5f, (v0.z + v1.z) * 0.5f);
    const float g = costSoFar(q, m, existing->polygon);
    const float f = g + (m_goal->entry - m).length();
    // A gain must exceed 0.5 to be worth reopening the node: against an old f of 20, 19.6 is
    // refused and 19.4 accepted.
    if (!(f + 0.5f < existing->f))
        return false;
    existing->parent = existing->predecessor = q;
    existing->entry = m;
    existing->g = g;
    existing->f = f;
    existing->depth = q->depth + 1;
    return true;
}

// Entries are appended, so the caller must pass a cleared path. The island is not set here.
void PolygonSearchMap::buildResult(Node* result, PolygonPath& path)
{
    for (Node* node : chainTo(result)) {
        PolygonPathEntry entry;
        entry.polygon = node->polygon;
        entry.previous = node->predecessor ? node->predecessor->polygon : -1;
        entry.point = node->entry;
        path.entries.push_back(entry);
    }
    path.cost = result->f;
    path.currentIndex = 0;
}

// Prices what is left of the path from its current entry, using the present material costs. It
// stops at the first polygon number the mesh does not have and returns the sum so far. The leg
// from the last entry to the goal point is not included, unlike in the cost buildResult stores.
float PolygonSearchMap::pathCost(const PolygonPath& path) const
{
    float cost = 0.0f;
    const int count = static_cast<int>(path.entries.size());
    const int polygons = m_tree ? m_tree->getPolygonCount() : 0;
    for (int i = std::max(0, path.currentIndex); i + 1 < count; ++i) {
        const PolygonPathEntry& from = path.entries[i];
        const PolygonPathEntry& to = path.entries[i + 1];
        if (from.polygon < 0 || from.polygon >= polygons || to.polygon < 0 || to.polygon >= polygons)
            break;
        cost += stepCost(from.point, from.polygon, to.point, to.polygon);
    }
    return cost;
}

} // namespace ai
