/*
 * Answers in two lookups: player id to bot through the bot manager, then the handle held by the
 * bot to a record in the bot world and on to its game object. A miss at either step yields null.
 */
#include "AI/Main/AIPlayerCourier.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

namespace {

Bot* playerCourierBot(int playerId)
{
    BotManager* manager = BotManager::instance();
    return manager ? manager->getBotByPlayerId(playerId) : nullptr;
}

IAIObject* gameObjectOfHandle(int handle)
{
    // Resolved on each call, since the bot gives out a handle rather than a pointer; a handle
    // without a record gives null.
    ObjectInformation* record = botWorld().getRecord(handle);
    return record ? record->getGameObject() : nullptr;
}

} // namespace

AIPlayerCourier* AIPlayerCourier::s_instance = nullptr;

AIPlayerCourier::AIPlayerCourier()
{
    if (!s_instance)
        s_instance = this;
}

AIPlayerCourier::~AIPlayerCourier()
{
    if (s_instance == this)
        s_instance = nullptr;
}

IAIObject* AIPlayerCourier::getReportedTargetObject(int playerId)
{
    Bot* bot = playerCourierBot(playerId);
    return bot ? gameObjectOfHandle(bot->getReportedTarget()) : nullptr;
}

IAIObject* AIPlayerCourier::getInteractionTargetObjectC(int playerId)
{
    Bot* bot = playerCourierBot(playerId);
    return bot ? gameObjectOfHandle(bot->getInteractionTargetC()) : nullptr;
}

IAIObject* AIPlayerCourier::getInteractionTargetObjectD(int playerId)
{
    Bot* bot = playerCourierBot(playerId);
    return bot ? gameObjectOfHandle(bot->getInteractionTargetD()) : nullptr;
}

int AIPlayerCourier::getInteractionValue(int playerId)
{
    Bot* bot = playerCourierBot(playerId);
    // The bot's value passes through unchanged, so a bot holding -1 would look like no bot.
    return bot ? bot->getInteractionValue() : -1;
}

} // namespace ai
