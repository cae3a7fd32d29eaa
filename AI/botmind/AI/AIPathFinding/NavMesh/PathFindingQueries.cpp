// The path-finding manager's navigation queries: which island and polygon
// lie under a point, materials, outlines, shared edges and portals, and
// the straight walks across the polygons of one island.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/Main/MaterialCostTable.h"
#include "AI/Main/MobileInformation.h"

#include <cmath>

namespace ai {

namespace {

// Bounds the number of polygons a walk may cross, so a walk that keeps finding neighbours still
// ends.
constexpr int kWalkStepLimit = 1000;
// Slack on the length covered along the line: a walk of length 10 counts as finished once an exit
// lies at 9.95 or beyond.
constexpr float kWalkReachedSlack = 0.05f;
// A squared horizontal distance, about 0.16 when the root is taken. It ends a walk whose exit is
// beside the target in x and z but differs in height.
constexpr float kWalkReachedSquared = 0.025f;

// The height tolerance used when the caller gives none: half as much for kind 3 as for the other
// kinds.
float queryTolerance(int kind)
{
    return kind == 3 ? 2.5f : 5.0f;
}

// Whether entering a polygon of `material` is refused by the avoided one;
// a mined polygon (7) counts as 5 or 6.
bool isAvoided(int material, int avoided)
{
    // A negative value means that no material is avoided; without this test it would be compared
    // like a real one.
    if (avoided < 0)
        return false;
    // The rule works one way. Avoiding 5 also refuses 7, but avoiding 7 refuses 7 alone and lets 5
    // and 6 pass.
    return material == avoided || (material == 7 && (avoided == 5 || avoided == 6));
}

// Whether the polygon rises in the direction of travel more steeply than
// the slope whose cosine is given; a polygon facing down always does.
bool risesSteeply(const math::Vec3& normal, const math::Vec3& direction, float cosMaxSlope)
{
    if (normal.y < 0.0f)
        return true;
    // The horizontal part of the normal points downhill, so a negative product means travel
    // uphill. With normal (-0.5, 0.87, 0) and direction (1, 0, 0) it is -0.5; the slope of about
    // 30 degrees is then steep only if the given cosine exceeds 0.87. Travel downhill or along the
    // slope isn't steep.
    const float against = normal.x * direction.x + normal.z * direction.z;
    return against < 0.0f && normal.y < cosMaxSlope;
}

float horizontalSquared(const math::Vec3& a, const math::Vec3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

// Tells whether the point lies on a polygon of this one island that may be stood on. Here the
// caller chooses the tolerance, in whole units because of its type.
bool PathFindingManager::isValidPositionOnIslandWithTolerance(int map, int kind, const math::Vec3& point,
                                                              int island, bool ignoreMaterials,
                                                              std::uint8_t tolerance)
{
    // Without a map there is nothing to test against, and the position is accepted. A valid map
    // with an unknown island or kind is refused instead.
    if (map < 0)
        return true;
    NavQuadTree* tree = treeOf(map, island);
    const MaterialCostTable* table = costTableOf(kind);
    if (!tree || !table)
        return false;
    int polygon = -1;
    if (!tree->findPolygon(point, polygon, *table, static_cast<float>(tolerance)) || polygon < 0)
        return false;
    // Material 5 is refused unless the caller ignores materials. Other limits of the kind reach
    // the test through the cost table passed to the search.
    return ignoreMaterials || tree->getMaterial(polygon) != 5;
}

// The same test with the tolerance taken from the kind: 2.5 for kind 3, otherwise 5.
bool PathFindingManager::isValidPositionOnIsland(int map, int kind, const math::Vec3& point, int island,
                                                 bool ignoreMaterials)
{
    if (map < 0)
        return true;
    NavQuadTree* tree = treeOf(map, island);
    const MaterialCostTable* table = costTableOf(kind);
    if (!tree || !table)
        return false;
    int polygon = -1;
    if (!tree->findPolygon(point, polygon, *table, queryTolerance(kind)) || polygon < 0)
        return false;
    return ignoreMaterials || tree->getMaterial(polygon) != 5;
}

bool PathFindingManager::findPolygon(const math::Vec3& point, int map, int& polygon, int& island, int kind)
{
    float height = 0.0f;
    // The two -1 values say that the caller has no earlier polygon or island to start from; the
    // height found is dropped.
    return findPolygonWithHint(point, map, polygon, island, -1, -1, kind, height);
}

// Returns false without touching the list when the island or the polygon index isn't valid.
bool PathFindingManager::getPolygonOutline(std::vector<math::Vec3>& list, int map, int polygon, int island)
{
    const NavQuadTree* tree = treeOf(map, island);
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount())
        return false;
    tree->collectPolygonVertices(list, polygon);
    return true;
}

bool PathFindingManager::findPolygonOutline(std::vector<math::Vec3>& list, int map, const math::Vec3& point,
                                            int& polygon, int& island, int kind)
{
    // The order matters: findPolygon fills polygon and island, and the outline is read with these
    // fresh values.
    return findPolygon(point, map, polygon, island, kind) && getPolygonOutline(list, map, polygon, island);
}

bool PathFindingManager::findPolygonOutlineAt(std::vector<math::Vec3>& list, int map, const math::Vec3& point,
                                              int kind)
{
    int polygon = -1, island = -1;
    return findPolygonOutline(list, map, point, polygon, island, kind);
}

// Collects outward from the given polygon within a sphere. A wrong map, island or polygon leaves
// the list as it was, and no error is reported.
void PathFindingManager::collectPolygonsNear(std::vector<int>& list, int map, int island, int polygon,
                                             const math::Vec3& centre, float radius)
{
    const NavQuadTree* tree = treeOf(map, island);
    if (tree && polygon >= 0 && polygon < tree->getPolygonCount())
        tree->collectPolygonsInSphere(list, polygon, centre, radius);
}

// As collectPolygonsNear, but bounded by the triangle of the three points.
void PathFindingManager::collectPolygonsNearWith(std::vector<int>& list, int map, int island, int polygon,
                                                 const math::Vec3& p0, const math::Vec3& p1, const math::Vec3& p2)
{
    const NavQuadTree* tree = treeOf(map, island);
    if (tree && polygon >= 0 && polygon < tree->getPolygonCount())
        tree->collectPolygonsInTriangle(list, polygon, p0, p1, p2);
}

// Searches one known island, whereas findPolygon also determines the island. The polygon is
// cleared first, so a missing tree or table can't leave an old index behind.
bool PathFindingManager::findPolygonOnIsland(const math::Vec3& point, int map, int& polygon, int island, int kind)
{
    polygon = -1;
    const NavQuadTree* tree = treeOf(map, island);
    const MaterialCostTable* table = costTableOf(kind);
    if (!tree || !table)
        return false;
    return tree->findPolygon(point, polygon, *table, queryTolerance(kind)) && polygon >= 0;
}

bool PathFindingManager::getPolygonMaterial(int map, int island, int polygon, int& material)
{
    // Failure leaves 0, yet 0 is also a value a polygon can have, and PathFollower::monitor treats
    // it as blocked. Callers therefore need the return value to tell the two apart.
    material = 0;
    const NavQuadTree* tree = treeOf(map, island);
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount())
        return false;
    material = tree->getMaterial(polygon);
    return true;
}

bool PathFindingManager::getMaterialAt(const math::Vec3& point, int map, int kind, int& material)
{
    // Set here as well because getPolygonMaterial isn't reached when no polygon lies under the
    // point.
    material = 0;
    int polygon = -1, island = -1;
    return findPolygon(point, map, polygon, island, kind) && getPolygonMaterial(map, island, polygon, material);
}

// Changes the tree itself, so the new material applies to every later query and walk on it,
// whichever bot asks.
bool PathFindingManager::setPolygonMaterial(int map, int island, int polygon, int material)
{
    NavQuadTree* tree = treeOf(map, island);
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount())
        return false;
    tree->setMaterial(polygon, material);
    return true;
}

