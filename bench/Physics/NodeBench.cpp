// Point, rotational point and mesh nodes integrated by the node manager, 1,000 and
// 10,000 at a time, each attached to a world object it moves. The counter
// "stepPercent" is the part of the 33.3 ms simulation step one pass takes.

#include "Physics/PhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/RotationalPointPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/Object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// Measures one update and postUpdate pass of the node manager over a field of bodies, for three
// node types through one template. Each call builds its own system, manager, objects and nodes
// before the loop; afterwards the nodes leave the manager before their objects are released, and
// the manager goes before the system. Time is taken twice: by the benchmark's timer for the
// report, and by a steady clock for the share of the step. The step length here and the factor 30
// in that share have to change together.
constexpr float kStep = 1.0f / 30.0f;

template <class Node>
void integrateNodes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto* system = new physics::PhysicsSystem();
    physics::g_physicsSystem = system;
    auto* manager = new physics::PhysicsNodeManager();
    std::vector<world::IObject*> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* object = new world::Object(nullptr);
        // A grid one unit apart, 100 to a row: node 250 stands at x 50, z 2.
        object->setAbsolutePosition(math::Vec3(static_cast<float>(i % 100), 1000.0f, static_cast<float>(i / 100)));
        auto* node = new Node();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        // Drops the creating reference once the object's extension slot has the node; the later
        // calls through node rely on the object keeping it alive.
        node->release();
        node->setDrag(0.5f);
        manager->addNode(node);
        node->setVelocity(math::Vec3(1.0f, 0.0f, 2.0f));
        node->setAngularVelocity(math::Vec3(0.0f, 1.0f, 0.5f));
        objects.push_back(object);
    }
    // Wall time of the passes alone, summed by hand; 1 ms per pass gives 0.001 * 30 * 100 = 3
    // percent.
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        manager->update(kStep, 0, nullptr);
        manager->postUpdate();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Keep the bodies in the air so every pass does the same work.
        state.PauseTiming();
        for (world::IObject* o : objects) {
            math::Vec3 p = o->getAbsolutePosition();
            if (p.y < 0.0f) {
                p.y = 1000.0f;
                o->setAbsolutePosition(p);
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["nodesPerSecond"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                          benchmark::Counter::kIsRate);
    // One pass in percent of the 1/30 s step (wall time).
    state.counters["stepPercent"] = seconds / static_cast<double>(state.iterations()) * 30.0 * 100.0;
    for (world::IObject* o : objects) {
        // The manager lets go of the node first, since releasing the object may free it.
        if (auto* node = static_cast<physics::IPhysicsNode*>(o->getExtension(world::kExtPhysicsNode, 50210)))
            manager->removeNode(node);
        o->release();
    }
    manager->release();
    physics::g_physicsSystem = nullptr;
    system->release();
}

void pointNodes(benchmark::State& state)
{
    integrateNodes<physics::PointPhysicsNode>(state);
}

void rotationalPointNodes(benchmark::State& state)
{
    integrateNodes<physics::RotationalPointPhysicsNode>(state);
}

void meshNodes(benchmark::State& state)
{
    integrateNodes<physics::PhysicsNode>(state);
}

BENCHMARK(pointNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(rotationalPointNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(meshNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
