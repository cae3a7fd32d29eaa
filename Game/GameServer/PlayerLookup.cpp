#include "Game/GameServer/PlayerLookup.h"

#include "Core/StringUtils.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

world::IPlayer* findPlayerByNameOrIndex(const std::string& text)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players || text.empty())
        return nullptr;
    for (world::IPlayer* player : players->getPlayers()) {
        if (player && core::equalsNoCase(player->getName(), text))
            return player;
    }
    // Indexes are small: a longer run of digits names no player (and would
    // not fit an int).
    if (text.size() > 9)
        return nullptr;
    int index = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return nullptr;
        index = index * 10 + (c - '0');
    }
    return players->getPlayer(index);
}

} // namespace game
