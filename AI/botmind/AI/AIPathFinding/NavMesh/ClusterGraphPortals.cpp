// Placing the cluster graph's portals where two clusters meet, and filling
// the per-class table of portal-to-portal costs.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"

#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PortalCostSearch.h"
#include "AI/Main/MaterialCostTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace ai {

namespace {

// A stretch of border between a cluster and its neighbour: its two end
// vertices (smaller number first; equal for a closed loop).
struct Segment {
    int a;
    int b;
    int neighbour;
};

// One polygon edge shared with the neighbour cluster, as two vertex numbers in the order the
// cluster's own polygon lists them.
struct BorderEdge {
    int a;
    int b;
};

// The cluster's portal segments, neighbour by neighbour (in neighbour
// order), each neighbour's border edges chained from end to end.
std::vector<Segment> findSegments(const ClusterGraph& graph, const NavQuadTree& tree, int cluster)
{
    const NavCluster& c = graph.getClusters()[cluster];
    const std::vector<std::int32_t>& index = graph.getPolygonIndex();
    const std::vector<std::int32_t>& vertexIndex = tree.getVertexIndex();
    // The map's ordering puts the segments in ascending neighbour order, and thereby fixes the
    // portal columns.
    std::map<int, std::vector<BorderEdge>> edges;      // by neighbour cluster
    // Counts how many border edges meet at a vertex, separately for each neighbour. A count of 1
    // marks the end of a chain, 2 a vertex inside it.
    std::map<int, std::map<int, int>> touching;        // neighbour -> vertex -> edges
    for (int i = 0; i < c.polygonCount; ++i) {
        const int p = index[c.firstPolygon + i];
        const NavPolygon& polygon = tree.getPolygons()[p];
        for (int e = 0; e < polygon.vertexCount; ++e) {
            const int q = tree.getNeighbour(p, e);
            // An edge with nothing across it lies on the rim of the mesh and can carry no portal.
            if (q < 0)
                continue;
            const int other = tree.getPolygons()[q].cluster;
            if (other == cluster)
                continue;
            const int a = vertexIndex[polygon.firstIndex + e];
            const int b = vertexIndex[polygon.firstIndex + (e + 1) % polygon.vertexCount];
            // Only edges of this cluster's own polygons are gathered, so a shared edge is entered
            // once here and once more when the neighbour cluster has its turn.
            edges[other].push_back(BorderEdge{a, b});
            ++touching[other][a];
            ++touching[other][b];
        }
    }
    std::vector<Segment> segments;
    for (const auto& [neighbour, list] : edges) {
        std::map<int, int>& count = touching[neighbour];
        std::vector<char> edgeUsed(list.size(), 0);
        std::map<int, bool> endUsed;
        bool anyEnd = false;
        for (std::size_t e = 0; e < list.size(); ++e) {
            // Edges 5-6, 6-7 and 7-8 touch 5 and 8 once, 6 and 7 twice. The walk starts at 5, ends
            // at 8 and gives the single segment (5, 8).
            for (int start : {list[e].a, list[e].b}) {
                if (count[start] != 1)
                    continue;
                anyEnd = true;
                // An end or edge consumed by an earlier walk must not start another, or the same
                // chain would come out a second time from its far end.
                if (endUsed[start] || edgeUsed[e])
                    continue;
                endUsed[start] = true;
                // Walk from this end along unused edges until the other end.
                std::size_t edge = e;
                int current = start;
                for (;;) {
                    edgeUsed[edge] = 1;
                    // Edges of a chain may be stored in either direction, so the walk steps to
                    // whichever end it is not standing on.
                    current = list[edge].a == current ? list[edge].b : list[edge].a;
                    if (count[current] == 1)
                        break;
                    std::size_t next = list.size();
                    for (std::size_t f = 0; f < list.size(); ++f) {
                        if (!edgeUsed[f] && (list[f].a == current || list[f].b == current)) {
                            next = f;
                            break;
                        }
                    }
                    // Where more than two edges meet, earlier walks may have used up the others;
                    // the chain then stops at this inner vertex.
                    if (next == list.size())
                        break;
                    edge = next;
                }
                endUsed[current] = true;
                // Putting the smaller number first makes a simple chain look the same from both
                // clusters, so both work out the same middle and the two portals can be matched by
                // position.
                segments.push_back(Segment{std::min(start, current), std::max(start, current), neighbour});
            }
        }
        // Without a vertex touched only once the border is closed. The first edge's start vertex
        // then stands for both ends, and the segment's middle is that vertex itself.
        if (!anyEnd)
            segments.push_back(Segment{list.front().a, list.front().a, neighbour});
    }
    return segments;
}

// Tells whether a portal may stand at the point: the polygon found there must be passable for this
// cost class and belong to one of the two clusters. The output polygon is written only on success,
// and a class without a table accepts no point.
bool qualifies(const NavQuadTree& tree, const MaterialCostTable* costs, const math::Vec3& point, int cluster,
               int neighbour, int& polygon)
{
    if (costs == nullptr)
        return false;
    int found = -1;
    if (!tree.findPolygon(point, found, *costs, 100.0f))
        return false;
    const NavPolygon& p = tree.getPolygons()[found];
    if (!costs->isPassable(p.material) || (p.cluster != cluster && p.cluster != neighbour))
        return false;
    polygon = found;
    return true;
}

// The polygon of the two clusters (the cluster's own first) whose centre
// lies nearest to the point, of a non-zero material and, when asked,
// passable; -1 when none.
int nearestPolygon(const ClusterGraph& graph, const NavQuadTree& tree, const MaterialCostTable* costs,
                   bool passableOnly, const math::Vec3& point, int cluster, int neighbour)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int k : {cluster, neighbour}) {
        const NavCluster& c = graph.getClusters()[k];
        for (int i = 0; i < c.polygonCount; ++i) {
            const int p = graph.getPolygonIndex()[c.firstPolygon + i];
            const int material = tree.getMaterial(p);
            // Material 0 is left out in both modes. Asking for passable polygons without a cost
            // table rejects them all, so the answer is then -1.
            if (material == 0 || (passableOnly && (costs == nullptr || !costs->isPassable(material))))
                continue;
            const float d = (tree.getPolygonCentre(p) - point).lengthSquared();
            // The strict comparison keeps the earlier polygon on a tie, which favours the
            // cluster's own polygons since they are visited first.
            if (best < 0 || d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
    }
    return best;
}

// Tries ever looser places for the portal: the middle of the segment, points stepped sideways from
// it, then the centre of the nearest polygon, passable if there is one. The first that succeeds is
// taken, so the classes of one segment may get different positions.
NavPortal placePortal(const ClusterGraph& graph, const NavQuadTree& tree, const MaterialCostTable* costs,
                      const Segment& segment, int cluster)
{
    const math::Vec3 a = tree.getVertices()[segment.a];
    const math::Vec3 b = tree.getVertices()[segment.b];
    const math::Vec3 middle = (a + b) * 0.5f;
    // Seen from above this is at right angles to the line between the ends: from (0,0,0) to
    // (4,0,0) it is (0,0,1).
    const math::Vec3 side = math::normalised(math::Vec3(-(b.z - a.z), b.y - a.y, b.x - a.x));
    NavPortal portal;
    // The position and the polygon are stored together because findPortalAt compares both when it
    // looks for the counterpart.
    auto take = [&](const math::Vec3& point, int polygon) {
        portal.position[0] = point.x;
        portal.position[1] = point.y;
        portal.position[2] = point.z;
        portal.neighbour = static_cast<std::int16_t>(segment.neighbour);
        portal.polygon = polygon;
    };
    int polygon = -1;
    if (qualifies(tree, costs, middle, cluster, segment.neighbour, polygon)) {
        take(middle, polygon);
        return portal;
    }
    // One side is searched out to 100 units before the other is tried, so a hit is the nearest on
    // its own side, not necessarily of both. Step 25 with sign -1 lies 2.5 units out on the second
    // side.
    for (float sign : {1.0f, -1.0f}) {
        for (int step = 1; step <= 1000; ++step) {
            const math::Vec3 point = middle + side * (sign * 0.1f * static_cast<float>(step));
            if (qualifies(tree, costs, point, cluster, segment.neighbour, polygon)) {
                take(point, polygon);
                return portal;
            }
        }
    }
    polygon = nearestPolygon(graph, tree, costs, true, middle, cluster, segment.neighbour);
    if (polygon < 0)
        polygon = nearestPolygon(graph, tree, costs, false, middle, cluster, segment.neighbour);
    if (polygon >= 0)
        take(tree.getPolygonCentre(polygon), polygon);
    // When no polygon was found the portal goes back unfilled. The caller still stores it, which
    // keeps the columns of all classes in step.
    return portal;
}

// The clusters a search between two portals of the cluster may cross.
std::vector<int> allowedClusters(int cluster, const NavPortal& from, const NavPortal& to)
{
    std::vector<int> allowed{cluster};
    // A portal's neighbour of -1 is skipped and a neighbour shared by both portals is entered
    // once, so the list holds one to three clusters.
    for (int neighbour : {static_cast<int>(from.neighbour), static_cast<int>(to.neighbour)})
        if (neighbour >= 0 && std::find(allowed.begin(), allowed.end(), neighbour) == allowed.end())
            allowed.push_back(neighbour);
    return allowed;
}

} // namespace

