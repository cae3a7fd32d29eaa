// The squad manager's frame as AIMain runs it (one squad of one side per
// frame, the marks, replies and the unreachable-player cycle) for two sides
// of eight squads of six soldiers walking to an active order, beside a
// bare loop that computes every member's rotated slot position in the same
// run. The manager counts its allocations per frame after the first.

#include "SquadFixtures.h"
#include "Support/CountingAllocator.h"

#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using math::Vec3;

constexpr int kSquads = 8;
constexpr int kMembers = 6;

// The scripted world without its log: the game's answers are counted only,
// so that the world itself allocates nothing once its players exist.
class BenchSquadWorld final : public ai::test::FakeSquadWorld {
public:
    void setSquadOrder(int, const Vec3&, int, int) override { ++calls; }
    void acceptOrder(int, int, int) override { ++calls; }
    void declineOrder(int, int, int) override { ++calls; }
    void requestOrder(int, int) override { ++calls; }
    void commanderSay(int, int) override { ++calls; }
    void sendRadio(int, int) override { ++calls; }
    void giveRouteOrder(int playerId, const Vec3& point) override
    {
        routes[playerId] = point;
        ++orders;
    }
    // The soldiers walk north at 3 m/s on their own.
    bool viewPlayer(int playerId, ai::SquadPlayerView& out) override
    {
        if (!FakeSquadWorld::viewPlayer(playerId, out))
            return false;
        out.position.z += static_cast<float>(time) * 3.0f;
        return true;
    }
    long long calls = 0;
    long long orders = 0;
};

struct Squads {
    Squads() : manager(world, kSquads + 1, kMembers)
    {
        for (int side = 1; side <= 2; ++side)
            for (int s = 1; s <= kSquads; ++s)
                for (int m = 0; m < kMembers; ++m) {
                    const int id = side * 1000 + s * 10 + m;
                    const Vec3 at(static_cast<float>(s) * 60.0f, 0.0f, static_cast<float>(m) * 3.0f - side * 200.0f);
                    ai::SquadPlayerView& v = world.addPlayer(id, side, true, at);
                    v.velocity = Vec3(0.0f, 0.0f, 2.0f);
                    v.unitSize = 0.6f;
                    world.joinGameSquad(s, id);
                    manager.onMemberAssigned(id, m + 1, s);
                    world.routes[id] = at;
                }
        for (int side = 1; side <= 2; ++side)
            for (int s = 1; s <= kSquads; ++s)
                manager.getSquad(s, side)->setOrder(world, ai::SOKAttack, Vec3(s * 60.0f, 0.0f, 400.0f), 0, true);
        // Every squad accepts its order once.
        for (int i = 0; i < 2 * kSquads; ++i)
            frame();
    }
    // A frame of 1/30 s.
    void frame()
    {
        world.time += 1.0 / 30.0;
        manager.update(world.time);
    }

    BenchSquadWorld world;
    ai::BotSquadManager manager;
};

void BM_SquadManagerUpdate(benchmark::State& state)
{
    Squads squads;
    squads.frame();
    const long long before = benchsupport::countedAllocations();
    long long frames = 0;
    for (auto _ : state) {
        squads.frame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(benchsupport::countedAllocations() - before) / static_cast<double>(frames);
    int active = 0;
    for (int side = 1; side <= 2; ++side)
        for (int s = 1; s <= kSquads; ++s)
            active += squads.manager.getSquad(s, side)->hasActiveOrder() ? 1 : 0;
    state.counters["squads_with_active_order"] = active;
    state.counters["route_orders"] = static_cast<double>(squads.world.orders);
}
BENCHMARK(BM_SquadManagerUpdate);

// Every member's slot position rotated into its squad's heading, and its
// squared distance to it: the arithmetic at the heart of slot following.
void BM_BareSlotLoop(benchmark::State& state)
{
    struct Member {
        Vec3 offset;
        Vec3 position;
    };
    std::vector<Member> members;
    std::vector<Vec3> leads;
    for (int q = 0; q < 2 * kSquads; ++q) {
        leads.push_back(Vec3(static_cast<float>(q) * 60.0f, 0.0f, 10.0f));
        for (int m = 0; m < kMembers; ++m)
            members.push_back({Vec3(static_cast<float>((m + 1) / 2) * (m % 2 ? 3.6f : -3.6f), 0.0f, 0.0f),
                               Vec3(static_cast<float>(q) * 60.0f + static_cast<float>(m), 0.0f, 8.0f)});
    }
    float hx = 0.0f;
    float hz = 1.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Vec3& o = members[i].offset;
            const Vec3& lead = leads[i / kMembers];
            const float x = lead.x + hz * o.x + hx * o.z;
            const float z = lead.z + hz * o.z - hx * o.x;
            const float dx = members[i].position.x - x;
            const float dz = members[i].position.z - z;
            sum += dx * dx + dz * dz;
        }
        benchmark::DoNotOptimize(sum);
        hx += 1e-6f;
        hz -= 1e-6f;
    }
}
BENCHMARK(BM_BareSlotLoop);

} // namespace
