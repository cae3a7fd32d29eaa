/*
 * Turns an administrator's text into a player of the current player manager. The name is tried
 * first, so a player called "12" wins over the one at index 12.
 */
#include "Game/GameServer/PlayerLookup.h"

#include "Core/StringUtils.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

int playerIndexFromText(const std::string& text, std::size_t maxDigits)
{
    // Indexes are small: a longer run of digits names no player (and would
    // not fit an int).
    if (text.empty() || text.size() > maxDigits || text.size() > 9)
        return -1;
    int index = 0;
    // For "12" the index runs 0, 1, 12. Leading zeros are accepted, so "007" gives 7, while "-1"
    // and "+5" fail at the sign.
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

world::IPlayer* findPlayerByNameOrIndex(const std::string& text)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return nullptr;
    return lookUpPlayerByNameOrIndex<world::IPlayer>(
        text,
        [players](const std::string& name) -> world::IPlayer* {
            for (world::IPlayer* player : players->getPlayers()) {
                // Empty list entries are skipped, and of equal names the first in list order wins.
                if (player && core::equalsNoCase(player->getName(), name))
                    return player;
            }
            return nullptr;
        },
        [players](int index) { return players->getPlayer(index); });
}

} // namespace game
