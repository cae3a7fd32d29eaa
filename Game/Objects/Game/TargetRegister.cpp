/*
 * Keeps a single process-wide pointer to the target list, null until one is registered.
 */
#include "Game/Objects/Game/TargetRegister.h"

namespace game {

namespace {
ITargetRegister* g_targetRegister = nullptr;
} // namespace

void setTargetRegister(ITargetRegister* registry)
{
    g_targetRegister = registry;
}

ITargetRegister* getTargetRegister()
{
    return g_targetRegister;
}

} // namespace game
