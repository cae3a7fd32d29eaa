#pragma once
// The level's terrain for the AI library ("IAITerrain"): a thin view of the
// engine's heightmap cluster, made for each level by the game AI manager's
// prepareLevel and destroyed by every destroyGameInterfaces. The terrain's
// extent is read when it is made and again whenever the cluster's size has
// changed since: the AI may be prepared before the level's terrain script
// has sized the cluster.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IAITerrain.h"

namespace physics {
class IHeightmapCluster;
class IHeightmap;
} // namespace physics

namespace ai {

class AITerrain final : public NamedInterface<IAITerrain, named::kTerrain> {
public:
    // The "HeightmapCluster" singleton of the class manager (not owned).
    AITerrain();

    float getHeight(float x, float z) override;
    float getHeightAbove(const math::Vec3& point) override;
    float getSurfaceHeight(float x, float z) override;
    float getSurfaceHeightAt(const math::Vec3& point) override;
    int getReservedValue(int, int) override { return 0; }
    int getReservedIndex() override { return -1; }
    bool isInCombatArea(IAIPlayer* player) override;
    void getNormal(float x, float z, math::Vec3& normal) override;
    float getHeightNormalMaterial(float x, float z, math::Vec3& normal, std::uint8_t& material) override;
    float getSlope(float x, float z) override;
    float getSecondaryHeight(float x, float z) override;
    float getDefaultLevel() override;
    bool castRay(const math::Vec3& start, const math::Vec3& direction, float length, AITerrainHit& hit) override;
    int getWidth() override { return extent().m_width; }
    int getDepth() override { return extent().m_depth; }
    int getMinX() override { return extent().m_minX; }
    int getMinZ() override { return extent().m_minZ; }
    int getMaxX() override { return extent().m_maxX; }
    int getMaxZ() override { return extent().m_maxZ; }
    int getHeightmapMinX() override;
    int getHeightmapMinZ() override;
    int getHeightmapMaxX() override;
    int getHeightmapMaxZ() override;
    bool lineQuery(const math::Vec3& start, const math::Vec3& end, math::Vec3& hitPosition, float& endDistance,
                   math::Vec3& hitNormal, std::uint8_t* material) override;
    bool getTriangle(const math::Vec3& point, math::Vec3& normal, math::Vec3& a, math::Vec3& b, math::Vec3& c,
                     std::uint8_t& material) override;
    bool getNeighbourTriangle(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, int selector,
                              math::Vec3& normal, math::Vec3& outA, math::Vec3& outB, math::Vec3& outC,
                              std::uint8_t& material) override;
    void triangulateHeightmap(const AITerrainClip& clip, AITerrainVertices& vertices, AITerrainEdges& edges,
                              AITerrainTriangles& triangles) override;
    void triangulate(const AITerrainClip& clip, const math::Vec2& lower, const math::Vec2& upper,
                     AITerrainVertices& vertices, AITerrainEdges& edges, AITerrainTriangles& triangles) override;

    physics::IHeightmapCluster* getCluster() const { return m_cluster; }

private:
    // This terrain with its extent brought up to the cluster's size.
    AITerrain& extent();
    // The heightmap that covers the level (the cluster's primary one).
    physics::IHeightmap* heightmap() const;

    physics::IHeightmapCluster* m_cluster = nullptr;
    int m_width = 0;
    int m_depth = 0;
    int m_minX = 0;
    int m_minZ = 0;
    int m_maxX = 0;
    int m_maxZ = 0;
};

} // namespace ai
