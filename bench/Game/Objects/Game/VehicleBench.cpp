// The input routing and per-step upkeep of 40 occupied vehicles, each with
// four positions (driver root, gunner, two passengers) and two weapons per
// position: every position routes one input record and runs its update, as
// a share of the 33.3 ms step, with the calls of operator new per step
// (counted by the counting allocator; the common path makes none).

#include "../../../../tests/Game/Objects/Game/PcoStandInFireArm.h"
#include "../../../../tests/Scene/Object/NeutralPlayer.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectTemplateManager.h"
#include "Support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a set of occupied vehicles through the real template and object managers, then measures
// one pass of input routing and update over their positions. The riders and weapons are test
// doubles, while the positions are the game's own control objects. The benchmark replaces three
// globals (object manager, template manager, class manager), sets up the module that needs them,
// and restores the previous values at the end. Teardown order matters: riders leave first, then
// objects, templates, module and managers go. This rider accepts whatever vehicle it is given and
// remembers it.
class BenchRider final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool setVehicle(world::IObject* object, int, bool) override
    {
        vehicle = object;
        return true;
    }
};

// Creates a named template and converts it to its concrete type through castToClass, whose result
// needs the static_cast. Gives null when the manager creates nothing.
game::PlayerControlObjectTemplate* vehicleBenchTemplate(world::ObjectTemplateManager& templates,
                                                        const std::string& name)
{
    world::IObjectTemplate* t = templates.createTemplate("PlayerControlObject", name);
    return t ? static_cast<game::PlayerControlObjectTemplate*>(
                   t->castToClass(game::kClassIdPlayerControlObjectTemplate))
             : nullptr;
}

void BM_VehicleRoutingAndUpkeep(benchmark::State& state)
{
    const int vehicles = static_cast<int>(state.range(0));
    // The previous globals are kept so that other benchmarks in the same process find them
    // unchanged afterwards.
    world::IObjectManager* savedObjects = world::g_objectManager;
    world::IObjectTemplateManager* savedTemplates = world::g_objectTemplateManager;
    core::ClassManager* savedClasses = core::g_classManager;
    auto* objects = new world::ObjectManager();
    world::g_objectManager = objects;
    auto* templates = new world::ObjectTemplateManager();
    world::g_objectTemplateManager = templates;
    auto* classes = new core::ClassManager();
    core::g_classManager = classes;
    auto* module = new game::WorldTemplateModule();
    // The module is registered before it is initialised; the end of the function undoes this in
    // reverse, deinit before unregistering.
    classes->registerServer(module);
    module->init();
    {
        vehicleBenchTemplate(*templates, "bench_gunner");
        vehicleBenchTemplate(*templates, "bench_passenger_a");
        vehicleBenchTemplate(*templates, "bench_passenger_b");
        game::PlayerControlObjectTemplate* root = vehicleBenchTemplate(*templates, "bench_vehicle");
        // Children are attached by name, so these strings must match the names created above.
        root->addTemplate("bench_gunner");
        root->addTemplate("bench_passenger_a");
        root->addTemplate("bench_passenger_b");

        // These containers live in an inner scope: the riders are destroyed after the objects have
        // shut down but before the templates and managers go.
        std::vector<game::PlayerControlObject*> positions;
        std::vector<std::unique_ptr<BenchRider>> riders;
        std::vector<pcotest::PcoStandInFireArm*> weapons;
        for (int v = 0; v < vehicles; ++v) {
            world::IObject* object = objects->createObject(root, 0, nullptr);
            // The interface arrives as an untyped pointer, so it must be cast to exactly the
            // interface asked for before dynamic_cast can find the concrete object.
            auto* vehicle = dynamic_cast<game::PlayerControlObject*>(
                static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject)));
            for (const auto& entry : vehicle->getPositions()) {
                auto* p = dynamic_cast<game::PlayerControlObject*>(static_cast<world::IPlayerControlObject*>(
                    entry.second->queryInterface(world::kIdPlayerControlObject)));
                // Two weapons per position, so 40 vehicles give 160 positions and 320 weapons. The
                // frame below marks input 8 as valid but not 31.
                for (int input : {8, 31}) {
                    auto* weapon = new pcotest::PcoStandInFireArm(input);
                    // The object manager lets go of its own reference when
                    // it shuts down; the benchmark keeps one until the end.
                    weapon->addRef();
                    weapon->full = false;
                    weapon->magazineSize = 30;
                    weapon->rounds = 20;
                    weapon->magazines = 4;
                    weapon->left = 3;
                    p->addWeapon(weapon);
                    weapons.push_back(weapon);
                }
                riders.push_back(std::make_unique<BenchRider>("rider", static_cast<int>(riders.size()), 1));
                // The rider is owned through a unique_ptr, so its address stays good when the
                // vector grows.
                p->enter(riders.back().get());
                positions.push_back(p);
            }
        }
        io::PlayerInputFrame input;
        for (int a : {0, 1, 2, 3, 8})
            input.values[a] = 0.5f;
        // Bits 0 to 3 and 8, matching the values filled above: 1 + 2 + 4 + 8 + 256 = 0x10F.
        // Filling another value needs its bit here too.
        input.validMask = 0x10F;

        // Read after setup, so the allocations made for vehicles, riders and weapons are not
        // counted.
        const long long before = benchsupport::countedAllocations();
        for (auto _ : state) {
            for (game::PlayerControlObject* p : positions) {
                // Each position gets its input before its own update, and the same frame serves
                // them all.
                p->handlePlayerInput(p->getOccupingPlayer(), input, 1.0f / 30.0f, 0);
                p->update(1.0f / 30.0f, 3);
            }
            benchmark::DoNotOptimize(positions.front()->getControlValue());
        }
        const long long after = benchsupport::countedAllocations();
        state.counters["allocations_per_step"] =
            static_cast<double>(after - before) / static_cast<double>(state.iterations());
        // The library multiplies the value by the iterations, divides by the elapsed time and then
        // inverts, which leaves time per step divided by one percent of a step. A pass of 100
        // microseconds gives 0.0001 / 0.000333 = 0.3.
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        // Riders leave while the vehicles still exist; the shutdown below comes after.
        for (game::PlayerControlObject* p : positions)
            p->exit();
        objects->shutdown();
        for (pcotest::PcoStandInFireArm* w : weapons)
            w->release();
    }
    templates->deleteTemplates(false);
    module->deinit();
    classes->unregisterServer(module);
    module->release();
    classes->release();
    templates->release();
    objects->release();
    // Restored last, since the teardown above may still look up the managers through the globals.
    core::g_classManager = savedClasses;
    world::g_objectTemplateManager = savedTemplates;
    world::g_objectManager = savedObjects;
}
BENCHMARK(BM_VehicleRoutingAndUpkeep)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
