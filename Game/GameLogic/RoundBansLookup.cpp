/*
 * Forwards findRoundBans to the finder installed last; while none is installed the answer is null.
 */
#include "Game/GameLogic/IRoundBans.h"

namespace game {

namespace {

RoundBansFinder g_roundBansFinder = nullptr;

} // namespace

IRoundBans* findRoundBans()
{
    return g_roundBansFinder ? g_roundBansFinder() : nullptr;
}

void setRoundBansFinder(RoundBansFinder finder)
{
    g_roundBansFinder = finder;
}

} // namespace game
