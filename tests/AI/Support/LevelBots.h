#pragma once
// The co-op layout's AI script makes AIMain and adds the level's own bots
// when the level loads, as on the real server. Cases that bring bots of
// their own take the level's bots out first: the game removes their
// players (as players that leave), then the squad manager and AIMain go
// with the bots, as at the AI's shutdown, so the case makes AIMain afresh
// (and squads when it wants them) on the level's information environment
// and maps.

#include "TestHooks.h"

#include "Scene/Object/IPlayerManager.h"

#include <vector>

namespace ai::test {

// False when the level made no AIMain or a player stays; run(done, seconds)
// steps the server until done() holds.
template <class Run>
bool takeOutLevelBots(const BotmindTestHooks& hooks, Run run)
{
    std::vector<int> ids(64);
    const int count = hooks.levelBotPlayers(ids.data(), static_cast<int>(ids.size()));
    if (count < 0)
        return false;
    ids.resize(static_cast<std::size_t>(std::min<int>(count, 64)));
    hooks.removeLevelBotPlayers();
    const bool gone = run([&] {
        for (int id : ids)
            if (world::g_playerManager->getPlayer(id))
                return false;
        return true;
    }, 5.0);
    return gone && hooks.dropAIMain();
}

} // namespace ai::test
