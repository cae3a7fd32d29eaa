/*
 * Answers two separate questions about an area: does it concern a player, and does it hold a
 * position. appliesTo weighs the player's team and vehicle category, while contains looks at the
 * shape alone, so a caller that needs both must ask both. The shape is the min/max rectangle until
 * addPoint stores a third point, and the polygon from then on. World z serves as the y of the 2D
 * points throughout.
 */
#include "Game/GameLogic/CombatArea.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"

#include <cmath>
#include <utility>

namespace game {

CombatArea::CombatArea(std::string name) : m_name(std::move(name)) {}

bool CombatArea::isInsideRect(const math::Vec2& p) const
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

bool CombatArea::isInsidePolygon(const math::Vec2& p) const
{
    const std::size_t n = m_points.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const math::Vec2& a = m_points[i];
        const math::Vec2& b = m_points[(i + 1) % n];
        // An end point level with p counts as not below it, so a vertex shared by two edges is not
        // crossed twice. Horizontal edges never pass, which keeps the division below from dividing
        // by zero.
        if ((a.y < p.y) != (b.y < p.y)) {
            // Where the edge meets p's height: from (0,0) to (4,4) with p.y = 1 this gives 1, so
            // p.x = 2 flips the result and p.x = 0 does not.
            const float xc = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (xc < p.x)
                inside = !inside;
        }
    }
    return inside;
}

bool CombatArea::contains(const math::Vec3& position) const
{
    const math::Vec2 p(position.x, position.z);
    return m_usePolygon ? isInsidePolygon(p) : isInsideRect(p);
}

bool CombatArea::acceptsCategory(int category) const
{
    return vehicles == 4 || category == vehicles || (vehicles == 5 && (category == 2 || category == 3));
}

bool CombatArea::appliesTo(world::IPlayer* player, int category) const
{
    if (!player)
        return false;
    world::IObject* vehicle = player->getVehicle();
    if (!vehicle || !vehicle->queryInterface(world::kIdPlayerControlObject))
        return false;
    if (category == 4) {
        const int own = templateVehicleCategory(vehicle);
        // A vehicle without a category of its own is treated as category 0 here.
        category = own < 0 ? 0 : own;
    }
    const int playerTeam = player->getTeam();
    // Team 0 on either side matches anything.
    if (playerTeam != 0 && team != 0 && playerTeam != team)
        return false;
    return acceptsCategory(category);
}

bool CombatArea::isPolygonClockwise() const
{
    if (m_points.size() < 2)
        return false;
    const math::Vec2& a = m_points[0];
    const math::Vec2& b = m_points[1];
    // The edge's midpoint moved left by the edge's length. For the square (0,0), (0,4), (4,4),
    // (4,0) it is (-4,2), which is outside, so the order is clockwise.
    const math::Vec2 q((a.x + b.x) / 2 - (b.y - a.y), (b.x - a.x) + (a.y + b.y) / 2);
    return !isInsidePolygon(q);
}

bool CombatArea::addPoint(const math::Vec2& point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || m_points.size() >= kMaxPoints)
        return false;
    if (!m_points.empty() && m_points.back().equals(point))
        return true;
    m_points.push_back(point);
    if (m_points.size() >= 3)
        m_usePolygon = true;
    return true;
}

int templateVehicleCategory(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object ? object->getTemplate() : nullptr;
    if (!objectTemplate)
        return -1;
    auto* vehiclePart = static_cast<world::IPlayerControlObjectTemplate*>(
        objectTemplate->queryInterface(world::kIdPlayerControlObjectTemplate));
    return vehiclePart ? vehiclePart->getVehicleCategory() : -1;
}

} // namespace game
