// Dynamic obstacles of an island mesh: level objects whose covered polygons
// and cluster become passable or impassable at run time.

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"

#include <cmath>

namespace ai {

// Ties level objects to the mesh polygons they cover and switches those polygons, with their
// cluster, between passable and impassable. addObstacle inverts the object's matrix so that
// polygon corners can be tested against the box in the object's own frame, then stores the covered
// polygons with one material to write back later. applyObstacle and resetObstacle write either
// that material or 0 into the polygons and pass the matching state to the cluster graph. An id is
// a position in m_obstacles, so obstacles must be added in the order in which callers number them.
bool invertAffine(const float m[16], double out[12])
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    const double a = m[0], b = m[1], c = m[2];
    const double d = m[4], e = m[5], f = m[6];
    const double g = m[8], h = m[9], k = m[10];
    const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    // The determinant shrinks with the cube of a uniform scale: 0.001 gives 1e-9 and passes,
    // 0.00001 gives 1e-15 and is refused as not invertible.
    if (!(std::fabs(det) > 1e-12))
        return false;
    const double r = 1.0 / det;
    // Rotation part inverse, row by row (3 x 3), then the translation.
    out[0] = (e * k - f * h) * r;
    out[1] = (c * h - b * k) * r;
    out[2] = (b * f - c * e) * r;
    out[3] = (f * g - d * k) * r;
    out[4] = (a * k - c * g) * r;
    out[5] = (c * d - a * f) * r;
    out[6] = (d * h - e * g) * r;
    out[7] = (b * g - a * h) * r;
    out[8] = (a * e - b * d) * r;
    const double tx = m[12], ty = m[13], tz = m[14];
    // Points are row vectors, so the inverse translation is minus the translation times the
    // inverse rotation, which must be complete by now. With no rotation and a translation of (5,
    // 0, 0), out[9] is -5 and world x 5 becomes local 0.
    for (int j = 0; j < 3; ++j)
        out[9 + j] = -(tx * out[j] + ty * out[3 + j] + tz * out[6 + j]);
    return true;
}

void NavQuadTree::addObstacle(int /*id*/, int passableWhenInactive, const math::Vec3& boxMin,
                              const math::Vec3& boxMax, const float matrix[16], ClusterGraph* graph)
{
    NavObstacle obstacle;
    obstacle.passableWhenInactive = passableWhenInactive != 0 ? 1 : 0;
    double inverse[12];
    // A translation of exactly zero covers nothing, but the obstacle is still appended, so later
    // ids keep their places.
    const bool placed = !(matrix[12] == 0.0f && matrix[13] == 0.0f && matrix[14] == 0.0f);
    if (placed && invertAffine(matrix, inverse)) {
        for (int p = 0; p < getPolygonCount(); ++p) {
            for (int i = 0; i < m_polygons[p].vertexCount; ++i) {
                const math::Vec3 v = getPolygonVertex(p, i);
                double local[3];
                for (int j = 0; j < 3; ++j)
                    local[j] = v.x * inverse[j] + v.y * inverse[3 + j] + v.z * inverse[6 + j] + inverse[9 + j];
                if (local[0] >= boxMin.x && local[0] <= boxMax.x && local[1] >= boxMin.y && local[1] <= boxMax.y &&
                    local[2] >= boxMin.z && local[2] <= boxMax.z) {
                    obstacle.polygons.push_back(p);
                    // One corner is enough, and stopping here lists each polygon once.
                    break;
                }
            }
        }
    }
    // One material stands for all covered polygons, the first that is not 0: materials 0, 3, 5
    // store 3, and a later write gives 3 to all three.
    for (std::int32_t p : obstacle.polygons) {
        obstacle.material = m_polygons[p].material;
        if (obstacle.material != 0)
            break;
    }
    // The id is the obstacle's place in the list.
    m_obstacles.push_back(std::move(obstacle));
    // An obstacle that is impassable while inactive has to block from the start. This runs after
    // the append because resetObstacle looks the obstacle up by its id.
    if (!m_obstacles.back().polygons.empty() && m_obstacles.back().passableWhenInactive == 0)
        resetObstacle(getObstacleCount() - 1, graph);
}

namespace {

void setClusterOpen(const NavObstacle& obstacle, const std::vector<NavPolygon>& polygons, ClusterGraph* graph,
                    int open)
{
    if (graph == nullptr || obstacle.polygons.empty())
        return;
    // The first covered polygon decides which cluster is switched, even if the others lie in
    // different clusters.
    const int cluster = polygons[obstacle.polygons.front()].cluster;
    if (cluster < graph->getClusterCount())
        graph->setClusterOpen(cluster, open);
}

} // namespace

void NavQuadTree::applyObstacle(int id, ClusterGraph* graph)
{
    if (id < 0 || id >= getObstacleCount())
        return;
    NavObstacle& obstacle = m_obstacles[id];
    if (obstacle.applied)
        return;
    // The flag swaps the two states: with it set, applying writes 0 and closes the cluster;
    // without it, applying writes the stored material and opens the cluster.
    const int material = obstacle.passableWhenInactive ? 0 : obstacle.material;
    for (std::int32_t p : obstacle.polygons)
        m_polygons[p].material = static_cast<std::uint8_t>(material);
    setClusterOpen(obstacle, m_polygons, graph, obstacle.passableWhenInactive ? 0 : 1);
    obstacle.applied = 1;
}

void NavQuadTree::resetObstacle(int id, ClusterGraph* graph)
{
    if (id < 0 || id >= getObstacleCount())
        return;
    NavObstacle& obstacle = m_obstacles[id];
    // The mirror image of applyObstacle, without a test of `applied`, so it also works on an
    // obstacle that was just added.
    const int material = obstacle.passableWhenInactive ? obstacle.material : 0;
    for (std::int32_t p : obstacle.polygons)
        m_polygons[p].material = static_cast<std::uint8_t>(material);
    setClusterOpen(obstacle, m_polygons, graph, obstacle.passableWhenInactive);
    obstacle.applied = 0;
}

void NavQuadTree::restoreObstacle(int id, ClusterGraph* graph)
{
    if (id < 0 || id >= getObstacleCount())
        return;
    NavObstacle& obstacle = m_obstacles[id];
    // The stored material goes back whatever the flag says, where resetObstacle writes 0 for an
    // obstacle without the flag.
    for (std::int32_t p : obstacle.polygons)
        m_polygons[p].material = obstacle.material;
    setClusterOpen(obstacle, m_polygons, graph, obstacle.passableWhenInactive);
    obstacle.applied = 0;
}

void NavQuadTree::resetAllObstacles(ClusterGraph* graph)
{
    for (int id = 0; id < getObstacleCount(); ++id)
        resetObstacle(id, graph);
}

} // namespace ai
