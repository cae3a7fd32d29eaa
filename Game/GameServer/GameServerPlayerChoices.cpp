// A client's choices that reach the game server as posted engine events:
// the spawn group, the team and a suicide. Each acts for the sending
// connection's player and goes to the game logic, which decides.

#include "Core/DebugMessage.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <cstdint>
#include <cstring>

namespace game {

void GameServer::onPlayerChoice(int eventId, int playerIndex, const std::uint8_t* payload, int length)
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* player = players ? players->getPlayer(playerIndex) : nullptr;
    if (!player || !getServerConnection(playerIndex) || !g_gameLogic)
        return;
    std::int32_t value = 0;
    if (eventId == 6 || eventId == 7) {
        if (!payload || length != static_cast<int>(sizeof value))
            return;
        std::memcpy(&value, payload, sizeof value);
    }
    switch (eventId) {
    case 6:
        g_gameLogic->setPlayerSgr(player, value);
        return;
    case 7:
        // A client may only ask for one of the two teams.
        if (value != 1 && value != 2) {
            QV_LOG << "Player " << playerIndex << " asked for team " << value << "; refused (1 or 2)";
            return;
        }
        g_gameLogic->changePlayerTeam(player, value);
        return;
    case 12:
        onSuicide(playerIndex);
        return;
    default:
        return;
    }
}

} // namespace game
