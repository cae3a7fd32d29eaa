// The cost of the players' network state in one send step of a full
// server: 64 players captured once each, and each player's update written
// for 64 connections, as a share of the 33.3 ms simulation step. The bits
// per update are reported beside it, for an idle step and for a busy one in
// which every player's score, ping and sprint flags change.

#include "Core/SimulationClock.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerNetworkable.h"
#include "Game/GameLogic/PlayerScore.h"
#include "IO/Network/BitStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kBenchPlayers = 64;
constexpr int kBenchConnections = 64;
constexpr double kBenchStepSeconds = 1.0 / 30.0;

void benchPlayerStateStep(benchmark::State& state, bool busy)
{
    core::setTick(1000);
    std::vector<game::Player*> players;
    for (int i = 0; i < kBenchPlayers; ++i) {
        auto* p = new game::Player(i);
        p->setTeam(1 + i % 2);
        p->setIsConnected(true);
        p->setIsAlive(true);
        players.push_back(p);
    }
    net::BitStream stream(64 * 1024);
    std::uint64_t bits = 0;
    std::uint64_t updates = 0;
    int step = 0;
    for (auto _ : state) {
        core::setTick(1000 + static_cast<unsigned>(++step));
        if (busy)
            for (game::Player* p : players) {
                p->getScore()->score = step % 2000;
                p->setPing(40 + step % 50);
                p->setIsSprinting(step % 2 == 0);
            }
        for (game::Player* p : players) {
            std::uint32_t mask = 0;
            game::PlayerNetworkable& n = game::playerNetworkableOf(*p);
            n.captureState(mask);
            for (int c = 0; c < kBenchConnections; ++c) {
                stream.reset();
                n.writeUpdate(stream, nullptr, mask, 2);
                bits += stream.getPosition();
                ++updates;
            }
        }
        benchmark::DoNotOptimize(bits);
    }
    for (game::Player* p : players)
        p->release();
    state.counters["bits_per_update"] = updates ? static_cast<double>(bits) / static_cast<double>(updates) : 0.0;
    state.counters["step_share"] = benchmark::Counter(kBenchStepSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}

void BM_PlayerStateIdleStep(benchmark::State& state)
{
    benchPlayerStateStep(state, false);
}

void BM_PlayerStateBusyStep(benchmark::State& state)
{
    benchPlayerStateStep(state, true);
}

BENCHMARK(BM_PlayerStateIdleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerStateBusyStep)->Unit(benchmark::kMicrosecond);

} // namespace
