/*
 * Answers yes-or-no questions about the bot and its surroundings, reading the facts afresh at each
 * evaluation and keeping no result between calls. Object conditions store a handle rather than a
 * pointer and resolve it through plan::object every time, so a handle that no longer resolves
 * gives false. A missing terrain interface, player, Physical part or active weapon likewise gives
 * false.
 */
#include "AI/AIBotActionPlan/BAPStateConditions.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIStrategicEntity/StrategicEntity.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/WeaponInformation.h"

namespace ai {

namespace {
constexpr int kSprintInput = 13;
} // namespace

bool BAPConditionInsideBattleZone::evaluate(Bot& bot)
{
    auto* terrain = AIInterfaceTable::get<IAITerrain>(AIInterfaceTable::IAITerrain);
    IAIPlayer* player = bot.getPlayer();
    return terrain && player && terrain->isInCombatArea(player);
}

bool BAPConditionStrategicObjectStatus::evaluate(Bot&)
{
    // Must come before the negation below: with m_requireOwned false, a missing area would
    // otherwise have to count as "not owned", but it gives false in both modes.
    if (!m_area)
        return false;
    const bool owned = m_area->getStatus(m_side) == StatusMap::Owned;
    return m_requireOwned ? owned : !owned;
}

bool BAPConditionObjectExists::evaluate(Bot&)
{
    return plan::object(m_handle) != nullptr;
}

bool BAPConditionObjectHealth::evaluate(Bot&)
{
    const ObjectInformation* record = plan::object(m_handle);
    const PhysicalInformation* physical = record ? record->getPhysical() : nullptr;
    // The limit is inclusive: with a limit of 0.5, a share of 0.5 holds and 0.51 does not.
    return physical && physical->getHealthShare() <= m_limit;
}

void BAPConditionObjectHealth::print(std::ostream& stream) const
{
    stream << "ObjectHealth <= " << m_limit;
}

bool BAPConditionObjectManDown::evaluate(Bot&)
{
    const ObjectInformation* record = plan::object(m_handle);
    const PhysicalInformation* physical = record ? record->getPhysical() : nullptr;
    return physical && physical->isManDown();
}

bool BAPConditionSprinting::evaluate(Bot& bot)
{
    return getInputValue(bot.getPlayerInput(), kSprintInput) != 0.0f;
}

bool BAPConditionZoomed::evaluate(Bot& bot)
{
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    return weapon && weapon->isZoomed();
}

} // namespace ai
