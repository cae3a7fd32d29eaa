// AIMain as the auto controllers' host: the players of kind 2 come from the
// game effector, their bots from the bot manager, and the player objects
// from the game's player factory. The library-wide host forwards to the
// current AIMain, so that the manager that AI::init makes before any AIMain
// exists sees "no AIMain" until the level's AI script makes one.

#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotManager.h"

namespace ai {

namespace {

IAIGameEffector* hostEffector()
{
    return AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
}

IAIPlayerFactory* hostPlayerFactory()
{
    return AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
}

class CurrentMainHost final : public AutoControllerHost {
public:
    bool hasAIMain() override { return AIMain::instance() != nullptr; }
    int countAutoControllerBots() override
    {
        AIMain* main = AIMain::instance();
        return main ? main->countAutoControllerBots() : 0;
    }
    int getMaxAutoControllers() override
    {
        AIMain* main = AIMain::instance();
        return main ? main->getMaxAutoControllers() : 0;
    }
    int createControllerPlayer() override
    {
        AIMain* main = AIMain::instance();
        return main ? main->createControllerPlayer() : -1;
    }
    void addAutoControllerBot(int playerId) override
    {
        if (AIMain* main = AIMain::instance())
            main->addAutoControllerBot(playerId);
    }
    IAIPlayer* getPlayerObject(int playerId) override
    {
        AIMain* main = AIMain::instance();
        return main ? main->getPlayerObject(playerId) : nullptr;
    }
    Bot* getBot(int playerId) override
    {
        AIMain* main = AIMain::instance();
        return main ? main->getBot(playerId) : nullptr;
    }
    void setPlayerEnabled(IAIPlayer* player, bool enabled) override
    {
        if (AIMain* main = AIMain::instance())
            main->setPlayerEnabled(player, enabled);
    }
    void attach(IAIPlayer* player, IAIControllerObject* controller) override
    {
        if (AIMain* main = AIMain::instance())
            main->attach(player, controller);
    }
    void detach(IAIPlayer* player, IAIControllerObject* controller) override
    {
        if (AIMain* main = AIMain::instance())
            main->detach(player, controller);
    }
    IAIPlayer* getGamePlayer(int index) override
    {
        AIMain* main = AIMain::instance();
        return main ? main->getGamePlayer(index) : nullptr;
    }
};

} // namespace

AutoControllerHost& AIMain::currentAutoControllerHost()
{
    static CurrentMainHost host;
    return host;
}

int AIMain::countAutoControllerBots()
{
    return m_botManager->getAutoControllerCount();
}

int AIMain::getMaxAutoControllers()
{
    AISettings* settings = AISettings::instance();
    return settings ? settings->getMaxNAutoControllers() : 0;
}

int AIMain::createControllerPlayer()
{
    int index = -1;
    if (IAIGameEffector* effector = hostEffector())
        effector->createPlayerSlot(index);
    return index;
}

void AIMain::addAutoControllerBot(int playerId)
{
    addAutoController(playerId, kAutoControllerSide, nullptr);
}

IAIPlayer* AIMain::getPlayerObject(int playerId)
{
    IAIPlayerFactory* factory = hostPlayerFactory();
    return factory ? factory->getAIPlayer(playerId) : nullptr;
}

Bot* AIMain::getBot(int playerId)
{
    return m_botManager->getBotByPlayerId(playerId);
}

void AIMain::setPlayerEnabled(IAIPlayer* player, bool enabled)
{
    // An auto controller's player has no spawn of its own: it lives while
    // its controller is enabled and is dead while disabled. Its bot runs
    // its plan only for a living player.
    if (player)
        player->setAlive(enabled);
}

void AIMain::attach(IAIPlayer* player, IAIControllerObject* controller)
{
    if (IAIGameEffector* effector = hostEffector())
        effector->attachToController(player, controller);
}

void AIMain::detach(IAIPlayer* player, IAIControllerObject* controller)
{
    if (IAIGameEffector* effector = hostEffector())
        effector->detachFromController(player, controller);
}

IAIPlayer* AIMain::getGamePlayer(int index)
{
    return getPlayerObject(index);
}

} // namespace ai
