/*
 * Answers questions about a bot by looking up its current vehicle handle in the world on each
 * call, and hands path and waypoint changes straight to the bot. It stores no state of its own
 * besides the bot reference, so a change of vehicle shows in the next answer.
 */
#include "AI/Main/BotMoveTarget.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

math::Vec3 BotMoveTarget::getPosition()
{
    return botWorld().getPosition(m_bot.getVehicleHandle());
}

float BotMoveTarget::getRadius()
{
    ObjectInformation* record = botWorld().getRecord(m_bot.getVehicleHandle());
    return record ? record->getCollisionRadius() : 0.0f;
}

int BotMoveTarget::getVehicleClass()
{
    // A type word without the soldier bit gives 1, even when no bit is set at all.
    return (botWorld().getTypes(m_bot.getVehicleHandle()) & informationTypeBit(ITSoldier)) != 0 ? 0 : 1;
}

int BotMoveTarget::getInformationFlags()
{
    return static_cast<int>(botWorld().getTypes(m_bot.getVehicleHandle()));
}

bool BotMoveTarget::isPathPositionValid()
{
    IStrategicNavigation* navigation = strategic::navigation();
    // Without a navigation service the position counts as not valid.
    return navigation && navigation->isValidPosition(getVehicleClass(), getPosition(), -1);
}

int BotMoveTarget::getHomeArea()
{
    AIMain* main = AIMain::instance();
    SAI* sai = main ? main->getSAI(m_bot.getTeam()) : nullptr;
    return sai ? sai->getHomeArea(m_bot.getPlayerIndex()) : -1;
}

bool BotMoveTarget::findAreaPath(const AIStrategicObject& from, const AIStrategicObject& to, int vehicleClass,
                                 math::Vec3& nextPoint)
{
    // The class is the caller's, not getVehicleClass(), and it also picks the order position in
    // the destination area.
    return m_bot.findAreaPath(from.getIndex(), to.getIndex(), vehicleClass, to.getOrderPosition(vehicleClass),
                              nextPoint);
}

void BotMoveTarget::setNextPathPoint(const math::Vec3& point)
{
    m_bot.setAreaPathPoint(point);
}

void BotMoveTarget::clearPath()
{
    m_bot.clearAreaPath();
}

WaypointOrder* BotMoveTarget::getWaypointOrder()
{
    return m_bot.getWaypointOrder();
}

void BotMoveTarget::setWaypointOrder(WaypointOrder* order)
{
    m_bot.setWaypointOrder(order);
}

} // namespace ai
