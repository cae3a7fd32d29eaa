// The team radio hooks over the bot manager's bots and their radios.

#include "RadioHooks.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotMessaging.h"

namespace ai::test {

int botHeardMessage(int playerId, int kind, int sender)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    const ai::BotMessaging* messaging = bot ? bot->getMessaging() : nullptr;
    if (!messaging)
        return -1;
    return messaging->hasMessage(kind, sender) ? 1 : 0;
}

} // namespace ai::test
