// Mine clearing as an engineer bot runs it: 50 enemy mines the game lists
// and the mine manager holds, laid over a 200 x 50 m field of navigation
// mesh (a minefield over its western half), and the full pass of the
// mine-clearing behaviour from two places: beside a mine (the nearest one
// is taken at the first ask) and at the field's eastern end with no mine
// within 35 m (every mine is asked for, found too far and excluded, 51
// asks). Beside each, in the same run, a
// bare loop doing the same work on arrays: the nearest mine not excluded,
// its standing point, the mesh test and the distance test.

#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "SpecialFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using math::Vec3;

constexpr int kMines = 50;

struct MineField : ai::test::SpecialWorld {
    MineField()
    {
        soldierAt(Vec3(100.0f, 0.0f, 25.0f));
        me().items[4] = true;
        defuse = build(*ai::makeDefuseMinesBuilder(), "BBPDefuseMines", 7);
        // A minefield of two rows along the long sides of the field's
        // western half, 4 m apart.
        for (int i = 0; i < kMines; ++i) {
            const float x = 2.0f + 4.0f * static_cast<float>(i % 25);
            const float z = i < 25 ? 1.5f : 48.5f;
            const int id = 500 + i;
            if (!layMine(id, x, z))
                continue;
            int area = -1, polygon = -1;
            const Vec3 point = mines.getMineLocation(id, area, polygon);
            const Vec3 axis(0.0f, 0.0f, i < 25 ? -1.0f : 1.0f);
            world.game.explosives.push_back({id, point, axis, true});
            points.push_back(point);
            axes.push_back(axis);
            ids.push_back(id);
        }
    }

    // The bare loop's pass: the same asks on arrays; the urgency.
    float barePass(const Vec3& position, std::vector<int>& excluded) const
    {
        excluded.clear();
        ai::IPathFinding* paths = ai::pathFinding();
        for (int ask = 0; ask < ai::BBDefuseMines::kMaxAsks; ++ask) {
            int best = -1;
            float bestDistance = 0.0f;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (std::find(excluded.begin(), excluded.end(), ids[i]) != excluded.end())
                    continue;
                const float d = math::distanceSquared(points[i], position);
                if (best < 0 || d < bestDistance) {
                    best = static_cast<int>(i);
                    bestDistance = d;
                }
            }
            if (best < 0)
                return 0.0f;
            const Vec3 standing = std::fabs(axes[best].y) > 0.5f ? points[best] : points[best] - 0.8f * axes[best];
            float height = 0.0f;
            if (paths->isValidPosition(0, 3, standing, false, height) &&
                math::distanceSquared(standing, position) < 1225.0f)
                return 42.0f;
            excluded.push_back(ids[best]);
        }
        return 0.0f;
    }

    std::unique_ptr<ai::Behaviour> defuse;
    std::vector<Vec3> points;
    std::vector<Vec3> axes;
    std::vector<int> ids;
};

MineField& mineField()
{
    static MineField* f = new MineField();
    return *f;
}

const Vec3 kBesideAMine(26.0f, 0.0f, 6.0f);
// At the field's eastern end, 90 m and more from the nearest mine.
const Vec3 kFarEast(190.0f, 0.0f, 25.0f);

void behaviourPass(benchmark::State& state, const Vec3& at)
{
    MineField& f = mineField();
    f.soldierAt(at);
    double urgency = 0.0;
    for (auto _ : state) {
        f.bot->setInteractionValue(-1);
        urgency += f.defuse->evaluateUrgency(*f.bot, true, 1.0f);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["asks"] = static_cast<double>(static_cast<ai::BBDefuseMines&>(*f.defuse).getLastAskCount());
    state.counters["urgency"] = urgency / static_cast<double>(state.iterations());
}

void barePass(benchmark::State& state, const Vec3& at)
{
    MineField& f = mineField();
    std::vector<int> excluded;
    double urgency = 0.0;
    for (auto _ : state) {
        urgency += f.barePass(at, excluded);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["urgency"] = urgency / static_cast<double>(state.iterations());
}

void BM_DefuseMinesBesideAMine50(benchmark::State& state)
{
    behaviourPass(state, kBesideAMine);
}
BENCHMARK(BM_DefuseMinesBesideAMine50);

void BM_BareNearestMineBesideAMine50(benchmark::State& state)
{
    barePass(state, kBesideAMine);
}
BENCHMARK(BM_BareNearestMineBesideAMine50);

void BM_DefuseMinesNoneInReach50(benchmark::State& state)
{
    behaviourPass(state, kFarEast);
}
BENCHMARK(BM_DefuseMinesNoneInReach50);

void BM_BareNearestMineNoneInReach50(benchmark::State& state)
{
    barePass(state, kFarEast);
}
BENCHMARK(BM_BareNearestMineNoneInReach50);

} // namespace