// Hands out the manager's own tree, or null. PathFollower keeps the pointer between calls, so it
// is borrowed and must not be deleted.
NavQuadTree* PathFindingManager::getNavQuadTree(int map, int island)
{
    return treeOf(map, island);
}

ClusterGraph* PathFindingManager::getClusterGraph(int map, int island)
{
    PathFindingMap* m = getMap(map);
    // The island is checked here against the number of trees before it is used to fetch a graph.
    if (!m || island < 0 || island >= m->getQuadTreeManager().getTreeCount())
        return nullptr;
    return m->getQuadTreeManager().getClusterGraph(island);
}

// Gives the centre twice, through the reference and as the return value. A polygon that doesn't
// exist yields a default vector and no sign of failure.
math::Vec3 PathFindingManager::getPolygonCentre(math::Vec3& centre, int map, int polygon, int island)
{
    const NavQuadTree* tree = treeOf(map, island);
    centre = tree && polygon >= 0 && polygon < tree->getPolygonCount() ? tree->getPolygonCentre(polygon)
                                                                       : math::Vec3();
    return centre;
}

bool PathFindingManager::getSharedEdge(math::Vec3& a, math::Vec3& b, int map, int polygon, int neighbour,
                                       int island)
{
    const NavQuadTree* tree = treeOf(map, island);
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount() || neighbour < 0)
        return false;
    int edge = -1;
    // The edge has to be looked up first; polygons that don't touch end here with a and b
    // unchanged. PathFollower::appendPolygonPath relies on that and presets both to the path
    // point.
    if (!tree->findEdgeTo(polygon, neighbour, edge))
        return false;
    a = tree->getPolygonVertex(polygon, edge);
    // Edge n runs from vertex n to vertex n + 1. On the last edge, such as edge 3 of a polygon
    // with four vertices, the second index is 4 and wraps to vertex 0.
    b = tree->getPolygonVertexWrapped(polygon, edge + 1);
    return true;
}

