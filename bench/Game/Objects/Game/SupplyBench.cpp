// One simulation step of 20 supply depots and 20 supply objects among 64
// players' soldiers and 100 vehicles spread over a 100 m square: the
// depots' supply updates (due every half second at their own phase) and the
// supply objects' ticks (five a second), healing, repairing and re-arming
// everyone in reach, as a share of the 33.3 ms step.

#include "../../../../tests/Game/Objects/Base/TemplateWorld.h"
#include "../../../../tests/Game/Objects/Game/GameTemplateWorld.h"
#include "../../../../tests/Game/Objects/Game/SupplyWorld.h"
#include "../../../../tests/Scene/Object/NeutralPlayer.h"
#include "../../../../tests/Scene/Object/NeutralPlayerManager.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/SupplyDepot.h"
#include "Game/Objects/Game/SupplyDepotTemplate.h"
#include "Scene/Object/IPlayerManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SupplyBenchPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    world::IObject* getDefaultVehicle() override { return soldier; }
    // Not owned; place() creates the soldier, and the object manager deletes it during the
    // clean-up.
    world::IObject* soldier = nullptr;
};

// Adds the newline that the callers' lines lack, and drops the console's output.
void supplyBenchRun(templatetest::TemplateWorld& w, const std::string& text)
{
    std::string output;
    w.console.execute(text + "\n", output, false, false, false, false, true);
}

// The library may call this several times with growing iteration counts, so everything is built
// afresh and every global is put back before returning.
void BM_SupplyStep(benchmark::State& state)
{
    gametemplatetest::GameTemplates::registerCommands();
    templatetest::TemplateWorld w;
    w.start();
    gametemplatetest::GameTemplates gameTemplates;
    gameTemplates.start(w);
    supplytest::RecordingSupplyRules rules;
    game::setSupplyRules(&rules);
    worldtest::NeutralPlayerManager players;
    world::IPlayerManager* savedPlayers = world::g_playerManager;
    world::g_playerManager = &players;
    // Order matters: a property line applies to the template created last, so radius 8 goes to the
    // depot and radius 6 to the crate.
    for (const char* line :
         {"ObjectTemplate.create PlayerControlObject bench_jeep", "ObjectTemplate.vehicleCategory VCLand",
          "ObjectTemplate.create Soldier bench_soldier", "ObjectTemplate.create SupplyDepot bench_depot",
          "ObjectTemplate.radius 8", "ObjectTemplate.workOnVehicles 1",
          "ObjectTemplate.addVehicleType bench_jeep -1 10 0", "ObjectTemplate.create SupplyObject bench_crate",
          "ObjectTemplate.radius 6", "ObjectTemplate.workOnVehicles 1", "ObjectTemplate.healSpeed 10",
          "ObjectTemplate.refillAmmoSpeed 5", "ObjectTemplate.healStorageSize 1e9",
          "ObjectTemplate.ammoStorageSize 1e9", "ObjectTemplate.restoreSpeed 1"})
        supplyBenchRun(w, line);
    // The cast relies on bench_depot having been created as a SupplyDepot by the lines above.
    static_cast<game::SupplyDepotTemplate*>(w.templates->findTemplate("bench_depot"))->addAmmoType(0, -1.0f, 2.0f, 0.0f);

    std::vector<supplytest::SupplyTarget*> targets;
    std::vector<supplytest::SupplyWeapon*> weapons;
    std::vector<std::unique_ptr<SupplyBenchPlayer>> owners;
    // Spreads targets over whole metres without random numbers, so each run has the same layout: i
    // = 3 gives x = 111 % 100 = 11 and z = 159 % 100 = 59. Positions repeat after 100, so the
    // target with index 100 stands where soldier 0 does.
    auto place = [&](const char* templateName, int i, int team) {
        auto* t = new supplytest::SupplyTarget(w.templates->findTemplate(templateName));
        w.objects->registerObject(t);
        t->setAbsolutePosition(math::Vec3(static_cast<float>((i * 37) % 100), 0.0f, static_cast<float>((i * 53) % 100)));
        t->team = team;
        // The armor is part of the target itself, so the extension is only a pointer into it and
        // is cleared before the target is deleted.
        t->setExtension(world::kExtArmor, &t->armor);
        auto* weapon = new supplytest::SupplyWeapon();
        t->weapons.push_back(weapon);
        // Kept in a second list as well, because the weapons are released only after their targets
        // are gone.
        weapons.push_back(weapon);
        targets.push_back(t);
        return t;
    };
    for (int i = 0; i < 64; ++i) {
        // Player and soldier get the same team, 1 or 2 in turn.
        auto player = std::make_unique<SupplyBenchPlayer>("p" + std::to_string(i), i, 1 + i % 2);
        player->soldier = place("bench_soldier", i, 1 + i % 2);
        // The player manager gets a plain pointer, while owners keeps the player alive; moving the
        // unique_ptr does not move the player.
        players.players.push_back(player.get());
        owners.push_back(std::move(player));
    }
    for (int i = 0; i < 100; ++i) {
        // Indexes go on from 64, after the soldiers, so the placing pattern continues.
        supplytest::SupplyTarget* v = place("bench_jeep", 64 + i, 1 + i % 2);
        // The rules find a vehicle by its object id, read here after place() has registered the
        // object.
        rules.pcos[static_cast<int>(v->getObjectId())] = v;
    }
    std::vector<world::IObject*> supplies;
    // A depot and a crate share each position, so their areas of reach overlap: for i = 6 both
    // stand at x = 2, z = 74.
    for (int i = 0; i < 20; ++i) {
        for (const char* name : {"bench_depot", "bench_crate"}) {
            world::IObject* s = w.objects->createObject(w.templates->findTemplate(name), 0, nullptr);
            s->setAbsolutePosition(math::Vec3(static_cast<float>((i * 17) % 100), 0.0f, static_cast<float>((i * 29) % 100)));
            supplies.push_back(s);
        }
    }

    double time = 0.0;
    for (auto _ : state) {
        // The clock moves before the update, so each step sees its own time; half a second passes
        // in 15 steps.
        time += 1.0 / 30.0;
        core::setGameTime(time);
        w.objects->update(1.0f / 30.0f, 0, 0);
        benchmark::DoNotOptimize(targets.front()->armor.hitPoints);
    }
    // Inverting the rate gives seconds per step divided by 0.000333333, which is a percentage: a
    // step of 333 microseconds shows as about 1.
    state.counters["share_of_step_pct"] = benchmark::Counter(
        0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    // The supplies go first, while the targets, weapons and rules they work with still exist.
    for (world::IObject* s : supplies)
        w.objects->deleteObject(s);
    for (supplytest::SupplyTarget* t : targets) {
        t->setExtension(world::kExtArmor, nullptr);
        w.objects->deleteObject(t);
    }
    // Finishes the deletions before the weapons are released and the templates are taken down.
    w.objects->processDestroyedObjects();
    for (supplytest::SupplyWeapon* weapon : weapons)
        weapon->release();
    // Back to zero, where the next call's own time starts too.
    core::setGameTime(0.0);
    // The player manager and the rules are locals of this function, so no global may point to them
    // after it returns.
    world::g_playerManager = savedPlayers;
    game::setSupplyRules(nullptr);
    gameTemplates.stop(w);
    w.stop();
}
BENCHMARK(BM_SupplyStep)->Unit(benchmark::kMicrosecond);

} // namespace
