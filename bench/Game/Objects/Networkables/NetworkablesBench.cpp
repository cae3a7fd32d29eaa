// The network state of moving simple objects on the server, per 33.3 ms
// step, for 64 connections: 2,000 objects with a point physics node each
// move every step; each step captures every object's state and each due
// connection writes its packet of ghost updates through the objects' own
// networkables. Reported as a share of the step and as bytes per client per
// second. Beside it, in the same run, the bit stream's raw rate for ghost
// records of the same shape (entry header, mask, raw position) written
// without the networkables, as the floor of what the write can cost.

#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkableInfo.h"
#include "Physics/PointPhysicsNode.h"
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
constexpr std::uint32_t kPacketBytes = 640;

// Objects spread over a square small enough that each connection's view
// holds a good share of them.
struct MovingObjects {
    explicit MovingObjects(game::NetworkManager& nm) : tmpl(new worldtest::TestTemplate("crate"))
    {
        info->setPredictionMode(net::PMUsePhysics);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(0.0f, 400.0f);
        for (int i = 0; i < kObjects; ++i) {
            auto* o = new ghosttest::GhostObject(tmpl, false);
            o->setAbsolutePosition(math::Vec3(place(random), 2.0f, place(random)));
            auto* node = new physics::PointPhysicsNode();
            node->attach(o);
            node->setVelocity(math::Vec3(15.0f, 0.0f, 0.0f));
            o->setExtension(world::kExtPhysicsNode, node);
            node->release();
            auto* n = new game::SimpleObjectNetworkable();
            n->attach(o);
            n->setInfo(info);
            o->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(n));
            n->release();
            nm.registerObject(o, 0);
            objects.push_back(o);
        }
    }
    ~MovingObjects()
    {
        for (world::IObject* o : objects)
            o->release();
        tmpl->release();
        info->release();
    }
    // One step of motion: half a metre along x.
    void move()
    {
        for (world::IObject* o : objects) {
            math::Vec3 p = o->getAbsolutePosition();
            p.x += 0.5f;
            o->setAbsolutePosition(p);
        }
    }

    worldtest::TestTemplate* tmpl;
    net::NetworkableInfo* info = new net::NetworkableInfo();
    std::vector<world::IObject*> objects;
};

void BM_SimpleObjectsCaptureAndWrite(benchmark::State& state)
{
    game::NetworkManager nm;
    game::g_networkManager = &nm;
    auto objects = std::make_unique<MovingObjects>(nm);
    ghosttest::BenchConnections set(kConnections, objects->objects, kPacketBytes, kStep);
    int tick = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        objects->move();
        set.advance();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Capture (every object's networkable, once per step), merge, write.
        set.sendStep(nm, ++tick);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["share_of_33ms_step_%"] = 100.0 * seconds / steps / kStep;
    state.counters["bytes_per_client_per_s"] = static_cast<double>(set.bytes) / kConnections / (steps * kStep);
    set.connections.clear();
    objects.reset();
    game::g_networkManager = nullptr;
}
BENCHMARK(BM_SimpleObjectsCaptureAndWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Ghost records of a moving simple object written straight into the bit
// stream: a 16-bit id, the full flag, a 12-bit length, the 25-bit mask and
// the raw position, one packet of kPacketBytes per connection per step,
// filled to the brim.
void BM_BitStreamRawGhostWrite(benchmark::State& state)
{
    net::BitStream stream(kPacketBytes);
    std::uint64_t records = 0;
    std::uint64_t bits = 0;
    float x = 0.0f;
    for (auto _ : state) {
        for (int c = 0; c < kConnections; ++c) {
            stream.reset();
            for (std::uint32_t id = 1;; ++id) {
                if (stream.getBitsFree() < 16 + 1 + 12 + 25 + 96)
                    break;
                std::uint32_t value = id;
                stream.writeBits(&value, 16);
                stream.writeBool(false);
                value = 25 + 96;
                stream.writeBits(&value, 12);
                value = 0x2;
                stream.writeBits(&value, 25);
                x += 0.5f;
                const float position[3] = {x, 2.0f, static_cast<float>(id)};
                stream.writeBits(position, 96);
                ++records;
            }
            bits += stream.getPosition();
            benchmark::DoNotOptimize(stream.getData());
        }
    }
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["bytes_per_s"] = benchmark::Counter(static_cast<double>(bits) / 8.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BitStreamRawGhostWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