// Finds where a ray from start leaves a single polygon and through which edge. The edge is -1 on
// failure.
bool PathFindingManager::crossPolygon(math::Vec3& exit, int map, int polygon, int island, const math::Vec3& start,
                                      const math::Vec3& direction, int& edge)
{
    edge = -1;
    const NavQuadTree* tree = treeOf(map, island);
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount())
        return false;
    // The tree reports the edge as a byte, which can't hold -1, so it is copied to the caller's
    // int after success.
    std::uint8_t found = 0;
    if (!tree->findEdgeExit(exit, polygon, found, -1, start, direction))
        return false;
    edge = found;
    return true;
}

// Yields 0xFFFF when there is no such polygon, the same value PathFollower uses for an absent
// cluster.
std::uint16_t PathFindingManager::getPolygonCluster(int map, int island, int polygon)
{
    const NavQuadTree* tree = treeOf(map, island);
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount())
        return 0xFFFF;
    return tree->getPolygons()[polygon].cluster;
}

// The cluster is range-checked here but the neighbour isn't; it goes to the graph as given.
bool PathFindingManager::findPortalTo(int map, int island, int cluster, int neighbour)
{
    const ClusterGraph* graph = getClusterGraph(map, island);
    if (!graph || cluster < 0 || cluster >= graph->getClusterCount())
        return false;
    return graph->hasPortalTo(cluster, neighbour);
}

bool PathFindingManager::computeNextPortalCost(std::uint16_t progress[3], int& slot, int map, int island,
                                               int cluster)
{
    ClusterGraph* graph = getClusterGraph(map, island);
    // A missing graph or cluster answers true, where the other queries answer false, and leaves
    // slot and progress unchanged. True is therefore no proof that a cost was computed.
    if (!graph || cluster < 0 || cluster >= graph->getClusterCount())
        return true;
    return graph->computeNextCost(slot, progress, cluster, map, island, *this);
}

bool PathFindingManager::walkFromObject(const MobilePathRecord& record, bool useTraceMap, int ownMap,
                                        const math::Vec3& target, math::Vec3& reached, int& lastPolygon, int kind,
                                        int stepLimit, float clearance, int avoidedMaterial, int& material,
                                        bool detectStepUp)
{
    // The walk may run on the trace map while the step height still comes from the object's own
    // map, so both map numbers are passed on.
    const int map = useTraceMap ? m_traceMap : ownMap;
    // Copies, because the walk overwrites island and polygon with the ones it finds under the
    // start; the caller's record stays as it is. The record's values serve as the search hint.
    int island = record.idA;
    int polygon = record.idB;
    return walkAcross(polygon, island, map, ownMap, record.position, target, reached, lastPolygon, kind, stepLimit,
                      clearance, avoidedMaterial, material, detectStepUp);
}

// startPolygon and island go in as hints and come back as the place where the start was found, so
// a caller who needs the old values must keep copies.
bool PathFindingManager::walkLine(int& startPolygon, int& island, int map, const math::Vec3& start,
                                  const math::Vec3& target, math::Vec3& reached, int& lastPolygon, int kind,
                                  int stepLimit, float clearance, int avoidedMaterial, int& material,
                                  bool detectStepUp)
{
    return walkAcross(startPolygon, island, map, map, start, target, reached, lastPolygon, kind, stepLimit,
                      clearance, avoidedMaterial, material, detectStepUp);
}

