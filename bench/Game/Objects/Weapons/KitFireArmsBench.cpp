// Soldiers wearing kits of three firearms, one held and in automatic fire
// (a fire component and an ammunition component, with no projectile to
// launch, so the firearm's own step is what is measured), the other two
// put away; the world's step beside the same soldiers without kits, as a
// share of the 33.3 ms frame. Put-away firearms are disabled, so the world
// skips them: the updated-firearms counter shows one per soldier.

#include "../../../../tests/Game/Objects/Game/GameTemplateWorld.h"
#include "../../../../tests/Scene/Object/NeutralPlayer.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kKitBenchSoldiers = 64;

class KitBenchPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    // Hands back whatever was stored last, so step() can set the input directly through the field.
    int getCurrentInput() override { return input; }
    void setCurrentInput(int value) override { input = value; }
    int input = 64;
};

class KitBenchWorld : public templatetest::TemplateWorld {
public:
    explicit KitBenchWorld(bool withKits)
    {
        gametemplatetest::GameTemplates::registerCommands();
        start();
        m_gameTemplates.start(*this);
        std::string script = "ObjectTemplate.create Soldier bench_soldier\nObjectTemplate.inventorySize 10\n";
        // Each row holds the template name, the item index and the fire rate argument. The indices
        // 3, 2 and 1 are the slots read back once a soldier has his kit.
        const char* weapons[3][3] = {{"bench_rifle", "3", "2"}, {"bench_pistol", "2", "0"}, {"bench_smg", "1", "2"}};
        // The property lines act on the active template, so each weapon's lines must directly
        // follow its own create line. The kit comes last because it refers to the three firearms
        // by name.
        for (const auto& weapon : weapons)
            script += std::string("ObjectTemplate.create GenericFireArm ") + weapon[0] + "\nObjectTemplate.itemIndex " +
                      weapon[1] + "\nObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.roundsPerMinute 600\n"
                      "ObjectTemplate.fire.addFireRate " + weapon[2] + "\nObjectTemplate.createComponent DefaultAmmoComp\n"
                      "ObjectTemplate.ammo.nrOfMags 5\nObjectTemplate.ammo.reloadTime 2\n";
        script += "ObjectTemplate.create Kit bench_kit\nObjectTemplate.addTemplate bench_rifle\n"
                  "ObjectTemplate.addTemplate bench_pistol\nObjectTemplate.addTemplate bench_smg\n";
        std::string output;
        // The output is not examined. If a template is missing afterwards, the loop below makes no
        // soldiers and ready() reports the failure.
        console.execute(script, output, false, false, false, false, true);
        world::IObjectTemplate* soldierTemplate = templates->findTemplate("bench_soldier");
        world::IObjectTemplate* kitTemplate = templates->findTemplate("bench_kit");
        for (int i = 0; i < kKitBenchSoldiers && soldierTemplate && kitTemplate; ++i) {
            world::IObject* object = objects->createObject(soldierTemplate, 0, nullptr);
            auto* soldier = static_cast<game::Soldier*>(game::asGameSoldier(object));
            if (!soldier)
                break;
            // Soldiers stand in rows of eight, 4 units apart: number 10 is at x = 8, z = 4.
            object->setAbsolutePosition(math::Vec3(static_cast<float>(i % 8) * 4.0f, 0.0f, static_cast<float>(i / 8) * 4.0f));
            m_soldiers.push_back(soldier);
            // Each player is allocated on its own, so the pointer given to the soldier stays valid
            // when the vector grows.
            m_players.push_back(std::make_unique<KitBenchPlayer>("bench", i, 1));
            soldier->enter(m_players.back().get());
            if (!withKits)
                continue;
            world::IObject* kit = objects->createObject(kitTemplate, 0, nullptr);
            soldier->setKit(m_players.back().get(), kit);
            auto* control = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
            // One entry is added per soldier even when it is null, which keeps m_held and
            // m_players in step by index. ready() turns a null entry down before anything
            // dereferences it.
            m_held.push_back(game::asGenericFireArm(control ? control->getWeapon(0) : nullptr));
            for (int slot = 1; slot <= 3; ++slot)
                if (game::GenericFireArm* weapon = game::asGenericFireArm(soldier->getItem(slot)))
                    m_fireArms.push_back(weapon);
        }
    }
    ~KitBenchWorld()
    {
        // Kits are dropped and players leave while the objects and players still exist; the player
        // list is a member and outlives this body. The two stop calls then undo the constructor's
        // start calls in reverse order.
        for (game::Soldier* soldier : m_soldiers) {
            if (soldier->getKit())
                soldier->dropKit();
            soldier->exit(nullptr);
        }
        objects->shutdown();
        m_gameTemplates.stop(*this);
        stop();
    }

