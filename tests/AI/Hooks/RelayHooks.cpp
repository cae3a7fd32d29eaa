// The relay hooks over the bot manager's bots and their squad-order
// adapters.

#include "RelayHooks.h"

#include "AI/AIBotActionPlan/SquadOrderAdapter.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"

namespace ai::test {

int squadAdapterOrder(int playerId)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    const ai::SquadOrderAdapter* adapter = bot ? bot->getSquadAdapter() : nullptr;
    return adapter ? adapter->getOrderState() : -1;
}

} // namespace ai::test
