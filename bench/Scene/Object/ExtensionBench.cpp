// Extension look-ups and extension steps of world objects, as a match asks
// them: 1,000 objects carrying what a soldier carries (physics node,
// response, collision, armor, networkable, three components under ids of
// their own), most without an AI counterpart; per object the look-ups the
// culler pass, the scoping snapshot and the soldier's step make. Beside it,
// the same look-ups in a std::map per object (what a user would write).
// And one extension step of the objects, three stepped components each.

#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include "../../../tests/Scene/Object/BallObject.h"
#include "../../../tests/Scene/Object/WorldTestObjects.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using worldtest::Ball;

// A component answering its own id, stepped with its object.
class Component : public core::RefCounted<world::IObjectExtension> {
public:
    explicit Component(int id) : m_id(id) {}
    void* queryInterface(int id) override
    {
        if (id == world::kIdObjectExtension)
            return static_cast<world::IObjectExtension*>(this);
        return id == m_id ? this : nullptr;
    }
    int getClassId() override { return m_id; }
    void setObject(world::IObject*) override {}
    void start(world::IObject*) override {}
    void stop() override {}
    bool needsUpdate() override { return true; }
    void onObjectUpdate(float dt) override { m_time += dt; }

private:
    int m_id;
    float m_time = 0.0f;
};

// A plain extension (physics node, armor ...) answering its own id.
class Part : public core::RefCounted<core::IRefCounted> {
public:
    explicit Part(int id) : m_id(id) {}
    void* queryInterface(int id) override { return id == m_id ? this : nullptr; }

private:
    int m_id;
};

constexpr int kPartIds[] = {world::kExtPhysicsNode, world::kExtResponse, world::kExtCollision, world::kExtArmor,
                            world::kExtNetworkable};
constexpr int kComponentIds[] = {60101, 60233, 61007};
// Per object: AI counterpart (absent on most), physics node twice (culler
// pass, scoping), armor, response, networkable, one component.
constexpr int kAsked[] = {world::kExtAICounterpart, world::kExtPhysicsNode, world::kExtPhysicsNode,
                          world::kExtArmor,         world::kExtResponse,    world::kExtNetworkable,
                          61007};

struct Carriers {
    Carriers()
    {
        world::setWorldGame(&game);
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        for (int i = 0; i < 1000; ++i) {
            auto* b = new Ball(1.0f);
            std::map<int, void*> plain;
            for (int id : kPartIds) {
                auto* part = new Part(id);
                b->setExtension(id, part);
                plain[id] = part;
                part->release();
            }
            if (i % 16 == 0) {
                auto* part = new Part(world::kExtAICounterpart);
                b->setExtension(world::kExtAICounterpart, part);
                plain[world::kExtAICounterpart] = part;
                part->release();
            }
            for (int id : kComponentIds) {
                auto* c = new Component(id);
                b->setExtension(id, c);
                plain[id] = c;
                c->release();
            }
            objects.push_back(b);
            maps.push_back(std::move(plain));
        }
    }
    ~Carriers()
    {
        for (Ball* b : objects)
            b->destroy(true);
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }
    worldtest::TestGame game;
    world::ObjectManager* manager;
    std::vector<Ball*> objects;
    std::vector<std::map<int, void*>> maps;
};

Carriers& carriers()
{
    static std::unique_ptr<Carriers> c;
    if (!c)
        c = std::make_unique<Carriers>();
    return *c;
}

void BM_ExtensionLookups(benchmark::State& state)
{
    Carriers& c = carriers();
    std::size_t found = 0;
    for (auto _ : state)
        for (Ball* b : c.objects)
            for (int id : kAsked)
                found += b->getExtension(id, id) != nullptr;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.objects.size() * std::size(kAsked)));
}
BENCHMARK(BM_ExtensionLookups);

void BM_ExtensionLookupsInStdMap(benchmark::State& state)
{
    Carriers& c = carriers();
    std::size_t found = 0;
    for (auto _ : state)
        for (const auto& map : c.maps)
            for (int id : kAsked) {
                auto it = map.find(id);
                found += it != map.end() && it->second;
            }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.maps.size() * std::size(kAsked)));
}
BENCHMARK(BM_ExtensionLookupsInStdMap);

void BM_ExtensionSteps(benchmark::State& state)
{
    Carriers& c = carriers();
    for (auto _ : state)
        for (Ball* b : c.objects)
            b->updateObjectExtensions(0.033f);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(c.objects.size()));
}
BENCHMARK(BM_ExtensionSteps);

} // namespace
