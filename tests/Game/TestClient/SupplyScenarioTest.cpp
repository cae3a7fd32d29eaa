// Supply crates on the whole server with clients over loopback: a soldier
// whose rifle is out of ammunition gets rounds back from a supply crate
// that refills ammunition once he stands within its reach, and none while
// he stands far from it; his client hears of the resupply through his
// player's state. A soldier lying down, whose armor takes healing while
// down, is healed back up by the medical crate: his player is up again,
// not killed once his time down runs out, and his soldier's template
// raises its repair event for the soldier brought back to life, once.
//
// The sample level's crate (-3/0/3, reach 4 m) is a medical crate only; its
// template is given an ammunition refill here. The sample's supply depot
// cannot serve: a depot's ammunition types have no console command, so its
// list stays empty.

#include "InProcessApp.h"

#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"

#include <string>

namespace {

// Stands in for the program's script host while published: records each
// script event with its arguments' numbers and hands every call on.
class RecordingScriptHost : public game::IPythonHost {
public:
    explicit RecordingScriptHost(game::IPythonHost* inner) : m_inner(inner) {}
    bool isEnabled() override { return true; }
    void dispatchEvent(int gameEvent, const game::ScriptArguments& arguments) override
    {
        events.emplace_back(gameEvent, game::scriptArgumentInts(arguments));
        if (m_inner && m_inner->isEnabled())
            m_inner->dispatchEvent(gameEvent, arguments);
    }
    void callPlayerConvFunc(int index) override
    {
        if (m_inner)
            m_inner->callPlayerConvFunc(index);
    }
    void dispatchClientCommand(int id, world::IPlayer* player, const std::int32_t (&values)[4]) override
    {
        if (m_inner)
            m_inner->dispatchClientCommand(id, player, values);
    }
    bool initInterpreter() override { return m_inner && m_inner->initInterpreter(); }
    bool loadAdminModule(const std::string& name) override { return m_inner && m_inner->loadAdminModule(name); }
    bool loadGameMode(const std::string& name) override { return m_inner && m_inner->loadGameMode(name); }
    void unloadGameMode() override
    {
        if (m_inner)
            m_inner->unloadGameMode();
    }
    bool shutdownScripts() override { return !m_inner || m_inner->shutdownScripts(); }
    void dispatchTriggerEvents(world::IObject* object) override
    {
        if (m_inner)
            m_inner->dispatchTriggerEvents(object);
    }
    int count(int gameEvent, const std::vector<int>& arguments) const
    {
        int n = 0;
        for (const auto& event : events)
            n += event.first == gameEvent && event.second == arguments ? 1 : 0;
        return n;
    }

    std::vector<std::pair<int, std::vector<int>>> events;

private:
    game::IPythonHost* m_inner;
};

// Publishes a recording host for its lifetime and puts the program's back.
struct ScopedRecordingHost {
    ScopedRecordingHost() : host(game::g_pythonHost) { game::g_pythonHost = &host; }
    ~ScopedRecordingHost() { game::g_pythonHost = saved; }
    game::IPythonHost* saved = game::g_pythonHost;
    RecordingScriptHost host;
};

class SupplyScenarioTest : public testclient::InProcessAppTest {
protected:
    // (The process's fixtures share one folder: the map list keeps the path
    // of the first one's settings.)
    SupplyScenarioTest() : InProcessAppTest("qv_match_scenario") {}

    static world::IObject* levelObject(const std::string& templateName)
    {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (object && !object->isObjectDestroyed() && object->getTemplate() &&
                object->getTemplate()->getName() == templateName)
                return object;
        }
        return nullptr;
    }
    static void placeAt(world::IObject* soldier, const math::Vec3& at)
    {
        math::Mat4 m = soldier->getAbsoluteTransformation();
        m.setTranslation(math::Vec3(at.x, soldier->getAbsolutePosition().y, at.z));
        soldier->setAbsoluteTransformation(m);
    }
};

