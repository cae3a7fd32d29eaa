/*
 * Passes squad joins to the game and squad orders to the AI squad of the joined number, asking for
 * the order's position anew at each relay.
 */
#include "AI/AIBotActionPlan/SquadOrderAdapter.h"

#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/SquadWorld.h"
#include "AI/Main/Bot.h"

namespace ai {

bool SquadOrderAdapter::joinSquad(int squad)
{
    SquadWorld* world = squadWorld();
    if (!world || !world->joinGameSquad(squad, m_bot.getPlayerIndex()))
        return false;
    m_squad = squad;
    return true;
}

void SquadOrderAdapter::relay(int kind)
{
    math::Vec3 position;
    SquadWorld* world = squadWorld();
    if (world)
        world->getOrderPosition(false, m_bot.getTeam(), m_squad, position);
    // Stored before the early return below, so an order that found no AI squad can still be
    // relayed later by reissue.
    m_orderState = kind;
    BotSquadManager* manager = BotSquadManager::instance();
    BotSquad* squad = manager ? manager->getSquad(m_squad, m_bot.getTeam()) : nullptr;
    if (!squad || !world || squad->isCurrentOrder(kind, position, 0))
        return;
    squad->setOrder(*world, kind, position, 0, false);
}

void SquadOrderAdapter::reissue()
{
    // The initial kNoOrder (4) matches no branch.
    if (m_orderState == 0)
        relayAttack();
    else if (m_orderState == 1)
        relayDefend();
    else if (m_orderState == 2)
        relayMove();
}

} // namespace ai
