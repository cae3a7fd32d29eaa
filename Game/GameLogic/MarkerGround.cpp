/*
 * Finds the ground height at a point, from the terrain alone or with objects taken into account as
 * well. Both functions take the higher of two terrain queries and fall back to 0 without terrain;
 * the second then lets a ray hit raise that result.
 */
#include "Game/GameLogic/MarkerGround.h"

#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObjectManager.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kMarkerProbeDepth = 100.0f;

} // namespace

float terrainGroundHeight(float x, float z)
{
    physics::IHeightmapCluster* terrain = physics::g_heightmapCluster;
    return terrain ? std::max(terrain->getHeight(x, z), terrain->getSurfaceHeight(x, z)) : 0.0f;
}

float markerGroundHeight(float x, float y, float z)
{
    // Starting one unit above y lets a surface exactly at y be hit: for y = 10 the ray starts at
    // 11.
    const math::Vec3 above(x, y + 1.0f, z);
    float h = 0.0f;
    if (physics::IHeightmapCluster* terrain = physics::g_heightmapCluster)
        h = std::max(terrain->getHeight(above), terrain->getSurfaceHeight(above));
    if (world::IObjectManager* objects = world::g_objectManager) {
        world::IObject* hitObject = nullptr;
        math::Vec3 hit, normal;
        int part = 0;
        if (objects->rayCast(&hitObject, &hit, &normal, &part, above, math::Vec3(0.0f, -kMarkerProbeDepth, 0.0f),
                             nullptr, true, 0, false, 0, false) &&
            std::isfinite(hit.y) && hit.y > h)
            h = hit.y;
    }
    return h;
}

} // namespace game