    bool ready(bool withKits) const
    {
        if (static_cast<int>(m_soldiers.size()) != kKitBenchSoldiers)
            return false;
        if (!withKits)
            return true;
        // An empty slot was skipped when the list was filled, so one missing weapon leaves fewer
        // than 192 entries.
        if (m_fireArms.size() != 3u * kKitBenchSoldiers)
            return false;
        for (game::GenericFireArm* weapon : m_held)
            if (!weapon || !weapon->isSelected())
                return false;
        return true;
    }

    // One step: each held firearm's trigger is down, then the world updates.
    void step()
    {
        core::advanceTicks(1);
        // Without kits m_held is empty and only the world update remains. With kits the input and
        // the event are sent afresh in each step, before the update that acts on them.
        for (std::size_t i = 0; i < m_held.size(); ++i) {
            m_players[i]->input = 8;
            m_held[i]->handleEvent(game::ECEInputDown, 0, 0);
        }
        objects->update(1.0f / 30.0f, 0, 0);
    }

    // Firearms the world updates (enabled, with their update flag).
    int updatedFireArms() const
    {
        int count = 0;
        // Both bits are masked and compared with the update flag alone, so a firearm that has the
        // flag but is also disabled does not match.
        for (game::GenericFireArm* weapon : m_fireArms)
            if ((weapon->getFlags() & (world::OFHasUpdate | world::OFIsDisabled)) == world::OFHasUpdate)
                ++count;
        return count;
    }
    // Rounds left in the held firearms' current magazines (they fire).
    int roundsLeft()
    {
        int rounds = 0;
        for (game::GenericFireArm* weapon : m_held)
            rounds += weapon->getMagazineRounds(0);
        return rounds;
    }

private:
    gametemplatetest::GameTemplates m_gameTemplates;
    std::vector<std::unique_ptr<KitBenchPlayer>> m_players;
    std::vector<game::Soldier*> m_soldiers;
    std::vector<game::GenericFireArm*> m_held;
    std::vector<game::GenericFireArm*> m_fireArms;
};

void kitBenchRun(benchmark::State& state, bool withKits)
{
    // Both runs start from the same tick, set before the world is built.
    core::setTick(0);
    KitBenchWorld world(withKits);
    // Has to come before roundsLeft() and step(), which use the held firearms without a null
    // check.
    if (!world.ready(withKits)) {
        state.SkipWithError("the soldiers or their firearms were not made");
        return;
    }
    const int fullRounds = world.roundsLeft();
    // Past the weapons' use delay and into their fire.
    for (int i = 0; i < 30; ++i)
        world.step();
    // Guards against timing idle weapons: after 30 steps the magazines must hold fewer rounds than
    // at the start. Without kits both sums are 0, and 0 >= 0 would reject the plain run, hence the
    // withKits test.
    if (withKits && world.roundsLeft() >= fullRounds) {
        state.SkipWithError("the held firearms do not fire");
        return;
    }
    for (auto _ : state)
        world.step();
    // Inverting the rate gives time / (iterations * 0.0333), a fraction and not a percentage: a
    // step of 1 ms reads as about 0.03.
    state.counters["share_of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 33.3e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["updated_firearms"] = world.updatedFireArms();
}

void BM_SoldiersWithKitsOfThreeFireArmsFiring(benchmark::State& state)
{
    kitBenchRun(state, true);
}
BENCHMARK(BM_SoldiersWithKitsOfThreeFireArmsFiring)->Unit(benchmark::kMicrosecond);

// The plain peer: the same soldiers without kits.
void BM_SoldiersWithoutKits(benchmark::State& state)
{
    // Reports 0 updated firearms; the gap between the two timings is what the kits cost.
    kitBenchRun(state, false);
}
BENCHMARK(BM_SoldiersWithoutKits)->Unit(benchmark::kMicrosecond);

} // namespace
