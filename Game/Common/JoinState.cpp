/*
 * Keeps the registered answer as a plain pointer: each set replaces it, and nothing here deletes
 * it.
 */
#include "Game/Common/JoinState.h"

namespace game {

namespace {
IJoinState* g_joinState = nullptr;
}

void setJoinState(IJoinState* state)
{
    g_joinState = state;
}

IJoinState* getJoinState()
{
    return g_joinState;
}

} // namespace game
