// The damage entry of the server with its damage rules: 64 hits of one
// simulation step (64 shooters each landing a hit, three times the hits of
// 640 launches a second), each on a soldier of the other team through the
// whole entry (health cap, credit, scaling, the death decision, notices,
// the armor), as a share of the 33.3 ms step; and the same with every hit a
// kill (kill message, assists, the round rules' kill).

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Game/Common/NetworkEvent.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/ServerGameLogic.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using game::rulestest::RulesArmor;
using game::rulestest::RulesObject;
using game::rulestest::RulesPlayer;
using game::rulestest::RulesTemplate;

constexpr int kDamageBenchHits = 64;

void damageBenchRun(benchmark::State& state, bool kills)
{
    game::test::GameLogicEnvironment g;
    game::IPythonHost* savedHost = game::g_pythonHost;
    game::g_pythonHost = nullptr;
    {
        game::ServerGameLogic& logic = g.createServerGameLogic();
        logic.setGameStatus(1, 0.0f);
        auto* soldierTemplate = new RulesTemplate(38035, 7);
        std::vector<std::unique_ptr<RulesPlayer>> players;
        std::vector<std::unique_ptr<RulesArmor>> armors;
        std::vector<RulesObject*> objects;
        for (int i = 0; i < 2 * kDamageBenchHits; ++i) {
            players.push_back(std::make_unique<RulesPlayer>(i, 1 + i % 2));
            armors.push_back(std::make_unique<RulesArmor>(1.0e9f, 100.0f));
            auto* soldier = new RulesObject(RulesObject::Soldier, 1 + i % 2, soldierTemplate);
            soldier->setExtension(world::kExtArmor, armors.back().get());
            players.back()->soldier = soldier;
            soldier->seat(players.back().get());
            objects.push_back(soldier);
        }
        std::vector<game::DamageCall> calls(kDamageBenchHits);
        for (int i = 0; i < kDamageBenchHits; ++i) {
            // Player 2i hits player 2i + 1 of the other team.
            game::DamageCall& c = calls[static_cast<std::size_t>(i)];
            c.object = objects[static_cast<std::size_t>(2 * i + 1)];
            c.damage = kills ? 150.0f : 1.5f;
            c.attacker = players[static_cast<std::size_t>(2 * i)].get();
            c.damagingTeam = 1;
            c.sourceA = objects[static_cast<std::size_t>(2 * i)];
            c.sourceB = objects[static_cast<std::size_t>(2 * i)];
            c.passedA = 1;
            c.passedB = 1;
        }
        long long steps = 0;
        for (auto _ : state) {
            if (kills) {
                state.PauseTiming();
                for (int i = 0; i < kDamageBenchHits; ++i) {
                    armors[static_cast<std::size_t>(2 * i + 1)]->hp = 100.0f;
                    players[static_cast<std::size_t>(2 * i + 1)]->alive = true;
                }
                state.ResumeTiming();
            }
            for (const game::DamageCall& c : calls)
                logic.damageObject(c);
            if (++steps % 256 == 0) {
                state.PauseTiming();
                g.env.server.forgetSends();
                for (auto& a : armors)
                    a->taken.clear();
                state.ResumeTiming();
            }
        }
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["hits_per_step"] = kDamageBenchHits;
        g.env.server.forgetSends();
        game::rulestest::releaseObjects(objects);
        soldierTemplate->release();
    }
    game::g_pythonHost = savedHost;
}

void BM_DamageEntry64HitsPerStep(benchmark::State& state)
{
    damageBenchRun(state, false);
}
BENCHMARK(BM_DamageEntry64HitsPerStep);

void BM_DamageEntry64KillsPerStep(benchmark::State& state)
{
    damageBenchRun(state, true);
}
BENCHMARK(BM_DamageEntry64KillsPerStep);

} // namespace
