/*
 * Answers the AI's questions about the ground, mostly by forwarding them to the engine's heightmap
 * cluster, whose pointer the constructor fetches once and the queries share. Heights, normals,
 * rays and triangles come from the cluster itself, while the heightmap bounds, the sea level and
 * the triangulation grid come from the cluster's primary heightmap. Without a cluster the queries
 * fall back to zero, an upward normal or false, so the AI can ask before the level has any
 * terrain.
 */
#include "AI/AIInterface/AITerrain.h"

#include "AI/AIInterface/TerrainTriangulation.h"
#include "AI/Interface/IAIPlayer.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Physics/IHeightmap.h"
#include "Physics/IHeightmapCluster.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

const math::Vec3 kUp(0.0f, 1.0f, 0.0f);

// Adapter that lets triangulateTerrain sample heights through a plain function, with the cluster
// as its context. The context must not be null; triangulate passes it only after heightmap() has
// returned a heightmap, which needs a cluster.
float clusterHeight(void* context, float x, float z)
{
    return static_cast<physics::IHeightmapCluster*>(context)->getHeight(x, z);
}

} // namespace

AITerrain::AITerrain()
{
    if (core::ClassManager* classes = core::g_classManager)
        m_cluster = static_cast<physics::IHeightmapCluster*>(classes->getSingleton(physics::kSingletonHeightmapCluster));
    extent();
}

AITerrain& AITerrain::extent()
{
    // A missing cluster counts as size 0, which equals the initial m_width, so the extent then
    // stays all zero.
    const int size = m_cluster ? m_cluster->getClusterWorldSize() : 0;
    if (size != m_width) {
        m_width = m_depth = size;
        // The extent is centred on the origin, and the maxima are the minimum plus the size so
        // that rounding cannot change the width: size 5 gives -2.5, cut to -2, and a maximum of 3.
        m_minX = m_minZ = static_cast<int>(static_cast<float>(m_width) * -0.5f);
        m_maxX = m_minX + m_width;
        m_maxZ = m_minZ + m_depth;
    }
    return *this;
}

physics::IHeightmap* AITerrain::heightmap() const
{
    return m_cluster ? m_cluster->getPrimaryHeightmap() : nullptr;
}

float AITerrain::getHeight(float x, float z)
{
    return m_cluster ? m_cluster->getHeight(x, z) : 0.0f;
}

float AITerrain::getHeightAbove(const math::Vec3& point)
{
    // Measured from the higher of ground and water, so a point under water is negative even above
    // the ground: y 3 over ground 1 and water 5 gives -2.
    return point.y - getSurfaceHeightAt(point);
}

float AITerrain::getSurfaceHeight(float x, float z)
{
    return std::max(getHeight(x, z), getSecondaryHeight(x, z));
}

float AITerrain::getSurfaceHeightAt(const math::Vec3& point)
{
    return getSurfaceHeight(point.x, point.z);
}

bool AITerrain::isInCombatArea(IAIPlayer* player)
{
    world::IPlayer* p = player ? player->getPlayer() : nullptr;
    return p && game::g_combatAreaManager && game::g_combatAreaManager->isInCombatArea(p);
}

void AITerrain::getNormal(float x, float z, math::Vec3& normal)
{
    // The cluster is asked only where a heightmap lies under the point; elsewhere the normal is
    // straight up, which getSlope turns into a slope of 0.
    if (m_cluster && m_cluster->isInside(x, z) && m_cluster->getHeightmapAt(x, z))
        m_cluster->getNormal(x, z, normal);
    else
        normal = kUp;
}

float AITerrain::getHeightNormalMaterial(float x, float z, math::Vec3& normal, std::uint8_t& material)
{
    if (m_cluster && m_cluster->isInside(x, z) && m_cluster->getHeightmapAt(x, z))
        return m_cluster->getHeightAndNormal(x, z, normal, material);
    // Off the terrain only the normal is written; material keeps the value the caller gave it.
    normal = kUp;
    return 0.0f;
}

float AITerrain::getSlope(float x, float z)
{
    math::Vec3 normal;
    getNormal(x, z, normal);
    // For a unit normal, y is the cosine of its angle to the vertical, so y 0.5 gives about 1.047
    // radians. The clamp keeps a y rounded slightly past 1 from making acos return NaN.
    return std::acos(std::clamp(normal.y, -1.0f, 1.0f));
}

float AITerrain::getSecondaryHeight(float x, float z)
{
    return m_cluster ? m_cluster->getWaterHeight(x, z) : 0.0f;
}

