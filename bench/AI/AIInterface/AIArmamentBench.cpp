// One Armament update for 500 armed objects, each with eight weapons whose
// select inputs name the eight slots (the weapons' AI weapon information
// made and started as the firearms do it), beside a bare loop that empties
// eight slots per object and fills them from the same select and fire
// inputs. The AI library side is the recording one without its call lines.
// The Armament fills its slots again only after a weapon change; a third run
// gives the cost of the update when every object's slots must be refilled.

#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/QVKnowledge/AIWeaponInformation.h"
#include "AI/AIInterface/WeaponChangeCount.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIArmament.h"
#include "Core/ClassManager.h"
#include "IO/Input/InputNames.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"
#include "StandInRunningAI.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFlags.h"
#include "StandInFireArm.h"
#include "WorldTestObjects.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

// Named, not anonymous: the bench sources are built as one unit.
namespace armamentbench {

constexpr int kArmedObjects = 500;
constexpr int kWeaponsEach = 8;

// A carried firearm in a holder's item slot.
class Weapon final : public worldtest::CountingObject, public world::IItem {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        if (id == game::kIdFireArm)
            return static_cast<game::IFireArm*>(&fireArm);
        if (id == world::kIdItem)
            return static_cast<world::IItem*>(this);
        return CountingObject::queryInterface(id);
    }
    int getItemIndex() override { return slot; }
    int getItemTeam() override { return 0; }
    bool isKit() override { return false; }
    ai::test::StandInFireArm fireArm;
    int slot = 1;
};

class Control final : public world::IPlayerControlObject {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    int getRefCount() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    world::IPlayer* getOccupingPlayer() override { return nullptr; }
    bool isOccupied(bool) override { return false; }
    int getTeam() override { return 1; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return 0; }
    int getInsideViewSubGeometry() override { return 0; }
    const std::vector<world::IObject*>& getPositionObjects() override { return none; }
    const std::vector<world::IObject*>& getWeapons(int group) override { return group == 0 ? primary : none; }
    const std::vector<world::IObject*>& getAllWeapons() override { return none; }
    std::vector<world::IObject*> primary;
    std::vector<world::IObject*> none;
};

class Armed final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(&control);
        return CountingObject::queryInterface(id);
    }
    Control control;
};

// What the bare loop reads of one weapon.
struct BareWeapon {
    int select;
    int fire;
    void* information;
};

struct ArmedObjects {
    ArmedObjects()
    {
        core::g_classManager = new core::ClassManager();
        settings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        library = new ai::test::RecordingKnowledgeLibrary(core::g_classManager);
        library->keepCalls = false;
        // Made after the event benchmark's world, this library's courier is
        // the one the event listener reaches: it must keep no lines either.
        library->keepCourierCalls = false;
        core::g_classManager->registerSimpleSingleton("AI", static_cast<ai::IAI*>(&aiObject));
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
        // A level whose resources are loaded: while the game loads one, the
        // weapon templates take nothing and the Armament collects nothing.
        manager->getGame()->setFlag(false);
        ai::AITemplateManager::get()->createTemplate("armed");
        ai::AITemplate* armedTemplate = ai::AITemplateManager::get()->findTemplate("armed");
        armedTemplate->addPlugIn(new ai::ArmamentPlugIn("armament"));
        // One weapon template per slot: a template takes its inputs from its
        // first weapon.
        for (int w = 0; w < kWeaponsEach; ++w)
            ai::WeaponTemplateManager::get()->createTemplate("gun" + std::to_string(w) + "_ai");
        auto* vehicleTemplate = new worldtest::TestTemplate("vehicle", world::kClassIdPlayerControlTemplate);
        auto* weaponTemplate = new worldtest::TestTemplate("gun", 38014);
        for (int i = 0; i < kArmedObjects; ++i) {
            auto* object = new Armed(vehicleTemplate);
            std::vector<BareWeapon> bareWeapons;
            for (int w = 0; w < kWeaponsEach; ++w) {
                auto* weapon = new Weapon(weaponTemplate);
                weapon->slot = w + 1; // PIWeaponSelect1 + w: slot w
                weapon->fireArm.fireInput = io::PIFire;
                core::IRefCounted* info = manager->createAIWeaponInformation("gun" + std::to_string(w) + "_ai");
                weapon->setExtension(world::kExtAIWeaponInformation, info);
                info->release();
                static_cast<world::IObjectExtension*>(info->queryInterface(world::kIdObjectExtension))->start(weapon);
                object->control.primary.push_back(weapon);
                ai::IAIWeaponInformation* started = ai::AIWeaponInformation::of(weapon);
                bareWeapons.push_back({started->getActivateInput(), started->getFireInput(), started});
            }
            manager->attachAIObject(object, "armed");
            armaments.push_back(ai::AIObject::of(object)->getArmament());
            bare.push_back(bareWeapons);
        }
    }