bool PathFindingManager::walkLineFrom(int map, const math::Vec3& start, const math::Vec3& target,
                                      math::Vec3& reached, int& lastPolygon, int kind, int stepLimit,
                                      float clearance, int avoidedMaterial, int& material, bool detectStepUp)
{
    // No hint is known, and the place found for the start isn't given back.
    int polygon = -1, island = -1;
    return walkAcross(polygon, island, map, map, start, target, reached, lastPolygon, kind, stepLimit, clearance,
                      avoidedMaterial, material, detectStepUp);
}

bool PathFindingManager::walkAcross(int& startPolygon, int& island, int map, int thresholdMap,
                                    const math::Vec3& start, const math::Vec3& target, math::Vec3& reached,
                                    int& lastPolygon, int kind, int stepLimit, float clearance, int avoidedMaterial,
                                    int& material, bool detectStepUp)
{
    // Follows the straight line from polygon to polygon until it reaches the target or is stopped.
    // True means the target was reached; otherwise a walk that got under way leaves in reached the
    // last point it got to. The material is written only on entering a further polygon, so a walk
    // that ends in its first one leaves the caller's value.
    lastPolygon = -1;
    PathFindingMap* m = getMap(map);
    const MaterialCostTable* table = costTableOf(kind);
    // Points that aren't finite are turned away here, because comparisons with NaN are false and
    // the later length tests wouldn't stop them.
    if (!m || !table || !std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(start.z) ||
        !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    float height = 0.0f;
    if (!findPolygonWithHint(start, map, startPolygon, island, startPolygon, island, kind, height))
        return false;
    const NavQuadTree& tree = *m->getQuadTreeManager().getTree(island);
    // -1 asks for the default limit. The limit counts polygons looked at, the first included, so 8
    // lets the line pass through at most eight.
    const int limit = stepLimit == -1 ? kWalkStepLimit : stepLimit;
    const math::Vec3 d = target - start;
    const float length = d.length();
    // Start and target coincide: there is no direction, and the division below would be by zero.
    if (length <= 0.000001f) {
        lastPolygon = startPolygon;
        reached = target;
        return true;
    }
    const math::Vec3 dir = d / length;
    float threshold = 0.0f;
    float cosMaxSlope = 0.0f;
    if (detectStepUp) {
        PathFindingMap* own = getMap(thresholdMap);
        // The height a steep stretch may gain. Map 0 and unknown maps use 0.35; others use their
        // own allowed threshold. The slope limit comes from the map being walked, which may be a
        // different one.
        threshold = thresholdMap == 0 || !own ? 0.35f : own->getAllowedThresholdHeight();
        cosMaxSlope = m->getSettings().cosMaxSlope;
    }
    bool climbing = false;
    float climbStart = 0.0f;
    int current = startPolygon;
    int previous = -1;
    reached = start;
    for (int steps = 0; steps < limit; ++steps) {
        lastPolygon = current;
        math::Vec3 exit;
        std::uint8_t edge = 0;
        float near = 0.0f;
        // The previous polygon is passed along so that the search knows which side the line came
        // in by. The distance to the edge's nearer end is asked for only when a clearance is
        // wanted.
        if (!tree.findEdgeExit(exit, current, edge, previous, start, dir, clearance != 0.0f ? &near : nullptr)) {
            // A line without an exit from its first polygon counts as ending there. In a later
            // polygon the same result means the walk lost the line, and it fails.
            if (previous == -1) {
                reached = target;
                return true;
            }
            return false;
        }
        if (detectStepUp) {
            if (risesSteeply(tree.getPolygonNormal(current), dir, cosMaxSlope)) {
                if (!climbing) {
                    climbing = true;
                    // reached still holds the point where the line entered this polygon, so the
                    // climb is measured from its foot. Moving the update of reached above this
                    // block would lose that height.
                    climbStart = reached.y;
                }
            } else {
                // One polygon that isn't steep ends the climb, and the next steep one starts
                // counting anew.
                climbing = false;
            }
            // The gain adds up over neighbouring steep polygons. With a threshold of 0.35,
            // entering at 2.0 and leaving at 2.3 goes on; leaving the next steep one at 2.4 has
            // gained 0.4 and fails, with reached still at the 2.3 point.
            if (climbing && exit.y - climbStart > threshold)
                return false;
        }
        reached = exit;
        // An exit at or beyond the target means the target lies in the polygon being crossed. The
        // target itself is then reported in place of the exit.
        if ((exit - start).length() + kWalkReachedSlack >= length ||
            horizontalSquared(exit, target) <= kWalkReachedSquared) {
            reached = target;
            return true;
        }
        if (clearance != 0.0f && edge < tree.getPolygon(current)->vertexCount) {
            const math::Vec3 a = tree.getPolygonVertex(current, edge);
            const math::Vec3 b = tree.getPolygonVertexWrapped(current, edge + 1);
            // The rest of the edge's width on the other side of the crossing, measured flat like
            // the width.
            const float other = std::sqrt(horizontalSquared(a, b)) - near;
            // Refuses a crossing closer than the clearance to one end while the other side has
            // over twice the room. Across a width of 3 with clearance 0.5, a crossing 0.4 from the
            // end fails (0.8 < 2.6). Across a width of 1 the same 0.4 passes (0.8 > 0.6), so
            // narrow edges can still be crossed near their middle.
            if (2.0f * near < other && near < clearance)
                return false;
        }
        const int next = tree.getNeighbour(current, edge);
        // The edge has no neighbour: the line would leave the island, and reached stays on its
        // border.
        if (next < 0)
            return false;
        // Written before the test, so that after a refusal the caller can see which material
        // stopped the walk.
        material = tree.getMaterial(next);
        if (!table->isPassable(material) || isAvoided(material, avoidedMaterial))
            return false;
        previous = current;
        current = next;
    }
    // The polygon limit ran out before the target; reached holds the last exit.
    return false;
}

// Asks whether the way from the object to the target meets a near-vertical rise of more than 0.35.
// False also covers the cases that can't be judged, such as a stale polygon, a missing tree or a
// line that ends early. Materials aren't considered.
bool PathFindingManager::hasSteepClimb(const MobilePathRecord& record, int map, const math::Vec3& target)
{
    const NavQuadTree* tree = treeOf(map, record.idA);
    const int polygon = record.idB;
    if (!tree || polygon < 0 || polygon >= tree->getPolygonCount())
        return false;
    float offset = 0.0f;
    // The record's polygon may no longer lie under its position. This confirms that it does and
    // yields the height difference to the surface.
    if (!tree->isPointOnPolygon(record.position, polygon, 2.5f, &offset))
        return false;
    const math::Vec3 d = target - record.position;
    const float length = d.length();
    if (!std::isfinite(length) || length <= 0.000001f)
        return false;
    const math::Vec3 dir = d / length;
    // About 0.087, the cosine of 85 degrees in radians: only slopes steeper than that count as a
    // climb here, whatever the map's own limit is.
    const float cos85 = std::cos(85.0f * 0.017453292f);
    math::Vec3 probe = record.position;
    // Starts on the surface itself, so that climb heights aren't off by the object's height above
    // the polygon.
    probe.y += offset;
    bool climbing = false;
    float climbStart = 0.0f;
    int current = polygon;
    int previous = -1;
    for (int steps = 0; steps < kWalkStepLimit; ++steps) {
        math::Vec3 exit;
        std::uint8_t edge = 0;
        if (!tree->findEdgeExit(exit, current, edge, previous, probe, dir))
            return false;
        if (risesSteeply(tree->getPolygonNormal(current), dir, cos85)) {
            if (!climbing) {
                climbing = true;
                climbStart = probe.y;
            }
            // Tested before the check for the target, so the polygon that holds the target still
            // counts up to its exit.
            if (exit.y - climbStart > 0.35f)
                return true;
        } else {
            climbing = false;
        }
        if ((exit - record.position).length() + kWalkReachedSlack >= length ||
            horizontalSquared(exit, target) <= kWalkReachedSquared)
            return false;
        const int next = tree->getNeighbour(current, edge);
        if (next < 0)
            return false;
        // Moves 0.1 past the shared edge, so the next search begins inside the next polygon.
        // walkAcross keeps searching from its fixed start instead.
        probe = exit + dir * 0.1f;
        previous = current;
        current = next;
    }
    return false;
}

} // namespace ai
