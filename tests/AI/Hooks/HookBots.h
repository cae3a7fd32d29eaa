#pragma once
// The bot of a player as the hooks reach it: the bot manager's bot for the
// player id, null without a manager or a bot.

#include "AI/Main/BotManager.h"

namespace ai::test {

inline Bot* botOf(int playerId)
{
    BotManager* manager = BotManager::instance();
    return manager ? manager->getBotByPlayerId(playerId) : nullptr;
}

} // namespace ai::test
