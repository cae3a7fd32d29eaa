// The cluster bookkeeping of a mesh merge: the remembered cluster sizes,
// the connectivity test that keeps a merge from cutting a cluster in two,
// and the regrouping of the clusters once the merge is done.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"

#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

#include <algorithm>
#include <utility>

namespace ai {

// Lets polygons be merged without breaking the cluster graph: it tells whether a polygon can leave
// its cluster, and afterwards renumbers the clusters from new polygon lists. saveClusterSizes must
// run before isConnectedWithout, which compares a flood with the sizes remembered there.
// rebuildClusters works on local lists, gives obstacle polygons clusters of their own, splits
// clusters that are no longer connected, and only then writes the numbers back through
// ClusterPolygons. It leaves portals and costs empty, so they have to be computed anew.
int TreeClusterPolygons::getCluster(int polygon) const { return m_tree.getPolygons()[polygon].cluster; }

void TreeClusterPolygons::setCluster(int polygon, int cluster) { m_tree.setPolygonCluster(polygon, cluster); }

int TreeClusterPolygons::getEdgeCount(int polygon) const { return m_tree.getPolygons()[polygon].vertexCount; }

int TreeClusterPolygons::getNeighbour(int polygon, int edge) const { return m_tree.getNeighbour(polygon, edge); }

void ClusterGraph::saveClusterSizes()
{
    m_clusterSizes.clear();
    for (const NavCluster& cluster : m_clusters)
        m_clusterSizes.push_back(cluster.polygonCount);
}

// Floods the cluster from one of the polygon's neighbours without passing through the polygon
// itself, then compares the count with the remembered size less one. The polygon's cluster must be
// a number saveClusterSizes has seen. The flood members change although the method is const, so
// two threads must not ask the same graph at once.
bool ClusterGraph::isConnectedWithout(const ClusterPolygons& polygons, int polygon) const
{
    const int cluster = polygons.getCluster(polygon);
    const int wanted = m_clusterSizes[cluster] - 1;
    int start = -1;
    for (int e = 0; e < polygons.getEdgeCount(polygon) && start < 0; ++e) {
        const int q = polygons.getNeighbour(polygon, e);
        if (q >= 0 && q != polygon && polygons.getCluster(q) == cluster)
            start = q;
    }
    // With no neighbour in the same cluster, only a cluster of one polygon passes: size 1 gives
    // wanted 0 and true, size 3 gives wanted 2 and false.
    if (start < 0)
        return wanted <= 0;
    // A merge asks this again and again: the marks of one flood are told
    // apart from the last by a stamp, so nothing is cleared or allocated.
    if (++m_floodStamp == 0) {
        // Once the stamp wraps to 0, old marks could match stamps handed out again, and 0 is also
        // the value of fresh entries. So the marks are cleared and counting restarts at 1.
        std::fill(m_floodMarks.begin(), m_floodMarks.end(), 0u);
        m_floodStamp = 1;
    }
    auto mark = [this](int p) {
        // Grows by half the old size beyond the need, so rising polygon numbers do not resize each
        // time: polygon 10 with 8 marks gives 10 + 1 + 4 = 15.
        if (static_cast<std::size_t>(p) >= m_floodMarks.size())
            m_floodMarks.resize(static_cast<std::size_t>(p) + 1 + m_floodMarks.size() / 2, 0u);
        if (m_floodMarks[p] == m_floodStamp)
            return false;
        m_floodMarks[p] = m_floodStamp;
        return true;
    };
    // Marked before the flood starts, the polygon counts as visited, so the flood cannot use it as
    // a bridge between two parts.
    mark(polygon);
    mark(start);
    int reached = 1;
    m_floodOpen.clear();
    m_floodOpen.push_back(start);
    while (!m_floodOpen.empty()) {
        const int p = m_floodOpen.back();
        m_floodOpen.pop_back();
        for (int e = 0; e < polygons.getEdgeCount(p); ++e) {
            const int q = polygons.getNeighbour(p, e);
            if (q >= 0 && polygons.getCluster(q) == cluster && mark(q)) {
                ++reached;
                m_floodOpen.push_back(q);
            }
        }
    }
    return reached == wanted;
}

namespace {

// The polygons reachable from `start` over neighbours of the same cluster
// (by clusterOf), in the order found.
std::vector<int> flood(const ClusterPolygons& polygons, int start, const std::vector<int>& clusterOf)
{
    const int cluster = clusterOf[start];
    std::vector<int> reached{start};
    std::vector<char> seen(clusterOf.size(), 0);
    seen[start] = 1;
    // The list is queue and result at once, so its size is read afresh each round and elements are
    // taken by index, as push_back may move the storage.
    for (std::size_t i = 0; i < reached.size(); ++i) {
        const int p = reached[i];
        for (int e = 0; e < polygons.getEdgeCount(p); ++e) {
            const int q = polygons.getNeighbour(p, e);
            if (q >= 0 && static_cast<std::size_t>(q) < clusterOf.size() && !seen[q] && clusterOf[q] == cluster) {
                seen[q] = 1;
                reached.push_back(q);
            }
        }
    }
    return reached;
}

} // namespace

// A false answer leaves the graph and the polygons as they were, since everything before the
// setCluster loop works on locals. It comes for a negative or repeated polygon number in newLists
// and for more than kMaxClusters clusters.
bool ClusterGraph::rebuildClusters(const std::vector<std::vector<int>>& newLists,
                                   const std::vector<ObstacleCluster>& obstacles, ClusterPolygons& polygons)
{
    // Every polygon number once, none negative.
    int polygonCount = 0;
    for (const std::vector<int>& list : newLists)
        for (int p : list) {
            if (p < 0)
                return false;
            polygonCount = std::max(polygonCount, p + 1);
        }
    // Numbers below the highest listed one that occur in no list stay at -1 and are passed over by
    // the later steps.
    std::vector<int> clusterOf(static_cast<std::size_t>(polygonCount), -1);
    for (std::size_t c = 0; c < newLists.size(); ++c)
        for (int p : newLists[c]) {
            if (clusterOf[p] != -1)
                return false;
            clusterOf[p] = static_cast<int>(c);
        }

    // The merged clusters' lists, then one cluster per obstacle taking its
    // polygons out of the cluster they were in.
    std::vector<std::vector<int>> lists = newLists;
    std::vector<std::uint8_t> open(lists.size(), 1);
    for (const ObstacleCluster& obstacle : obstacles) {
        const int cluster = static_cast<int>(lists.size());
        lists.emplace_back();
        open.push_back(obstacle.passableWhenInactive);
        for (int p : obstacle.polygons) {
            // A repeat within one obstacle's list is skipped here. A polygon held by an earlier
            // obstacle is not, so the later obstacle takes it.
            if (p < 0 || p >= polygonCount || clusterOf[p] == -1 || clusterOf[p] == cluster)
                continue;
            std::vector<int>& old = lists[clusterOf[p]];
            old.erase(std::find(old.begin(), old.end(), p));
            lists[cluster].push_back(p);
            clusterOf[p] = cluster;
        }
    }

    // Empty clusters go; the numbers above each move down.
    std::vector<std::vector<int>> kept;
    std::vector<std::uint8_t> keptOpen;
    for (std::size_t c = 0; c < lists.size(); ++c) {
        if (lists[c].empty())
            continue;
        // kept.size() is the new number only until the list is pushed: lists of 3, 0 and 2
        // polygons become clusters 0 and 1.
        for (int p : lists[c])
            clusterOf[p] = static_cast<int>(kept.size());
        kept.push_back(std::move(lists[c]));
        keptOpen.push_back(open[c]);
    }
    // Clusters that fell apart: the part reachable from the first polygon
    // the fill missed becomes a new cluster, and the scan starts again.
    std::vector<char> checked(kept.size(), 0);
    for (bool again = true; again;) {
        again = false;
        for (int p = 0; p < polygonCount && !again; ++p) {
            const int cluster = clusterOf[p];
            if (cluster < 0 || checked[cluster])
                continue;
            const std::vector<int> reached = flood(polygons, p, clusterOf);
            // The flood never leaves its cluster, so comparing the counts is enough to know that
            // all of it was reached.
            if (reached.size() >= kept[cluster].size()) {
                checked[cluster] = 1;
                continue;
            }
            std::vector<char> wasReached(static_cast<std::size_t>(polygonCount), 0);
            for (int q : reached)
                wasReached[q] = 1;
            int first = -1;
            for (int q : kept[cluster])
                if (!wasReached[q]) {
                    first = q;
                    break;
                }
            const std::vector<int> part = flood(polygons, first, clusterOf);
            std::vector<char> inPart(static_cast<std::size_t>(polygonCount), 0);
            for (int q : part)
                inPart[q] = 1;
            const int split = static_cast<int>(kept.size());
            std::vector<int> remaining;
            std::vector<int> moved;
            for (int q : kept[cluster])
                (inPart[q] ? moved : remaining).push_back(q);
            // The old cluster stays unchecked because it may still be in several pieces: three
            // pieces take two splits, each adding one cluster.
            kept[cluster] = std::move(remaining);
            kept.push_back(std::move(moved));
            keptOpen.push_back(keptOpen[cluster]);
            checked.push_back(0);
            // clusterOf has to follow before the next scan, because flood decides by it what
            // belongs together.
            for (int q : kept[split])
                clusterOf[q] = split;
            if (kept.size() > kMaxClusters)
                return false;
            again = true;
        }
    }
    if (kept.size() > kMaxClusters)
        return false;

    std::vector<NavCluster> clusters(kept.size());
    std::vector<std::int32_t> index;
    index.reserve(static_cast<std::size_t>(polygonCount));
    for (std::size_t c = 0; c < kept.size(); ++c) {
        // Each cluster is a slice of the one index array: clusters of 3 and 2 polygons start at 0
        // and 3.
        clusters[c].firstPolygon = static_cast<std::int32_t>(index.size());
        clusters[c].polygonCount = static_cast<std::int32_t>(kept[c].size());
        clusters[c].open = keptOpen[c];
        index.insert(index.end(), kept[c].begin(), kept[c].end());
    }
    for (int p = 0; p < polygonCount; ++p)
        if (clusterOf[p] >= 0)
            polygons.setCluster(p, clusterOf[p]);
    m_clusters = std::move(clusters);
    m_polygonIndex = std::move(index);
    // Portals name their neighbour by cluster number, so the old ones no longer fit. Swapping with
    // an empty vector also gives up the storage, which clear would keep.
    std::vector<NavPortal>().swap(m_portals);
    std::vector<float>().swap(m_costs);
    m_removed.clear();
    return true;
}

} // namespace ai