TEST_F(SupplyScenarioTest, ASoldierOutOfAmmunitionBesideAnAmmunitionCrateGetsRoundsBack)
{
    std::string output;
    io::g_mainConsole->execute("ObjectTemplate.active sample_supply_crate\nObjectTemplate.refillAmmoSpeed 50\n",
                               output, false, false, false, false, false);
    world::IObject* crate = levelObject("sample_supply_crate");
    ASSERT_NE(crate, nullptr);

    testclient::TestClient& annClient = join("Ann", false, 1);
    world::IPlayer* ann = spawnedPlayer(annClient);
    ASSERT_NE(ann, nullptr);
    selectWeapon(annClient, 2);
    world::IObject* soldier = ann->getVehicle();
    game::IFireArm* rifle = game::asFireArm(game::asGameSoldier(soldier)->getItemInHands());
    ASSERT_NE(rifle, nullptr);
    const int full = rifle->getTotalRounds();
    ASSERT_GT(full, 0);
    // Every round fired: one empty magazine left.
    rifle->setMagazineCount(1);
    rifle->setMagazineRounds(0, 0);
    ASSERT_EQ(rifle->getTotalRounds(), 0);

    // At his base, far from the crate, nothing comes.
    run([] { return false; }, 2.0);
    EXPECT_EQ(rifle->getTotalRounds(), 0) << "no supply within reach";
    auto* annCopy = annClient.copies() ? annClient.copies()->player(ann->getIndex()) : nullptr;
    ASSERT_NE(annCopy, nullptr);
    const unsigned heardBefore = annCopy->getEventTickB();

    // Beside the crate the rounds come back, a few at a time.
    placeAt(soldier, crate->getAbsolutePosition() + math::Vec3(1.5f, 0.0f, 0.0f));
    ASSERT_TRUE(run([&] { return rifle->getTotalRounds() > 0; }, 5.0)) << "resupplied beside the crate";
    const int first = rifle->getTotalRounds();
    EXPECT_LT(first, full) << "a few rounds at a time, not all at once";
    EXPECT_TRUE(run([&] { return rifle->getTotalRounds() > first; }, 5.0)) << "and more the longer he stays";
    EXPECT_TRUE(run([&] { return annCopy->getEventTickB() != heardBefore; }, 5.0))
        << "his client hears of the resupply";

    // Walked away again, the count stays where it is.
    placeAt(soldier, crate->getAbsolutePosition() + math::Vec3(20.0f, 0.0f, 0.0f));
    run([] { return false; }, 0.5);
    const int away = rifle->getTotalRounds();
    run([] { return false; }, 2.0);
    EXPECT_EQ(rifle->getTotalRounds(), away);
    EXPECT_LE(away, full);
}

// The sample soldiers' armor made to take 50 hit points past 0 before a hit
// is critical and to take healing while down, and a short time down (3 s).
// Bob, hit for 120 by Ann, goes down; carried beside the medical crate (10
// hit points a second) his soldier is healed back up, and so is he: no
// longer down, and still alive in the same soldier after his time down.
TEST_F(SupplyScenarioTest, ADownedSoldierHealedBackUpByTheMedicalCrateIsUpAgain)
{
    std::string output;
    for (const char* name : {"red_heavy_soldier", "blue_heavy_soldier"})
        io::g_mainConsole->execute(std::string("ObjectTemplate.active ") + name +
                                       "\nObjectTemplate.armor.criticalDamage 50"
                                       "\nObjectTemplate.armor.canBeRepairedWhenWreck 1"
                                       "\nObjectTemplate.createComponent Python"
                                       "\nObjectTemplate.python.onRepairEvent 27\n",
                                   output, false, false, false, false, false);
    io::g_mainConsole->execute("sv.manDownTime 3\n", output, false, false, false, false, false);
    world::IObject* crate = levelObject("sample_supply_crate");
    ASSERT_NE(crate, nullptr);
    testclient::TestClient& annClient = join("Ann", false, 1);
    testclient::TestClient& bobClient = join("Bob", false, 2);
    world::IPlayer* ann = spawnedPlayer(annClient);
    world::IPlayer* bob = spawnedPlayer(bobClient);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    selectWeapon(annClient, 2);
    world::IObject* bobSoldier = bob->getVehicle();
    world::IArmorComponent* armor = game::findArmor(bobSoldier);
    ASSERT_NE(armor, nullptr);

    game::DamageCall shot;
    shot.object = bobSoldier;
    shot.attacker = ann;
    shot.damage = 120.0f;
    shot.sourceA = game::asGameSoldier(ann->getVehicle())->getItemInHands();
    shot.sourceB = ann->getVehicle();
    shot.damagingTeam = ann->getTeam();
    shot.position = bobSoldier->getAbsolutePosition() + math::Vec3(0.0f, 1.3f, 0.0f);
    shot.direction = math::Vec3(0.0f, 0.0f, 1.0f);
    game::getGameLogic()->damageObject(shot);
    ASSERT_EQ(armor->getDamageState(), 1) << "down";
    ASSERT_TRUE(bob->isManDown());

    ScopedRecordingHost scripts;
    const std::vector<int> repaired{static_cast<int>(bobSoldier->getObjectId()), -1};
    EXPECT_EQ(scripts.host.count(game::GEVehicleRepair, repaired), 0);
    placeAt(bobSoldier, crate->getAbsolutePosition() + math::Vec3(1.5f, 0.0f, 0.0f));
    ASSERT_TRUE(run([&] { return armor->getDamageState() == 0; }, 6.0)) << "healed back up by the crate";
    EXPECT_EQ(scripts.host.count(game::GEVehicleRepair, repaired), 1)
        << "the template's repair event, with the soldier and no repairing player";
    EXPECT_FALSE(bob->isManDown()) << "his player is up with his soldier";
    run([] { return false; }, 4.0);
    EXPECT_TRUE(bob->isAlive()) << "not killed when his time down would have run out";
    EXPECT_FALSE(bob->isManDown());
    EXPECT_EQ(bob->getVehicle(), bobSoldier);
    EXPECT_EQ(scripts.host.count(game::GEVehicleRepair, repaired), 1) << "once, while he stays alive";
}

} // namespace
