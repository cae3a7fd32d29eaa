#include "AI/AIBotActionPlan/MarkedAreas.h"

#include "AI/AIBotActionPlan/PlanContext.h"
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

bool MarkedAreas::soldierReacts(Bot&)
{
    // Only a soldier near a marked area reacts, and the order-reaction flag
    // lives in the squad member record; there are no squads yet, so no area
    // is marked and no bot has a squad member.
    return false;
}

} // namespace ai
