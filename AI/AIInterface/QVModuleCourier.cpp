/*
 * Passes level, template and radio message requests on to the game AI manager, looking it up again
 * on each call so that no stored pointer can outlive it.
 */
#include "AI/AIInterface/QVModuleCourier.h"

#include "AI/AIInterface/GameAIManager.h"

namespace ai {

void QVModuleCourier::createGameInterfaces()
{
    if (GameAIManager* manager = GameAIManager::get())
        manager->createGameInterfaces();
}

void QVModuleCourier::destroyGameInterfaces()
{
    if (GameAIManager* manager = GameAIManager::get())
        manager->destroyGameInterfaces();
}

void QVModuleCourier::prepareLevel()
{
    if (GameAIManager* manager = GameAIManager::get())
        manager->prepareLevel();
}

void QVModuleCourier::resetTemplates()
{
    if (GameAIManager* manager = GameAIManager::get())
        manager->resetTemplates();
}

bool QVModuleCourier::getRadioMessageInfo(unsigned char gameMessageId, RadioMessageInfo& out)
{
    GameAIManager* manager = GameAIManager::get();
    // The manager is tested first, so without one the call returns false and out keeps its old
    // contents.
    return manager && manager->getRadioMessageInfo(gameMessageId, out);
}

bool QVModuleCourier::getGameRadioMessageId(int aiRadioCode, int& out)
{
    GameAIManager* manager = GameAIManager::get();
    // Here too, out is untouched when there is no manager.
    return manager && manager->getGameRadioMessageId(aiRadioCode, out);
}

} // namespace ai
