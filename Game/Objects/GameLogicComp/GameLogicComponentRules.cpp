/*
 * Keeps the one registered rules pointer, unowned and null until set; a later registration simply
 * replaces the earlier one.
 */
#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"

namespace game {

namespace {

IGameLogicComponentRules* g_gameLogicComponentRules = nullptr;

} // namespace

void setGameLogicComponentRules(IGameLogicComponentRules* rules)
{
    g_gameLogicComponentRules = rules;
}

IGameLogicComponentRules* getGameLogicComponentRules()
{
    return g_gameLogicComponentRules;
}

} // namespace game
