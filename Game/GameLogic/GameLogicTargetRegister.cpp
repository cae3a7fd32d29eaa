/*
 * Passes target registration, removal and lookup straight to the game logic; the fallback id
 * counter is the only state kept here.
 */
#include "Game/GameLogic/GameLogicTargetRegister.h"

#include "Game/GameLogic/GameLogic.h"

namespace game {

bool GameLogicTargetRegister::isServer()
{
    return m_logic.isServer();
}

void GameLogicTargetRegister::addTarget(ITargetObject* target)
{
    m_logic.addTargetObject(target);
}

void GameLogicTargetRegister::removeTarget(ITargetObject* target)
{
    m_logic.removeTargetObject(target);
}

ITargetObject* GameLogicTargetRegister::findTarget(int targetId)
{
    return m_logic.findTargetObject(targetId);
}

int GameLogicTargetRegister::takeFallbackTargetId()
{
    // Nothing resets the count, so the 10001st call would return 0.
    return m_fallbackCounter++ - 10000;
}

} // namespace game
