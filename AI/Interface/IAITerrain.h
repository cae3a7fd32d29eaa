#pragma once
// "IAITerrain": the level's terrain as the AI library sees it: heights,
// normals and slopes at a point, the terrain triangle under a point and its
// neighbours, line queries, the extent of the terrain, a combat-area test,
// and the terrain triangulated into a surface of vertices, edges (pairs of
// vertex indexes) and triangles (triples of edge indexes), from which the
// library builds its navigation data. Coordinates: x east, y up, z; the
// queries take (x, z). Outside every heightmap heights are 0 and the normal
// is (0, 1, 0).

#include "AI/Interface/AITerrainTriangles.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace ai {

class IAIPlayer;

// An edge of a triangulated surface: two indexes into its vertices.
struct AITerrainEdge {
    int first = -1;
    int second = -1;
};

using AITerrainVertices = std::vector<math::Vec3>;
using AITerrainEdges = std::vector<AITerrainEdge>;

// The part of the surface kept by a triangulation: points with
// minX <= x <= maxX and minZ <= z <= maxZ.
struct AITerrainClip {
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;
};

// What a line query found: the hit point, the distance left to the end of
// the line, the normal and the material there.
struct AITerrainHit {
    math::Vec3 position;
    float endDistance = 0.0f;
    math::Vec3 normal;
    std::uint8_t material = 0;
};

class IAITerrain {
public:
    virtual ~IAITerrain() = default;
    virtual float getHeight(float x, float z) = 0;
    // point.y minus the surface height under it.
    virtual float getHeightAbove(const math::Vec3& point) = 0;
    // The higher of the terrain and the water layer.
    virtual float getSurfaceHeight(float x, float z) = 0;
    virtual float getSurfaceHeightAt(const math::Vec3& point) = 0;
    // Kept for the table's order: 0.
    virtual int getReservedValue(int a, int b) = 0;
    // Kept for the table's order: -1.
    virtual int getReservedIndex() = 0;
    // Whether the player's controlled object is inside the combat areas
    // that apply to it.
    virtual bool isInCombatArea(IAIPlayer* player) = 0;
    virtual void getNormal(float x, float z, math::Vec3& normal) = 0;
    virtual float getHeightNormalMaterial(float x, float z, math::Vec3& normal, std::uint8_t& material) = 0;
    // The slope angle in radians.
    virtual float getSlope(float x, float z) = 0;
    // The water layer (coarse, half resolution; the default level where the
    // heightmap has none).
    virtual float getSecondaryHeight(float x, float z) = 0;
    // The default level of the water layer.
    virtual float getDefaultLevel() = 0;
    // The line from start along the direction for length units.
    virtual bool castRay(const math::Vec3& start, const math::Vec3& direction, float length, AITerrainHit& hit) = 0;
    // The terrain's extent: its size, and its lower and upper corner.
    virtual int getWidth() = 0;
    virtual int getDepth() = 0;
    virtual int getMinX() = 0;
    virtual int getMinZ() = 0;
    virtual int getMaxX() = 0;
    virtual int getMaxZ() = 0;
    // The heightmap's own bounds, rounded outward.
    virtual int getHeightmapMinX() = 0;
    virtual int getHeightmapMinZ() = 0;
    virtual int getHeightmapMaxX() = 0;
    virtual int getHeightmapMaxZ() = 0;
    // The line from start to end, the water surface counted.
    virtual bool lineQuery(const math::Vec3& start, const math::Vec3& end, math::Vec3& hitPosition,
                           float& endDistance, math::Vec3& hitNormal, std::uint8_t* material) = 0;
    // The corners of the terrain triangle under (point.x, point.z); false
    // outside every heightmap.
    virtual bool getTriangle(const math::Vec3& point, math::Vec3& normal, math::Vec3& a, math::Vec3& b,
                             math::Vec3& c, std::uint8_t& material) = 0;
    // The triangle beyond one edge of the triangle a, b, c: selector 0 the
    // edge a-b, 1 b-c, 2 a-c; false for any other selector.
    virtual bool getNeighbourTriangle(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, int selector,
                                      math::Vec3& normal, math::Vec3& outA, math::Vec3& outB, math::Vec3& outC,
                                      std::uint8_t& material) = 0;
    // The heightmap's whole extent, triangulated; see triangulate.
    virtual void triangulateHeightmap(const AITerrainClip& clip, AITerrainVertices& vertices,
                                      AITerrainEdges& edges, AITerrainTriangles& triangles) = 0;
    // The grid points of the area lower .. upper (x, z; snapped outward to
    // the heightmap's cells) that lie inside the clip, appended as vertices;
    // the grid's edges between them and its triangles appended after the
    // outputs' current contents. A size the terrain's memory budget cannot
    // take gives nothing (and one log line).
    virtual void triangulate(const AITerrainClip& clip, const math::Vec2& lower, const math::Vec2& upper,
                             AITerrainVertices& vertices, AITerrainEdges& edges,
                             AITerrainTriangles& triangles) = 0;
};

} // namespace ai
