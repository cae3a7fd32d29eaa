// The scoping pass and the merge of changed states for 64 connections, in
// two shapes a match reaches: a crowd (250 objects within 60 m, every one
// near every view: the shape of a full server on a small level) and a large
// level (2,000 objects over 2 km, each view seeing a part). The pass that
// visits the owner groups near each view is measured beside the walk of
// every group in the same run; the merge (walking the changes or the
// connection's ghosts, whichever is shorter, through id tables) beside the
// walk of every change with a hash-map look-up that it replaced, done here
// the same way. The per-step state collection of a crowd of 63 players
// (the mix of a long match: most soldiers dead and still, their kits, a few
// projectiles) beside the walk of the entry maps with an owner-group
// look-up per entry that it replaced, with the caches warm and with them
// emptied between steps, as the rest of a server step leaves them. Run with
// --benchmark_enable_random_interleaving: the machine warms up over a run.

#include "Game/Common/GhostManager.h"
#include "Game/Common/IntHashMap.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ServerConnection.h"
#include "Scene/Object/ObjectUtils.h"
#include "tests/Game/Common/BenchConnections.h"
#include "tests/Game/Common/GhostTestSupport.h"
#include "tests/Game/Common/NetworkTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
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

// The registered objects of a 63-player match some minutes in, as a
// long-match run counted them: per player a state, a camera and a soldier
// with a kit, the dead soldiers and their kits left lying, spawn groups,
// the score, grenades and projectiles in flight. Each step the living
// soldiers and the flying objects change; the dead and the kits do not; a
// player's state changes now and then.
struct Crowd {
    static constexpr int kPlayers = 63;
    static constexpr int kDead = 93;
    static constexpr int kFlying = 45;
    static constexpr int kSpawnGroups = 25;

    Crowd()
    {
        game::g_networkManager = &nm;
        world = std::make_unique<ghosttest::GhostWorld>(nm);
        worldtest::TestTemplate* kit = world->makeTemplate(game::kClassIdKitTemplate);
        std::mt19937 random(63);
        std::uniform_real_distribution<float> place(0.0f, 60.0f);
        auto at = [&] { return math::Vec3(place(random), 0, place(random)); };
        for (int i = 0; i < kSpawnGroups; ++i)
            still.push_back(world->make(at(), -1.0f));
        still.push_back(world->make(at(), -1.0f));
        // The dead lie where they fell, made between the living.
        for (int i = 0; i < kPlayers + kDead; ++i) {
            world::IObject* soldier = world->make(at());
            (i % 5 < 2 && i / 5 * 2 < kPlayers ? moving : still).push_back(soldier);
            still.push_back(world->make(at(), 1.0f, 0, kit));
            if (i % 3 == 0)
                still.push_back(world->make(at(), 1.0f, 0, kit));
            if (i < kPlayers) {
                players.push_back(world->make(at(), -1.0f));
                still.push_back(world->make(at(), -1.0f));
            }
            if (i < kFlying)
                moving.push_back(world->make(at()));
        }
    }
    ~Crowd()
    {
        world.reset();
        game::g_networkManager = nullptr;
    }
    // One step of play; every third step a projectile ends and another is
    // fired (a long match made about ten objects a second).
    void change(int step)
    {
        if (step % 3 == 0) {
            world->destroy(moving.back());
            moving.back() = world->make(math::Vec3(static_cast<float>(step % 60), 0, 30.0f));
        }
        for (world::IObject* o : moving)
            ghosttest::GhostWorld::net(o)->value += 1;
        ghosttest::GhostWorld::net(players[static_cast<std::size_t>(step) % players.size()])->value += 1;
    }

    game::NetworkManager nm;
    std::unique_ptr<ghosttest::GhostWorld> world;
    std::vector<world::IObject*> moving, still, players;
};

// The collection as it was: the entry maps walked node by node, each
// entry's networkable reached through its group lists, and each owner group
// found by a look-up per entry.
struct MapWalkCollection {
    std::vector<game::ChangedEntry> changed;
    std::map<std::uint32_t, std::vector<game::OwnerGroupMember>> owners;

    void collect(const game::NetworkManager& nm)
    {
        changed.clear();
        for (auto& group : owners)
            group.second.clear();
        auto capture = [this](game::RegistrationEntry* entry) {
            game::ChangedEntry c;
            c.entry = entry;
            bool any = false;
            for (std::size_t g = 0; g < entry->groups.size() && g < 12; ++g)
                for (game::NetworkableBase* n : entry->groups[g]) {
                    std::uint32_t mask = 0;
                    n->captureState(mask);
                    c.masks[g] |= mask;
                    any = any || mask != 0;
                }
            if (any)
                changed.push_back(c);
        };
        for (const auto& e : nm.getUnscopedEntries())
            capture(e.second);
        for (const auto& e : nm.getEntries()) {
            if (nm.getUnscopedEntries().count(e.first))
                continue;
            game::RegistrationEntry* entry = e.second;
            game::NetworkableBase* n = entry->first();
            world::IObject* o = entry->object();
            if (!(o && ((o->getFlags() & world::OFIsDisabled) ||
                        world::templateClassOf(o) == game::kClassIdKitTemplate)))
                capture(entry);
            if (!n || !o || !n->enabled || n->priority <= 0.0f)
                continue;
            world::IObject* root = world::getRoot(o);
            if (o->queryInterface(world::kIdPlayerControlObject) && o->getParent() &&
                game::networkableOf(root) != n)
                continue;
            owners[root ? root->getObjectId() : 0u].push_back({n->owner, entry});
        }
        for (auto it = owners.begin(); it != owners.end();)
            it = it->second.empty() ? owners.erase(it) : std::next(it);
    }
};

// What the rest of a server step reads between two collections.
void evictCaches()
{
    static std::vector<std::uint64_t> other(4u << 20);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < other.size(); i += 8)
        sum += ++other[i];
    benchmark::DoNotOptimize(sum);
}

void BM_CollectStates(benchmark::State& state)
{
    Crowd crowd;
    const bool arrays = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    MapWalkCollection peer;
    int step = 0;
    std::size_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.change(++step);
        if (cold)
            evictCaches();
        state.ResumeTiming();
        if (arrays) {
            crowd.nm.updateStates();
            changed = crowd.nm.getChangedEntries().size();
        } else {
            peer.collect(crowd.nm);
            changed = peer.changed.size();
        }
    }
    state.counters["entries"] = static_cast<double>(crowd.nm.getEntries().size());
    state.counters["changed_per_step"] = static_cast<double>(changed);
}
BENCHMARK(BM_CollectStates)
    ->ArgNames({"arrays", "cold"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
