// The network state of moving simple objects on the server, per 33.3 ms
// step, for 64 connections: 2,000 objects with a point physics node each
// move every step; each step captures every object's state and each due
// connection writes its packet of ghost updates through the objects' own
// networkables. Reported as a share of the step and as bytes per client per
// second. A second case adds 64 soldiers (the game's soldier objects
// through their own networkable), one per player, who walk and turn every
// step. Beside them, in the same run, the bit stream's raw rate for ghost
// records of the same shape (entry header, mask, raw position) written
// without the networkables, as the floor of what the write can cost.

#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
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

// One soldier per player, spread over the same square, each walking and
// turning: position, yaw, pitch and the movement inputs change every step.
struct WalkingSoldiers {
    explicit WalkingSoldiers(game::NetworkManager& nm)
    {
        info->setPredictionMode(net::PMUsePhysics);
        for (int i = 0; i < kConnections; ++i) {
            auto* soldier = new game::Soldier(nullptr);
            soldier->setAbsolutePosition(
                math::Vec3(static_cast<float>(i % 8) * 50.0f, 0.0f, static_cast<float>(i / 8) * 50.0f));
            auto* n = new game::SoldierNetworkable();
            n->attach(soldier);
            n->setInfo(info);
            soldier->setExtension(world::kExtNetworkable, static_cast<game::NetworkableBase*>(n));
            n->release();
            nm.registerObject(soldier, 0);
            soldiers.push_back(soldier);
            objects.push_back(soldier);
        }
    }
    ~WalkingSoldiers()
    {
        for (world::IObject* o : objects)
            o->release();
        info->release();
    }
    void move(int tick)
    {
        for (std::size_t i = 0; i < soldiers.size(); ++i) {
            game::Soldier* soldier = soldiers[i];
            math::Vec3 p = soldier->getAbsolutePosition();
            p.z += 0.15f;
            soldier->setAbsolutePosition(p);
            soldier->setYaw(static_cast<float>((tick * 3 + static_cast<int>(i) * 20) % 360) - 180.0f);
            soldier->setPitch(static_cast<float>(tick % 40) - 20.0f);
            soldier->setSmoothedForward(static_cast<float>(tick % 2) * 10.0f + 20.0f);
        }
    }

    net::NetworkableInfo* info = new net::NetworkableInfo();
    std::vector<game::Soldier*> soldiers;
    std::vector<world::IObject*> objects;
};

// The timed step of the send work for the connections; what is not timed
// (the motion, the timers and deliveries) runs before it.
template <class Move>
void networkablesBenchSteps(benchmark::State& state, game::NetworkManager& nm, ghosttest::BenchConnections& set,
                            Move move)
{
    int tick = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        move(tick);
        set.advance();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        set.sendStep(nm, ++tick);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["share_of_33ms_step_%"] = 100.0 * seconds / steps / kStep;
    state.counters["bytes_per_client_per_s"] = static_cast<double>(set.bytes) / kConnections / (steps * kStep);
}

void BM_SimpleObjectsAndSoldiersCaptureAndWrite(benchmark::State& state)
{
    game::NetworkManager nm;
    game::g_networkManager = &nm;
    auto soldiers = std::make_unique<WalkingSoldiers>(nm);
    auto objects = std::make_unique<MovingObjects>(nm);
    // The players ride their soldiers (the first 64 objects).
    std::vector<world::IObject*> all = soldiers->objects;
    all.insert(all.end(), objects->objects.begin(), objects->objects.end());
    auto set = std::make_unique<ghosttest::BenchConnections>(kConnections, all, kPacketBytes, kStep);
    networkablesBenchSteps(state, nm, *set, [&](int tick) {
        soldiers->move(tick);
        objects->move();
    });
    // How many of the soldiers each connection knows at the end.
    int known = 0;
    for (const auto& c : set->connections)
        for (game::Soldier* soldier : soldiers->soldiers)
            if (c->getGhostStream()->findGhost(game::networkableOf(soldier)->id))
                ++known;
    state.counters["soldiers_known_per_client"] = static_cast<double>(known) / kConnections;
    set.reset();
    objects.reset();
    soldiers.reset();
    game::g_networkManager = nullptr;
}
BENCHMARK(BM_SimpleObjectsAndSoldiersCaptureAndWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SimpleObjectsCaptureAndWrite(benchmark::State& state)
{
    game::NetworkManager nm;
    game::g_networkManager = &nm;
    auto objects = std::make_unique<MovingObjects>(nm);
    auto set = std::make_unique<ghosttest::BenchConnections>(kConnections, objects->objects, kPacketBytes, kStep);
    networkablesBenchSteps(state, nm, *set, [&](int) { objects->move(); });
    set.reset();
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
