// The scoping pass and the merge of changed states for 64 connections, in
// two shapes a match reaches: a crowd (250 objects within 60 m, every one
// near every view: the shape of a full server on a small level) and a large
// level (2,000 objects over 2 km, each view seeing a part). The pass that
// visits the owner groups near each view is measured beside the walk of
// every group in the same run; the merge (walking the changes or the
// connection's ghosts, whichever is shorter, through id tables) beside the
// walk of every change with a hash-map look-up that it replaced, done here
// the same way. Run with --benchmark_enable_random_interleaving: the machine
// warms up over a run.

#include "Game/Common/GhostManager.h"
#include "Game/Common/IntHashMap.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ServerConnection.h"
#include "tests/Game/Common/BenchConnections.h"
#include "tests/Game/Common/GhostTestSupport.h"
#include "tests/Game/Common/NetworkTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kConnections = 64;
constexpr float kStep = 1.0f / 30.0f;

struct Shape {
    int objects;
    float extent;
};
const Shape kShapes[] = {{250, 60.0f}, {2000, 2000.0f}};

// A level of the shape with 64 connections in play, every object moving a
// little each step so that all of them change.
struct Level {
    explicit Level(const Shape& shape)
    {
        game::g_networkManager = &nm;
        world = std::make_unique<ghosttest::GhostWorld>(nm);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(0.0f, shape.extent);
        for (int i = 0; i < shape.objects; ++i)
            objects.push_back(world->make(math::Vec3(place(random), 0, place(random))));
        connections = std::make_unique<ghosttest::BenchConnections>(kConnections, objects, 640, kStep);
        step();
        scope();
        scope();
    }
    ~Level()
    {
        connections.reset();
        world.reset();
        game::g_networkManager = nullptr;
    }
    void step()
    {
        for (world::IObject* o : objects) {
            math::Vec3 p = o->getAbsolutePosition();
            p.x += 0.01f;
            o->setAbsolutePosition(p);
            ghosttest::GhostWorld::net(o)->value += 1;
        }
        nm.updateStates();
    }
    void scope()
    {
        for (auto& c : connections->connections)
            c->updateScoping(500.0f);
    }

    game::NetworkManager nm;
    std::unique_ptr<ghosttest::GhostWorld> world;
    std::vector<world::IObject*> objects;
    std::unique_ptr<ghosttest::BenchConnections> connections;
};

// One scoping pass for each of the 64 connections after a state collection.
void BM_ScopingPass(benchmark::State& state)
{
    Level level(kShapes[state.range(0)]);
    const bool nearOnly = state.range(1) != 0;
    for (auto& c : level.connections->connections)
        c->setNearGroupsOnly(nearOnly);
    for (auto _ : state) {
        state.PauseTiming();
        level.step();
        state.ResumeTiming();
        level.scope();
    }
    state.counters["ghosts_per_connection"] =
        static_cast<double>(level.connections->connections.front()->getGhostCount());
}
BENCHMARK(BM_ScopingPass)
    ->ArgNames({"shape", "near_only"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The step's changed entries merged into the 64 connections' ghosts.
void BM_MergeChangedStates(benchmark::State& state)
{
    Level level(kShapes[state.range(0)]);
    const bool table = state.range(1) != 0;
    // The peer: each connection's ghosts by id in the 4096-bucket hash map
    // the merge looked them up in before.
    std::vector<std::unique_ptr<game::IntHashMap<game::GhostManager::Ghost*>>> byId;
    for (auto& c : level.connections->connections) {
        byId.push_back(std::make_unique<game::IntHashMap<game::GhostManager::Ghost*>>(4096));
        for (world::IObject* o : level.objects) {
            const std::uint16_t id = game::networkableOf(o)->id;
            if (game::GhostManager::Ghost* g = c->getGhostStream()->findGhost(id))
                byId.back()->insert(id, g);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        level.step();
        state.ResumeTiming();
        const std::vector<game::ChangedEntry>& changed = level.nm.getChangedEntries();
        if (table) {
            for (auto& c : level.connections->connections)
                c->getGhostStream()->mergeChangedStates(level.nm);
        } else {
            for (auto& map : byId)
                for (const game::ChangedEntry& e : changed) {
                    game::GhostManager::Ghost* g = nullptr;
                    if (!e.entry || !map->find(e.entry->id, g))
                        continue;
                    for (int i = 0; i < game::GhostManager::kMasks; ++i)
                        g->masks[i] |= e.masks[i];
                }
        }
    }
    state.counters["changed_per_step"] = static_cast<double>(level.nm.getChangedEntries().size());
}
BENCHMARK(BM_MergeChangedStates)
    ->ArgNames({"shape", "id_table"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
