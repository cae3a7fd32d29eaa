/*
 * Looks up fixed text keys by index in two constant tables; an index below zero or past a table's
 * end gives null instead of reading outside it, so callers must test the result.
 */
#include "Game/Main/PlayerProgressKeys.h"

namespace game {

namespace {

constexpr const char* kModeKeys[kPlayerProgressModeCount] = {"point", "score", "ttp",  "kills", "spm", "role",
                                                             "flag",  "waccu", "wl",   "twsc",  "sup"};
constexpr const char* kScaleKeys[kPlayerProgressScaleCount] = {"game", "day", "week", "month"};

} // namespace

const char* playerProgressModeKey(int index)
{
    return index >= 0 && index < kPlayerProgressModeCount ? kModeKeys[index] : nullptr;
}

const char* playerProgressScaleKey(int index)
{
    return index >= 0 && index < kPlayerProgressScaleCount ? kScaleKeys[index] : nullptr;
}

} // namespace game
