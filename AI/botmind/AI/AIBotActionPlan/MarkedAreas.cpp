/*
 * Answers both rules through one lookup, isNear, which fetches the squad manager afresh on each
 * call; the other two functions choose the side and the point to test from the bot's own object.
 */
#include "AI/AIBotActionPlan/MarkedAreas.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

bool MarkedAreas::isNear(int side, const math::Vec3& point)
{
    const BotSquadManager* squads = BotSquadManager::instance();
    double age = 0.0;
    int markSide = 0;
    return squads && squads->isNearMarkedArea(point.x, point.y, point.z, side, age, markSide);
}

bool MarkedAreas::stopsAt(Bot& bot, const math::Vec2& point)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || (own->getTypes() & informationTypeBit(ITAir)) != 0)
        return false;
    const int side = plan::sideOf(bot);
    const math::Vec3 position = own->getPosition();
    // The second half lets a bot that already stands near a mark keep moving and so leave it;
    // without it, steering points near the same mark would hold the bot there.
    return isNear(side, math::Vec3(point.x, position.y, point.y)) && !isNear(side, position);
}

bool MarkedAreas::soldierReacts(Bot& bot)
{
    const BotSquadMember* member = bot.getSquadMember();
    const ObjectInformation* own = plan::ownObject(bot);
    if (!member || !member->getOrderReactionFlag() || !own ||
        (own->getTypes() & informationTypeBit(ITSoldier)) == 0)
        return false;
    return isNear(plan::sideOf(bot), own->getPosition());
}

} // namespace ai
