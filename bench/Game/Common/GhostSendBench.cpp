// The server's send step for 64 connections and 2,000 networked objects:
// state collection, the merge into every connection's ghosts, scoping
// passes (at most 20 per step, each connection at most every 0.1 s), the
// ghost update and the packet write, with every object moving every step.
// Reported as a share of the 33.3 ms simulation step, with the bytes each
// connection writes per packet.

#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "IO/Network/BitStream.h"
#include "tests/Game/Common/BenchConnections.h"
#include "tests/Game/Common/GhostTestSupport.h"
#include "tests/Game/Common/NetworkTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kConnections = 64;
constexpr int kObjects = 2000;
constexpr float kStep = 1.0f / 30.0f;

void BM_SendStep(benchmark::State& state)
{
    game::NetworkManager nm;
    game::g_networkManager = &nm;
    auto world = std::make_unique<ghosttest::GhostWorld>(nm);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 2000.0f);
    std::vector<world::IObject*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(world->make(math::Vec3(place(random), 0, place(random))));
    ghosttest::BenchConnections set(kConnections, objects, 640, kStep);
    int tick = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (world::IObject* o : objects) {
            math::Vec3 p = o->getAbsolutePosition();
            p.x += 0.5f;
            o->setAbsolutePosition(p);
        }
        set.advance();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        set.sendStep(nm, ++tick);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const std::uint64_t bytes = set.bytes;
    const std::uint64_t packets = set.packets;
    state.counters["share_of_33ms_step_%"] = 100.0 * seconds / static_cast<double>(state.iterations()) / (1.0 / 30.0);
    state.counters["bytes_per_packet"] = packets ? static_cast<double>(bytes) / static_cast<double>(packets) : 0.0;
    state.counters["packets_per_step"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
    set.connections.clear();
    world.reset();
    game::g_networkManager = nullptr;
}
BENCHMARK(BM_SendStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
