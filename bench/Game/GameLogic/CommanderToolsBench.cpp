// The commander tools' share of a 33.3 ms server step: the per-step update
// of 64 living players in vehicles with marked objects near them, and the
// commander assets' walk over 200 remote-controlled objects.

#include "CommanderWorld.h"

#include "Game/GameLogic/CommanderAssets.h"
#include "Game/GameLogic/IProximityWarningSource.h"
#include "Game/GameLogic/Player.h"
#include "Scene/Object/ObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace commandertest;

constexpr double kCommanderBenchStepSeconds = 1.0 / 30.0;

class BenchWarning final : public worldtest::CountingObject, public game::IProximityWarningSource {
public:
    using CountingObject::CountingObject;
    // The explicit cast matters because the class has two bases: the result is a void pointer, so
    // it must already hold the address of the interface the caller asked for. Other ids go to the
    // base class.
    void* queryInterface(int id) override
    {
        return id == game::kIdProximityWarningSource ? static_cast<game::IProximityWarningSource*>(this)
                                                     : CountingObject::queryInterface(id);
    }
    float getWarningRadius() override { return 30.0f; }
    bool isWarningHorizontal() override { return false; }
};

// Every sphere query answers the same eight marked objects and sixteen
// unmarked ones.
class BenchObjects final : public world::ObjectManager {
public:
    // Position, radius and filter are ignored, so the cost of a real search stays out of the
    // measurement. The list is appended to, not cleared, and receives plain pointers to objects
    // that this world destroys itself.
    void querySphere(const math::Vec3&, float, world::ObjectList& list, world::ObjectFilter*, bool) override
    {
        list.insert(list.end(), near.begin(), near.end());
    }
    std::vector<world::IObject*> near;
};

struct PlayerBenchWorld : CommanderWorldBase {
    PlayerBenchWorld()
    {
        // The objects belong to the bench, not to the manager that answers
        // the queries: they are made before it is published.
        objects = new BenchObjects();
        for (int i = 0; i < 24; ++i) {
            world::IObject* o = i < 8 ? static_cast<world::IObject*>(new BenchWarning(weaponTemplate))
                                      : static_cast<world::IObject*>(new worldtest::CountingObject(weaponTemplate));
            o->setAbsolutePosition(math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
            objects->near.push_back(o);
        }
        addStructure(1, 3, 0.0f);
        addStructure(2, 2, 0.0f);
        // One update runs before the assets are published, so the structures added above have been
        // walked before a player can look at them through the global pointer.
        assets.update(0.033f);
        game::g_commanderAssets = &assets;
        for (int i = 0; i < 64; ++i) {
            auto* player = new game::Player(i);
            // Teams alternate between 1 and 2, and since players 0 and 1 are the commanders, each
            // team has exactly one.
            player->setTeam(1 + i % 2);
            player->setIsAlive(true);
            player->setIsCommander(i < 2);
            auto* soldier = new worldtest::CountingObject(structureTemplate);
            auto* vehicle = new worldtest::CountingObject(structureTemplate);
            player->setDefaultVehicle(soldier);
            player->setVehicle(vehicle, 0, true);
            players.push_back(player);
            // Both bodies are also kept here because the destructor destroys them itself, after
            // the players have dropped them.
            bodies.push_back(soldier);
            bodies.push_back(vehicle);
        }
        world::g_objectManager = objects;
    }
    ~PlayerBenchWorld() override
    {
        game::g_commanderAssets = nullptr;
        // The players let go of their vehicles first.
        for (game::Player* p : players) {
            p->setVehicle(nullptr, 0, true);
            p->setDefaultVehicle(nullptr);
            p->release();
        }
        // The manager is withdrawn before any object is destroyed, matching the constructor, where
        // the objects were made before it was published.
        world::g_objectManager = nullptr;
        for (world::IObject* o : bodies) {
            o->destroy(true);
            o->release();
        }
        // The list is a member of the manager, so it has to be walked before the manager is
        // released below.
        for (world::IObject* o : objects->near) {
            o->destroy(true);
            o->release();
        }
        objects->shutdown();
        objects->release();
    }
    BenchObjects* objects = nullptr;
    // The registry comes from the base class, which is constructed before this member and
    // destroyed after it.
    game::CommanderAssets assets{registry, nullptr};
    std::vector<game::Player*> players;
    std::vector<world::IObject*> bodies;
};

void BM_PlayerUpdate64InVehicles(benchmark::State& state)
{
    PlayerBenchWorld world;
    for (auto _ : state) {
        // The game clock moves once per iteration, by the same step the 64 players then receive.
        core::advanceGameTime(kCommanderBenchStepSeconds);
        for (game::Player* p : world.players)
            p->update(static_cast<float>(kCommanderBenchStepSeconds));
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PlayerUpdate64InVehicles)->Unit(benchmark::kMicrosecond);

void BM_AssetWalk200RemoteControlled(benchmark::State& state)
{
    CommanderWorldBase world;
    for (int i = 0; i < 200; ++i)
        world.addStructure(1 + i % 2, 1 + i % 10, 0.0f);
    // Declared after the world, so it is destroyed before the registry it was given.
    game::CommanderAssets assets(world.registry, nullptr);
    for (auto _ : state) {
        assets.update(static_cast<float>(kCommanderBenchStepSeconds));
        // Reading a value from the block after the update keeps the compiler from treating the
        // result as unused.
        benchmark::DoNotOptimize(assets.getBlock(1)->health[0]);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_AssetWalk200RemoteControlled)->Unit(benchmark::kMicrosecond);

} // namespace

