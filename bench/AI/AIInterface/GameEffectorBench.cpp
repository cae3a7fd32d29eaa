// The AI's bot cycle through the game effector (createBot, respawn,
// removePlayerByIndex) beside the game server's own cycle for the same
// player (createPlayer, the server game logic's spawn, destroyPlayer), in
// one run on the real game server, player manager and server game logic.
// The effector adds the settings' name, team balancing and the AI player's
// indirections; the goal is at most 1.3 times the server's own cycle.

#include "BotServerWorld.h"

#include "AI/AIInterface/GameEffector.h"
#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using game::test::BotServerWorld;
using game::test::StandInPlayer;

// The game server's own cycle of a bot's player.
void BM_GameServerPlayerCycle(benchmark::State& state)
{
    BotServerWorld w;
    if (!w.ready()) {
        state.SkipWithError("no running round");
        return;
    }
    for (auto _ : state) {
        const int index = w.server->createPlayer("Robo", true);
        StandInPlayer* player = w.prepareBot(index);
        if (!player || !w.logic->spawnPlayer(player)) {
            state.SkipWithError("the player was not made or not spawned");
            break;
        }
        w.server->destroyPlayer(game::serverFaceOf(player));
        // The connection's queue is sent and emptied every frame.
        w.client()->getEventStream()->reset();
    }
    state.SetItemsProcessed(state.iterations());
}
// A fixed count: each cycle leaves its soldier in the world, so both
// cycles are measured over the same growth.
BENCHMARK(BM_GameServerPlayerCycle)->Iterations(3000);

// The same cycle as the AI library runs it through the effector.
void BM_EffectorBotCycle(benchmark::State& state)
{
    BotServerWorld w;
    if (!w.ready()) {
        state.SkipWithError("no running round");
        return;
    }
    ai::GameEffector effector;
    for (auto _ : state) {
        int index = -1;
        int team = 0;
        std::string name;
        effector.createBot(index, team, name);
        StandInPlayer* player = w.prepareBot(index);
        if (!player) {
            state.SkipWithError("no bot was made");
            break;
        }
        ai::AIPlayer bot(player);
        effector.respawn(&bot);
        if (!player->alive) {
            state.SkipWithError("the bot was not spawned");
            break;
        }
        effector.removePlayerByIndex(index);
        w.client()->getEventStream()->reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectorBotCycle)->Iterations(3000);

} // namespace