int ClusterGraph::getPolygonCluster(const NavQuadTree& tree, int polygon) const
{
    return tree.getPolygons()[polygon].cluster;
}

// Works in two passes: the first finds and counts all segments, the second places a portal per
// class and segment. The cost array and costOffset are not touched, so the costs have to be laid
// out again afterwards.
bool ClusterGraph::buildPortals(int map, const NavQuadTree& tree, PortalCostSearch& search)
{
    const int classes = std::max(0, search.getCostClassCount(map));
    std::vector<const MaterialCostTable*> tables;
    for (int c = 0; c < classes; ++c)
        tables.push_back(search.getCostClassTable(map, c));
    std::vector<std::vector<Segment>> segments(m_clusters.size());
    std::size_t total = 0;
    for (std::size_t k = 0; k < m_clusters.size(); ++k) {
        segments[k] = findSegments(*this, tree, static_cast<int>(k));
        total += segments[k].size();
    }
    // Checked before any cluster is written, so a refusal changes nothing, and the 16-bit casts
    // below cannot cut a value off.
    if (total * static_cast<std::size_t>(classes) > kMaxPortals)
        return false;
    std::vector<NavPortal> portals;
    portals.reserve(total * static_cast<std::size_t>(classes));
    for (std::size_t k = 0; k < m_clusters.size(); ++k) {
        NavCluster& cluster = m_clusters[k];
        // With two classes and clusters of 3 and 1 segments, firstPortal becomes 0 and 6 and the
        // array holds 8 portals.
        cluster.firstPortal = static_cast<std::uint16_t>(portals.size());
        cluster.portalsPerClass = static_cast<std::uint16_t>(segments[k].size());
        // Classes outside and segments inside give the layout getPortal computes its index from.
        for (int c = 0; c < classes; ++c)
            for (const Segment& segment : segments[k])
                portals.push_back(placePortal(*this, tree, tables[c], segment, static_cast<int>(k)));
    }
    // With no cost classes the segment counts were still written above; zeroing them stops lookups
    // from reaching into an empty array.
    if (portals.empty())
        for (NavCluster& cluster : m_clusters)
            cluster.firstPortal = cluster.portalsPerClass = 0;
    m_portals = std::move(portals);
    return true;
}