float AITerrain::getDefaultLevel()
{
    physics::IHeightmap* hm = heightmap();
    return hm ? hm->getSeaWaterLevel() : 0.0f;
}

bool AITerrain::castRay(const math::Vec3& start, const math::Vec3& direction, float length, AITerrainHit& hit)
{
    if (!m_cluster)
        return false;
    // The direction is normalised first, so length is a real distance whatever the direction's own
    // length.
    const math::Vec3 end = start + math::normalised(direction) * length;
    return m_cluster->rayTest(start, end, hit.position, hit.endDistance, hit.normal, hit.material, true);
}

int AITerrain::getHeightmapMinX()
{
    physics::IHeightmap* hm = heightmap();
    // Minima round down and maxima round up, so the whole-number rectangle covers the heightmap:
    // -10.5 to 10.5 becomes -11 to 11.
    return hm ? static_cast<int>(std::floor(hm->getMinX())) : 0;
}

int AITerrain::getHeightmapMinZ()
{
    physics::IHeightmap* hm = heightmap();
    return hm ? static_cast<int>(std::floor(hm->getMinZ())) : 0;
}

int AITerrain::getHeightmapMaxX()
{
    physics::IHeightmap* hm = heightmap();
    return hm ? static_cast<int>(std::ceil(hm->getMaxX())) : 0;
}

int AITerrain::getHeightmapMaxZ()
{
    physics::IHeightmap* hm = heightmap();
    return hm ? static_cast<int>(std::ceil(hm->getMaxZ())) : 0;
}

bool AITerrain::lineQuery(const math::Vec3& start, const math::Vec3& end, math::Vec3& hitPosition, float& endDistance,
                          math::Vec3& hitNormal, std::uint8_t* material)
{
    if (!m_cluster)
        return false;
    std::uint8_t ignored = 0;
    // The ray test needs somewhere to write the material, so a null pointer is replaced by a local
    // that is thrown away.
    return m_cluster->rayTest(start, end, hitPosition, endDistance, hitNormal, material ? *material : ignored, true);
}

bool AITerrain::getTriangle(const math::Vec3& point, math::Vec3& normal, math::Vec3& a, math::Vec3& b,
                            math::Vec3& c, std::uint8_t& material)
{
    return m_cluster && m_cluster->getTriangle(point.x, point.z, normal, a, b, c, material);
}

bool AITerrain::getNeighbourTriangle(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, int selector,
                                     math::Vec3& normal, math::Vec3& outA, math::Vec3& outB, math::Vec3& outC,
                                     std::uint8_t& material)
{
    math::Vec3 middle, apex;
    switch (selector) {
    case 0:
        middle = (a + b) * 0.5f;
        apex = c;
        break;
    case 1:
        middle = (b + c) * 0.5f;
        apex = a;
        break;
    case 2:
        middle = (a + c) * 0.5f;
        apex = b;
        break;
    default:
        return false;
    }
    // The probe starts at the edge's middle and moves away from the opposite corner by a fifth of
    // their distance, landing just across the edge. With a (0,0,0), b (10,0,0), c (0,0,10) and
    // selector 0, the middle is (5,0,0) and the probe (6,0,-2).
    const math::Vec3 probe = middle + (middle - apex) * 0.2f;
    return getTriangle(probe, normal, outA, outB, outC, material);
}

void AITerrain::triangulateHeightmap(const AITerrainClip& clip, AITerrainVertices& vertices, AITerrainEdges& edges,
                                     AITerrainTriangles& triangles)
{
    physics::IHeightmap* hm = heightmap();
    if (!hm) {
        QV_LOG << "AI terrain triangulation: the level has no heightmap";
        return;
    }
    triangulate(clip, math::Vec2(hm->getMinX(), hm->getMinZ()), math::Vec2(hm->getMaxX(), hm->getMaxZ()), vertices,
                edges, triangles);
}

void AITerrain::triangulate(const AITerrainClip& clip, const math::Vec2& lower, const math::Vec2& upper,
                            AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles)
{
    physics::IHeightmap* hm = heightmap();
    if (!hm) {
        QV_LOG << "AI terrain triangulation: the level has no heightmap";
        return;
    }
    // The primary heightmap supplies only the grid spacing, from its x and z scale; the heights
    // are sampled from the cluster through clusterHeight.
    const math::Vec3 scale = hm->getScale();
    TerrainTriangulationArea area;
    area.cellX = scale.x;
    area.cellZ = scale.z;
    area.lower = lower;
    area.upper = upper;
    area.clip = clip;
    triangulateTerrain(area, &clusterHeight, m_cluster, vertices, edges, triangles);
}

} // namespace ai
