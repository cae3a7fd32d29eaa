// The path follower's way round an object in its path: the ground steering
// reports each frame the object it holds as blocking the vehicle, and when
// that object stands on the line to the current waypoint the follower puts
// a waypoint beside it, on the side the way bends less when the mesh
// allows, else on the other. The mesh knows nothing of such objects, so
// the skip test and the re-synchronisation never pass over that waypoint;
// it counts as reached once the bot is abreast of it.

#include "AI/AIPathFinding/NavMesh/PathFollower.h"

#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFollowerAgent.h"

#include <cmath>

namespace ai {

namespace {

bool isFinite(const math::Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

bool PathFollower::isDetourPassed(const PathWaypoint& detour, const math::Vec3& bot) const
{
    const float dx = bot.x - detour.point.x, dz = bot.z - detour.point.z;
    const float keep = std::max(1.0f, m_objectRadius);
    if (dx * dx + dz * dz <= keep * keep)
        return true;
    // Abreast of it: past the point along the way on to the next waypoint.
    const auto index = static_cast<std::size_t>(&detour - m_waypoints.data());
    if (index + 1 >= m_waypoints.size())
        return false;
    const math::Vec3& next = m_waypoints[index + 1].point;
    const float nx = next.x - detour.point.x, nz = next.z - detour.point.z;
    return dx * nx + dz * nz > 0.0f;
}

void PathFollower::avoidReportedBlocker()
{
    const int handle = m_agent->getReportedBlocker();
    const int count = static_cast<int>(m_waypoints.size());
    if (handle < 0 || m_requestState != 2 || count == 0 || m_current >= count)
        return;
    if (m_waypoints[m_current].detour && m_detourObject == handle)
        return;
    math::Vec3 centre;
    float radius = 0.0f;
    if (!m_agent->getObjectCircle(handle, centre, radius) || !isFinite(centre) || !std::isfinite(radius) ||
        radius < 0.0f)
        return;
    const math::Vec3 bot = m_agent->getPosition();
    const math::Vec3 target = m_waypoints[m_current].point;
    const float wx = target.x - bot.x, wz = target.z - bot.z;
    const float length = std::sqrt(wx * wx + wz * wz);
    if (!(length > 0.01f) || !isFinite(bot))
        return;
    const float ux = wx / length, uz = wz / length;
    // The object's place along the way and across it (right of the way
    // positive).
    const float cx = centre.x - bot.x, cz = centre.z - bot.z;
    const float along = cx * ux + cz * uz;
    const float across = cx * uz - cz * ux;
    const float keep = radius + std::max(0.0f, m_objectRadius) + kDetourMargin;
    if (along <= 0.0f || along > length + radius || std::fabs(across) >= keep)
        return;
    // A last waypoint inside the object cannot be gone round to.
    const float tx = target.x - centre.x, tz = target.z - centre.z;
    if (m_current + 1 == count && tx * tx + tz * tz <= radius * radius)
        return;
    const bool vehicle = isVehicle();
    const float clearance = vehicle ? 0.5f : 0.0f;
    // The side away from the object's centre first.
    const float first = across >= 0.0f ? -1.0f : 1.0f;
    for (const float side : {first, -first}) {
        PathWaypoint detour;
        detour.point = math::Vec3(centre.x + uz * side * keep, bot.y, centre.z - ux * side * keep);
        detour.a = detour.b = detour.point;
        detour.detour = true;
        int island = -1;
        if (!m_manager->findPolygon(detour.point, m_map, detour.polygon, island, m_vehicleKind) ||
            island != m_planIsland)
            continue;
        if (!walk(detour.point, 1000, clearance, kAvoidedMaterial, true))
            continue;
        int from = detour.polygon, fromIsland = island, last = -1, material = 0;
        math::Vec3 reached;
        if (!m_manager->walkLine(from, fromIsland, m_map, detour.point, target, reached, last, m_vehicleKind, 1000,
                                 0.0f, kAvoidedMaterial, material, true))
            continue;
        m_waypoints.insert(m_waypoints.begin() + m_current, detour);
        m_detourObject = handle;
        computeRemainingLength();
        return;
    }
}

} // namespace ai