bool ClusterGraph::layoutCosts(int classCount)
{
    // Every class's portals must be there (a graph read from a file may
    // have been built for fewer classes).
    for (const NavCluster& cluster : m_clusters)
        if (cluster.portalsPerClass > 0 &&
            cluster.firstPortal + static_cast<std::size_t>(cluster.portalsPerClass) * std::max(0, classCount) >
                m_portals.size())
            return false;
    std::size_t total = 0;
    // Offsets are collected aside and written only once the total has passed the cap, so a refusal
    // leaves the clusters as they were.
    std::vector<std::uint16_t> offsets;
    for (const NavCluster& cluster : m_clusters) {
        const std::size_t p = cluster.portalsPerClass;
        const std::size_t pairs = p < 2 ? 0 : p * (p - 1) / 2;
        // Tested before the cast below, which would otherwise wrap an offset beyond 65535.
        if (total > kMaxCosts)
            return false;
        offsets.push_back(static_cast<std::uint16_t>(total));
        // Clusters of 4 and 3 portals with two classes take 6 * 2 and 3 * 2 entries, so their
        // offsets are 0 and 12 and the total is 18.
        total += pairs * static_cast<std::size_t>(std::max(0, classCount));
    }
    if (total > kMaxCosts)
        return false;
    for (std::size_t k = 0; k < m_clusters.size(); ++k)
        m_clusters[k].costOffset = offsets[k];
    m_costs.assign(total, -1.0f);
    return true;
}