    ai::test::StandInRunningAI aiObject;
    ai::test::RecordingAISettings* settings = nullptr;
    ai::test::RecordingKnowledgeLibrary* library = nullptr;
    ai::GameAIManager* manager = nullptr;
    std::vector<ai::IAIArmament*> armaments;
    std::vector<std::vector<BareWeapon>> bare;
};

ArmedObjects& armedObjects()
{
    static ArmedObjects* made = new ArmedObjects();
    return *made;
}

void BM_ArmamentUpdateOf500Objects(benchmark::State& state)
{
    ArmedObjects& w = armedObjects();
    int placed = 0;
    for (auto _ : state) {
        for (ai::IAIArmament* armament : w.armaments)
            armament->update();
        placed += w.armaments.back()->getWeapons()[7] != nullptr;
        benchmark::DoNotOptimize(placed);
    }
    if (placed != static_cast<int>(state.iterations()))
        state.SkipWithError("an Armament left its last slot empty");
    state.SetItemsProcessed(state.iterations() * kArmedObjects);
}
BENCHMARK(BM_ArmamentUpdateOf500Objects)->Unit(benchmark::kMicrosecond);

void BM_ArmamentUpdateOf500ObjectsAfterAWeaponChange(benchmark::State& state)
{
    ArmedObjects& w = armedObjects();
    int placed = 0;
    for (auto _ : state) {
        ai::WeaponChangeCount::note();
        for (ai::IAIArmament* armament : w.armaments)
            armament->update();
        placed += w.armaments.back()->getWeapons()[7] != nullptr;
        benchmark::DoNotOptimize(placed);
    }
    if (placed != static_cast<int>(state.iterations()))
        state.SkipWithError("an Armament left its last slot empty");
    state.SetItemsProcessed(state.iterations() * kArmedObjects);
}
BENCHMARK(BM_ArmamentUpdateOf500ObjectsAfterAWeaponChange)->Unit(benchmark::kMicrosecond);

void BM_BareEightSlotFillOf500Objects(benchmark::State& state)
{
    ArmedObjects& w = armedObjects();
    std::vector<std::array<void*, kWeaponsEach>> slots(w.bare.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < w.bare.size(); ++i) {
            std::array<void*, kWeaponsEach>& s = slots[i];
            s.fill(nullptr);
            for (const BareWeapon& weapon : w.bare[i]) {
                int index = -1;
                if (weapon.select >= io::PIWeaponSelect1 && weapon.select <= io::PIWeaponSelect9)
                    index = weapon.select - io::PIWeaponSelect1 + (weapon.fire == io::PIAltFire ? 1 : 0);
                else if (weapon.select == io::PINone)
                    index = weapon.fire == io::PIFire ? 0 : 1;
                if (index >= 0 && index < kWeaponsEach && !s[static_cast<std::size_t>(index)])
                    s[static_cast<std::size_t>(index)] = weapon.information;
            }
        }
        benchmark::DoNotOptimize(slots.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kArmedObjects);
}
BENCHMARK(BM_BareEightSlotFillOf500Objects)->Unit(benchmark::kMicrosecond);

} // namespace armamentbench
