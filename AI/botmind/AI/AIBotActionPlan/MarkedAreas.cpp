#include "AI/AIBotActionPlan/MarkedAreas.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

bool MarkedAreas::isNear(int, const math::Vec3&)
{
    // The squads mark areas; there are no squads yet, so nothing is marked.
    return false;
}

bool MarkedAreas::stopsAt(Bot& bot, const math::Vec2& point)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || (own->getTypes() & informationTypeBit(ITAir)) != 0)
        return false;
    const int side = plan::sideOf(bot);
    const math::Vec3 position = own->getPosition();
    return isNear(side, math::Vec3(point.x, position.y, point.y)) && !isNear(side, position);
}

bool MarkedAreas::soldierReacts(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || (own->getTypes() & informationTypeBit(ITSoldier)) == 0 || !bot.getSquadMember())
        return false;
    // A squad member's order-reaction flag comes with the squads; no bot has
    // a squad member yet.
    return false;
}

} // namespace ai
