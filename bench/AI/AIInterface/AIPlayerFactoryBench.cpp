// Finding the AI player of a player index, the AI library's most frequent
// call into the game: getAIPlayer over 64 players beside a bare array
// lookup of the same indexes in the same run.

#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"
#include "Scene/Object/IPlayerManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPlayers = 64;

// Player i gets index i * 3, so the 64 players take 0, 3, 6 up to 189 with gaps between them, and
// bare must have more than 189 slots.
struct SixtyFourPlayers {
    SixtyFourPlayers()
    {
        // The global points at this world's manager only while the players are made; the caller's
        // value is put back afterwards.
        world::IPlayerManager* before = world::g_playerManager;
        world::g_playerManager = &manager;
        for (int i = 0; i < kPlayers; ++i) {
            players.push_back(std::make_unique<worldtest::NeutralPlayer>("p", i * 3, 1 + i % 2));
            // The manager gets a plain pointer; the players vector keeps ownership.
            manager.players.push_back(players.back().get());
            factory.createAIPlayer(players.back().get());
            // Filled from the factory's own answers, so both benchmarks fetch the same pointers.
            bare[i * 3] = factory.getAIPlayer(i * 3);
        }
        world::g_playerManager = before;
    }
    worldtest::NeutralPlayerManager manager;
    std::vector<std::unique_ptr<worldtest::NeutralPlayer>> players;
    ai::AIPlayerFactory factory;
    ai::IAIPlayer* bare[ai::kAIPlayerTableSize] = {};
};

SixtyFourPlayers& sixtyFour()
{
    // Built on the first call, which both benchmarks make before their timed loop, and never
    // deleted, so no destructor runs at exit.
    static SixtyFourPlayers* world = new SixtyFourPlayers();
    return *world;
}

void BM_GetAIPlayerOf64Players(benchmark::State& state)
{
    ai::IAIPlayerFactory& factory = sixtyFour().factory;
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i)
            benchmark::DoNotOptimize(factory.getAIPlayer(i * 3));
    }
    // One iteration makes 64 lookups, so the item rate counts single lookups.
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_GetAIPlayerOf64Players);

void BM_BareArrayLookupOf64Players(benchmark::State& state)
{
    ai::IAIPlayer* const* table = sixtyFour().bare;
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i) {
            // Makes the compiler treat the table pointer as possibly changed, so it must load each
            // entry anew instead of reusing earlier loads.
            benchmark::DoNotOptimize(table);
            benchmark::DoNotOptimize(table[i * 3]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_BareArrayLookupOf64Players);

} // namespace