bool ClusterGraph::computeCostTable(int map, int island, PortalCostSearch& search)
{
    const int classes = std::max(0, search.getCostClassCount(map));
    if (!layoutCosts(classes))
        return false;
    // A running counter replaces costEntry here. It stays right only while the loops go by
    // cluster, class, lo and hi, the order in which layoutCosts and costEntry arrange the entries.
    std::size_t entry = 0;
    for (std::size_t k = 0; k < m_clusters.size(); ++k) {
        const int p = m_clusters[k].portalsPerClass;
        for (int c = 0; c < classes; ++c) {
            for (int lo = 0; lo < p; ++lo) {
                for (int hi = lo + 1; hi < p; ++hi) {
                    const NavPortal& from = getPortal(static_cast<int>(k), c, lo);
                    // A false from inside the loops comes after the new layout has replaced the
                    // old costs, so the table is then only partly filled.
                    const NavPortal& to = getPortal(static_cast<int>(k), c, hi);
                    // Without a search the costs stay unknown and the
                    // table is refused rather than used half filled.
                    if (!search.computePortalCostNow(map, island, from, to, c,
                                                     allowedClusters(static_cast<int>(k), from, to), m_costs[entry++]))
                        return false;
                }
            }
        }
    }
    return true;
}

// Keeps its state with the caller: the slot holds the running search and progress the pair it
// works on. Both must come back unchanged at the next call for the same cluster.
bool ClusterGraph::computeNextCost(int& slot, std::uint16_t progress[3], int cluster, int map, int island,
                                   PortalCostSearch& search)
{
    const NavCluster& c = m_clusters[cluster];
    const int p = c.portalsPerClass;
    const int classes = search.getCostClassCount(map);
    // A cluster with fewer than two portals or a map without classes has no
    // pairs to cost; nor has one whose portals do not cover every class.
    if (p < 2 || classes < 1 ||
        c.firstPortal + static_cast<std::size_t>(p) * static_cast<std::size_t>(classes) > m_portals.size()) {
        // A search taken by an earlier call is given back before the cluster is reported complete.
        if (slot != -1)
            search.releasePolygonSearch(slot, PortalCostSearch::kClusterCostOwner);
        return true;
    }
    std::uint16_t& lo = progress[0];
    std::uint16_t& hi = progress[1];
    std::uint16_t& costClass = progress[2];
    if (slot == -1) {
        lo = 0;
        hi = 1;
        costClass = 0;
        // If no search is to be had the call just answers false, and a later call with slot -1
        // begins again at the first pair.
        if (!search.acquirePolygonSearch(slot, PortalCostSearch::kClusterCostOwner))
            return false;
    }
    const NavPortal& from = getPortal(cluster, costClass, lo);
    const NavPortal& to = getPortal(cluster, costClass, hi);
    float cost = -1.0f;
    // Until the search delivers, slot and progress stay as they are, so the next call carries on
    // with the same pair.
    if (!search.computePortalCost(slot, map, island, from, to, costClass, allowedClusters(cluster, from, to), cost))
        return false;
    search.releasePolygonSearch(slot, PortalCostSearch::kClusterCostOwner);
    slot = -1;
    // The entry has to be worked out before progress moves on, because lo, hi and costClass refer
    // straight into it.
    const std::uint16_t entry = costEntry(m_clusters[cluster], costClass, lo, hi);
    if (entry < m_costs.size())
        m_costs[entry] = cost;
    // The class runs fastest, then hi, then lo. Three portals and two classes go (0,1) for classes
    // 0 and 1, then (0,2), then (1,2); after that lo is 2 and the cluster is complete, with slot
    // left at -1.
    if (++costClass >= classes) {
        costClass = 0;
        if (++hi >= p) {
            ++lo;
            hi = static_cast<std::uint16_t>(lo + 1);
        }
    }
    // The last pair is (p - 2, p - 1).
    if (lo + 1 >= p)
        return true;
    // The search for the next pair is taken before returning, since a slot of -1 at the next call
    // would mean starting the cluster from its first pair.
    search.acquirePolygonSearch(slot, PortalCostSearch::kClusterCostOwner);
    return false;
}

} // namespace ai
