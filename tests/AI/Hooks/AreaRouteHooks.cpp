// The area-route hook (AreaRouteHooks.h).

#include "AreaRouteHooks.h"
#include "HookBots.h"

#include "AI/AIBotBehaviourPattern/RouteOrder.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMoveTarget.h"

#include <string>
#include <vector>

// Named, not anonymous: the hooks library builds its files as one unit.
namespace arearoutehooks {

// The bot as the move target's unit, placed in the given home area.
class HomedUnit final : public ai::IMoveTargetUnit {
public:
    HomedUnit(ai::Bot& bot, int homeArea) : m_unit(bot), m_homeArea(homeArea) {}
    math::Vec3 getPosition() override { return m_unit.getPosition(); }
    float getRadius() override { return m_unit.getRadius(); }
    int getVehicleClass() override { return m_unit.getVehicleClass(); }
    int getInformationFlags() override { return m_unit.getInformationFlags(); }
    bool isPathPositionValid() override { return m_unit.isPathPositionValid(); }
    int getHomeArea() override { return m_homeArea; }
    bool findAreaPath(const ai::AIStrategicObject& from, const ai::AIStrategicObject& to, int vehicleClass,
                      math::Vec3& nextPoint) override
    {
        return m_unit.findAreaPath(from, to, vehicleClass, nextPoint);
    }
    void setNextPathPoint(const math::Vec3& point) override { m_unit.setNextPathPoint(point); }
    void clearPath() override { m_unit.clearPath(); }
    ai::WaypointOrder* getWaypointOrder() override { return m_unit.getWaypointOrder(); }
    void setWaypointOrder(ai::WaypointOrder* order) override { m_unit.setWaypointOrder(order); }

private:
    ai::BotMoveTarget m_unit;
    int m_homeArea;
};

// The points the bot's route order holds (x, y, z of up to capacity into
// points): their number, -4 without a route order.
int writePoints(ai::Bot& bot, float* points, int capacity)
{
    auto* order = dynamic_cast<ai::RouteOrder*>(bot.getWaypointOrder());
    if (!order)
        return -4;
    std::vector<math::Vec3> positions;
    order->copyWaypoints(positions);
    for (int i = 0; i < static_cast<int>(positions.size()) && i < capacity && points; ++i) {
        points[3 * i] = positions[static_cast<std::size_t>(i)].x;
        points[3 * i + 1] = positions[static_cast<std::size_t>(i)].y;
        points[3 * i + 2] = positions[static_cast<std::size_t>(i)].z;
    }
    return static_cast<int>(positions.size());
}

} // namespace arearoutehooks

namespace ai::test {

// Answers the number of route points of the order made (their x, y, z up
// to capacity into points); -1 without a bot, -2 without the manager or
// either area, -3 when the side has no route between them, -4 when the
// bot holds no route order afterwards. Without areas it answers the
// points the bot's route order still holds.
int botAreaRoute(int playerId, int side, const char* fromArea, const char* toArea, float* points, int capacity)
{
    Bot* bot = botOf(playerId);
    if (!bot)
        return -1;
    if (!fromArea && !toArea)
        return arearoutehooks::writePoints(*bot, points, capacity);
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    AIStrategicObject* from = manager && fromArea ? manager->findArea(fromArea) : nullptr;
    AIStrategicObject* to = manager && toArea ? manager->findArea(toArea) : nullptr;
    if (!from || !to)
        return -2;
    if (from->areRoutesDirty(side))
        from->refreshRoutes(side);
    AIStrategicObject::AreaRoute route;
    if (!from->getRoute(side, to, route) || route.empty())
        return -3;
    arearoutehooks::HomedUnit unit(*bot, from->getIndex());
    to->getMoveTarget(side, route, unit);
    return arearoutehooks::writePoints(*bot, points, capacity);
}

} // namespace ai::test
