/*
 * Answers occupancy questions by resolving object handles through the plan context and reading the
 * unit, side and player found there. Handles are resolved again at each evaluation, so an object
 * that has gone simply makes the condition false or is skipped. Only the passenger wait depends on
 * time, through a deadline fixed when it is built.
 */
#include "AI/AIBotActionPlan/BAPOccupancyConditions.h"

#include "AI/AIBotActionPlan/OccupancyTests.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

#include <vector>

namespace ai {

bool BAPConditionOccupied::evaluate(Bot&)
{
    const ObjectInformation* record = plan::object(m_handle);
    const UnitInformation* unit = record ? record->getUnit() : nullptr;
    return unit && unit->hasControllingPlayer();
}

bool BAPConditionObjectEnemyOccupied::evaluate(Bot& bot)
{
    const int side = plan::sideOf(bot);
    if (!hasControllingPlayerInVehicle(m_handle, side))
        return false;
    // The first test accepts a controlling player of whichever side the helper allows; comparing
    // sides here is what rules out the bot's own vehicles.
    const ObjectInformation* record = plan::object(m_handle);
    return record && record->getSide() != side;
}

BAPConditionWaitForPassengers::BAPConditionWaitForPassengers(double waitTime, bool ignoreBots)
    : m_deadline(plan::now() + waitTime), m_ignoreBots(ignoreBots)
{
}

bool BAPConditionWaitForPassengers::evaluate(Bot& bot)
{
    if (plan::now() > m_deadline)
        return false;
    const ObjectInformation* own = plan::ownObject(bot);
    InformationEnvironment* environment = InformationEnvironment::instance();
    if (!own || !environment)
        return false;
    const int side = plan::sideOf(bot);
    std::vector<int> found;
    for (const bool units : {true, false})
        environment->queryCircleAt(found, own->getPosition(), kRadius, side, units, nullptr);
    // The seat check concerns the bot's own vehicle, so one answer serves every candidate in the
    // loop.
    const bool freeSeat = hasUncontrolledUnitInVehicle(plan::ownHandle(bot), side);
    for (const int handle : found) {
        const ObjectInformation* record = plan::object(handle);
        if (!record)
            continue;
        IAIPlayer* player = record->getPlayer();
        // An object without a player counts as no bot, so it passes both the ignoreBots filter and
        // the seat test.
        const bool isBot = player && player->isAI();
        if (m_ignoreBots && isBot)
            continue;
        if (!(record->getTypes() & informationTypeBit(ITSoldier)))
            continue;
        if (freeSeat || !isBot)
            return true;
    }
    return false;
}

} // namespace ai
