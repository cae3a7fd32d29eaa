// Special weapons on the whole server with clients over loopback: the
// medic tool in a spawned soldier's hands heals a hurt teammate standing by
// him, whose client sees its soldier's health come back, and an enemy only
// once the tweak variable "replenish-ignoreteam" is set; the pulse meter
// with a negative field of view reveals the players within its reach of
// its holder to the holder's team and no one farther away.

#include "InProcessApp.h"

#include "Core/Vars.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "Game/Objects/Weapons/AmmoComponents/PulseMeterAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/ReplenishingAmmoCompRuntime.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "IO/Console/IConsole.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class SpecialWeaponsScenarioTest : public testclient::InProcessAppTest {
protected:
    SpecialWeaponsScenarioTest() : InProcessAppTest("qv_special_weapons_scenario") {}

    void TearDown() override
    {
        *core::Vars::getInt("replenish-ignoreteam", 0) = 0;
        InProcessAppTest::TearDown();
    }

    // A console line as a script or an administrator would give it.
    static std::string console(const std::string& line)
    {
        std::string output;
        io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
        return output;
    }

    // The weapon of the sample mod's special weapons handed to the soldier
    // (the end of the level load dropped the templates no level object
    // used; the mod's script makes them again).
    world::IObject* hand(world::IPlayer* player, const std::string& name)
    {
        if (!world::g_objectTemplateManager->findTemplate(name)) {
            std::string result;
            EXPECT_TRUE(io::g_mainConsole->run("Objects/weapons/sample_special_weapons.con", nullptr, 0, result))
                << result;
        }
        auto* soldier = dynamic_cast<game::Soldier*>(player->getVehicle());
        if (!soldier || soldier->giveItem(name) < 0)
            return nullptr;
        for (world::IObject* item : soldier->getItems())
            if (item && item->getTemplate()->getName() == name)
                return item;
        return nullptr;
    }


    void holdFire(testclient::TestClient& client, bool held)
    {
        game::PlayerInput& input = clientInput[&client];
        input.setValid(game::PIFire, held);
        input.setValue(game::PIFire, held ? 1.0f : 0.0f);
    }

    // Places the player's soldier at the spot, on the ground of the flat
    // level, facing as it did.
    static void place(world::IPlayer* player, const math::Vec3& at)
    {
        world::IObject* soldier = player->getVehicle();
        math::Mat4 m = soldier->getAbsoluteTransformation();
        m.setTranslation(at);
        soldier->setAbsoluteTransformation(m);
    }

    static world::IArmorComponent* armorOf(world::IPlayer* player)
    {
        return game::findArmor(player->getVehicle());
    }

    static void hurt(world::IPlayer* player, float amount)
    {
        game::DamageCall call;
        call.object = player->getVehicle();
        call.damage = amount;
        call.position = player->getVehicle()->getAbsolutePosition();
        game::getGameLogic()->damageObject(call);
    }

    static std::vector<std::string> radarLines(testclient::TestClient& client)
    {
        return linesStartingWith(client, "event " + std::to_string(game::SquadRadarEvent::kTypeId) + " ");
    }
};

// Ann and Bob of team 1 and Cyd of team 2 spawn with their kits. Ann takes
// the medic tool (weapon key 7) and holds fire; Bob and Cyd are hurt by 40
// hit points. Bob, beside Ann, is healed, and his client's health lines for
// his soldier rise again; Cyd, 20 m away, is not. Brought beside Ann, Cyd
// is still not healed, an enemy, until "Vars.set replenish-ignoreteam 1".
// Each heal draws on Ann's ability.
TEST_F(SpecialWeaponsScenarioTest, AMedicToolHealsATeammateAndAnEnemyOnlyWhenTeamsAreIgnored)
{
    testclient::TestClient& healer = join("Ann", false, 1);
    testclient::TestClient& mate = join("Bob", false, 1);
    testclient::TestClient& enemy = join("Cyd", false, 2);
    world::IPlayer* ann = spawnedPlayer(healer);
    world::IPlayer* bob = spawnedPlayer(mate);
    world::IPlayer* cyd = spawnedPlayer(enemy);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(cyd, nullptr);
    ASSERT_EQ(ann->getTeam(), 1);
    ASSERT_EQ(bob->getTeam(), 1);
    ASSERT_EQ(cyd->getTeam(), 2);

    world::IObject* tool = hand(ann, "sample_medic_tool");
    ASSERT_NE(tool, nullptr);
    game::ISoldier* annSoldier = game::asGameSoldier(ann->getVehicle());
    // The sample kits restore no ability: the medic starts with a full one.
    annSoldier->setKitValue(1.0f);
    selectWeapon(healer, 7);
    ASSERT_EQ(annSoldier->getItemInHands(), tool);
    auto* medic = dynamic_cast<game::ReplenishingAmmoCompRuntime*>(
        static_cast<game::IAmmoComp*>(tool->getExtension(game::kIdAmmoComp, game::kIdAmmoComp)));
    ASSERT_NE(medic, nullptr);

    const math::Vec3 spot = ann->getVehicle()->getAbsolutePosition();
    place(bob, spot + math::Vec3(1.5f, 0.0f, 0.0f));
    place(cyd, spot + math::Vec3(0.0f, 0.0f, 20.0f));
    world::IArmorComponent* bobArmor = armorOf(bob);
    world::IArmorComponent* cydArmor = armorOf(cyd);
    ASSERT_NE(bobArmor, nullptr);
    ASSERT_NE(cydArmor, nullptr);
    hurt(bob, 40.0f);
    hurt(cyd, 40.0f);
    const float bobHurt = bobArmor->getHitPoints();
    const float cydHurt = cydArmor->getHitPoints();
    ASSERT_LT(bobHurt, bobArmor->getMaxHitPoints());
    ASSERT_LT(cydHurt, cydArmor->getMaxHitPoints());
    ASSERT_GT(bobHurt, 0.0f);
    ASSERT_GT(cydHurt, 0.0f);
    // Bob's client keeps a copy of his soldier, placed and hurt by its
    // ghost only (out of the server's grid and physics in this shared
    // process); it hears of the hurt first.
    world::IObject* bobSoldier = bob->getVehicle();
    const std::uint16_t bobId = static_cast<std::uint16_t>(game::networkableOf(bobSoldier)->id);
    world::IObject* bobCopy = mate.copies()->addObject(bobSoldier->getTemplate()->getName(), bobId);
    ASSERT_NE(bobCopy, nullptr);
    bobCopy->updateFlags(0, world::OFIsInGrid | world::OFHasCollision | world::OFHasUpdate);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(bobCopy))
        node->setIsDisabled(true);
    auto* bobState = dynamic_cast<game::SoldierNetworkable*>(game::networkableOf(bobCopy));
    ASSERT_NE(bobState, nullptr);
    auto shownHealth = [&] {
        return bobState->history.count > 0 && bobState->newestRecord() ? bobState->newestRecord()->hitPointsFraction
                                                                        : -1;
    };
    ASSERT_TRUE(run([&] { return shownHealth() >= 0 && shownHealth() < 255; })) << shownHealth();
    const int hurtShown = shownHealth();

    holdFire(healer, true);
    EXPECT_TRUE(run([&] { return bobArmor->getHitPoints() >= bobHurt + 10.0f; }, 10.0))
        << bobArmor->getHitPoints() << " of " << bobArmor->getMaxHitPoints();
    // Bob alone, not also his camera and the items he carries.
    EXPECT_EQ(medic->getTargets(), std::vector<world::IObject*>{bobSoldier});
    EXPECT_LT(annSoldier->getKitValue(), 1.0f) << "healing draws on the medic's ability";
    EXPECT_EQ(cydArmor->getHitPoints(), cydHurt) << "out of the tool's reach";
    EXPECT_TRUE(run([&] { return shownHealth() > hurtShown; })) << "Bob's client sees its soldier's health come back";

    // The enemy beside the medic, Bob out of reach.
    place(bob, spot + math::Vec3(0.0f, 0.0f, -20.0f));
    place(cyd, spot + math::Vec3(1.5f, 0.0f, 0.0f));
    run([] { return false; }, 3.0);
    EXPECT_EQ(cydArmor->getHitPoints(), cydHurt) << "an enemy is not healed";
    EXPECT_TRUE(medic->getTargets().empty());

    console("Vars.set replenish-ignoreteam 1");
    ASSERT_EQ(core::Vars::readInt("replenish-ignoreteam"), 1);
    EXPECT_TRUE(run([&] { return cydArmor->getHitPoints() >= cydHurt + 10.0f; }, 10.0))
        << cydArmor->getHitPoints() << " of " << cydArmor->getMaxHitPoints();
    EXPECT_EQ(medic->getTargets(), std::vector<world::IObject*>{cyd->getVehicle()});
    holdFire(healer, false);
}

// Ann (team 1) holds the pulse meter and fires it; Bob (team 1) stands
// 30 m away, Cyd (team 2) 50.005 m and Dee (team 2) 50.02 m. The scan
// marks every living player within 50.01 m of Ann, herself included, Dee
// not; team 1's clients (Ann and Bob, outside any squad) hear of the marks
// with the meter's reveal time of 10, team 2's hear nothing.
TEST_F(SpecialWeaponsScenarioTest, APulseMeterRevealsThePlayersWithinItsReachToTheHoldersTeam)
{
    testclient::TestClient& scanner = join("Ann", false, 1);
    testclient::TestClient& mate = join("Bob", false, 1);
    testclient::TestClient& near = join("Cyd", false, 2);
    testclient::TestClient& far = join("Dee", false, 2);
    world::IPlayer* ann = spawnedPlayer(scanner);
    world::IPlayer* bob = spawnedPlayer(mate);
    world::IPlayer* cyd = spawnedPlayer(near);
    world::IPlayer* dee = spawnedPlayer(far);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(cyd, nullptr);
    ASSERT_NE(dee, nullptr);

    world::IObject* meter = hand(ann, "sample_pulse_meter");
    ASSERT_NE(meter, nullptr);
    // Taken in hand as its weapon key would: key 8 is also the free
    // camera's key to give up one's life, and the server leaves a spawned
    // player's free camera on.
    auto* annControl =
        static_cast<world::IPlayerControlObject*>(ann->getVehicle()->queryInterface(world::kIdPlayerControlObject));
    annControl->setActiveWeapon(meter, 0);
    run([] { return false; }, 1.0);
    ASSERT_EQ(game::asGameSoldier(ann->getVehicle())->getItemInHands(), meter);
    ASSERT_TRUE(ann->isAlive());
    auto* pulse = dynamic_cast<game::PulseMeterAmmoCompRuntime*>(
        static_cast<game::IAmmoComp*>(meter->getExtension(game::kIdAmmoComp, game::kIdAmmoComp)));
    ASSERT_NE(pulse, nullptr);

    const math::Vec3 spot = ann->getVehicle()->getAbsolutePosition();
    place(bob, spot + math::Vec3(30.0f, 0.0f, 0.0f));
    place(cyd, spot + math::Vec3(0.0f, 0.0f, 50.005f));
    place(dee, spot + math::Vec3(0.0f, 0.0f, -50.02f));
    run([] { return false; }, 0.5);
    ASSERT_TRUE(radarLines(scanner).empty());

    holdFire(scanner, true);
    // (It fires 6 rounds a minute: the shot ends, and the scan comes, ten
    // seconds after the press.)
    ASSERT_TRUE(run([&] { return pulse->isPulseActive(); }, 15.0)) << meter->getTemplate()->getName();
    holdFire(scanner, false);
    // Where everyone stood at the scan.
    const math::Vec3 from = ann->getVehicle()->getAbsolutePosition();
    auto distance = [&](world::IPlayer* p) { return (p->getVehicle()->getAbsolutePosition() - from).length(); };
    ASSERT_LE(distance(cyd), 50.01f);
    ASSERT_GT(distance(dee), 50.01f);
    std::vector<int> revealed = pulse->getRevealed();
    std::sort(revealed.begin(), revealed.end());
    std::vector<int> expected = {ann->getIndex(), bob->getIndex(), cyd->getIndex()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(revealed, expected);

    // The sweep ends after a second.
    EXPECT_TRUE(run([&] { return !pulse->isPulseActive(); }, 3.0));

    std::string line = "event " + std::to_string(game::SquadRadarEvent::kTypeId) + " SquadRadarEvent kind 0 player " +
                       std::to_string(ann->getIndex()) + " level 10 marked";
    for (int index : pulse->getRevealed())
        line += " " + std::to_string(index);
    EXPECT_TRUE(run([&] { return !radarLines(scanner).empty() && !radarLines(mate).empty(); }, 5.0));
    run([] { return false; }, 0.5);
    EXPECT_EQ(radarLines(scanner), std::vector<std::string>{line});
    EXPECT_EQ(radarLines(mate), std::vector<std::string>{line});
    EXPECT_TRUE(radarLines(near).empty());
    EXPECT_TRUE(radarLines(far).empty());
}

// Ann (team 1) takes the explosives (two charges) in hand and places one:
// the charge lies on the server and its weapon holds one round. She turns
// to it and presses drop: the weapon has both rounds again and the charge
// is gone, on the server and for Bob's client.
TEST_F(SpecialWeaponsScenarioTest, APlacedChargeIsPickedUpAgainAndItsRoundReturns)
{
    testclient::TestClient& placer = join("Ann", false, 1);
    testclient::TestClient& watcher = join("Bob", false, 1);
    world::IPlayer* ann = spawnedPlayer(placer);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(spawnedPlayer(watcher), nullptr);
    world::IObject* explosives = hand(ann, "sample_explosives");
    ASSERT_NE(explosives, nullptr);
    auto* annControl =
        static_cast<world::IPlayerControlObject*>(ann->getVehicle()->queryInterface(world::kIdPlayerControlObject));
    annControl->setActiveWeapon(explosives, 0);
    run([] { return false; }, 1.0);
    ASSERT_EQ(game::asGameSoldier(ann->getVehicle())->getItemInHands(), explosives);
    game::IFireArm* fireArm = game::asFireArm(explosives);
    ASSERT_EQ(fireArm->getMagazineRounds(0), 2);

    auto charges = [] {
        std::vector<world::IObject*> found;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects())
            if (world::IObject* object = entry.second; object && !object->isObjectDestroyed() &&
                                                     !(object->getFlags() & world::OFIsLocatedInObjectCache) &&
                                                     object->getTemplate() &&
                                                     object->getTemplate()->getName() == "sample_grenade_projectile")
                found.push_back(object);
        return found;
    };
    holdFire(placer, true);
    ASSERT_TRUE(run([&] { return !charges().empty(); }, 5.0));
    holdFire(placer, false);
    run([] { return false; }, 1.0);
    ASSERT_EQ(charges().size(), 1u);
    EXPECT_EQ(fireArm->getMagazineRounds(0), 1);
    world::IObject* charge = charges().front();
    // The charge lies a step ahead of Ann.
    const math::Mat4 view = ann->getVehicle()->getAbsoluteTransformation();
    math::Vec3 ahead = view.getRow(2);
    ahead.y = 0.0f;
    ahead.normalize();
    charge->setAbsolutePosition(view.getTranslation() + ahead * 1.5f);
    run([] { return false; }, 0.5);
    auto* chargeState = game::networkableOf(charge);
    ASSERT_NE(chargeState, nullptr);
    const std::string created = "object " + std::to_string(chargeState->id) + " created ";
    const std::string removed = "object " + std::to_string(chargeState->id) + " removed";
    auto seen = [&](const std::string& start) { return !linesStartingWith(watcher, start).empty(); };
    ASSERT_TRUE(run([&] { return seen(created); }, 5.0)) << "Bob's client sees the charge";
    EXPECT_FALSE(seen(removed));

    game::PlayerInput& input = clientInput[&placer];
    input.setValid(game::PIDrop, true);
    input.setValue(game::PIDrop, 1.0f);
    EXPECT_TRUE(run([&] { return charges().empty(); }, 5.0));
    input = game::PlayerInput{};
    EXPECT_EQ(fireArm->getMagazineRounds(0), 2);
    EXPECT_TRUE(run([&] { return seen(removed); }, 5.0)) << "the charge is gone for Bob's client";
}

// Ann (team 1) takes her rifle (weapon key 2) and switches its fire rate;
// Bob's client keeps a copy of her soldier and reads, from her soldier's
// state, the fire value of the firearm in her hands, and the rate each
// switch gives. (Holding the key of the weapon already in hand switches
// its rate too, so the first rate is whatever the key left.) (The values carry no change mark of their
// own: they ride along with the soldier's next update, here a step aside.)
TEST_F(SpecialWeaponsScenarioTest, TheFireRateOfTheRifleInAnnsHandsReachesAnotherClient)
{
    testclient::TestClient& holder = join("Ann", false, 1);
    testclient::TestClient& watcher = join("Bob", false, 2);
    world::IPlayer* ann = spawnedPlayer(holder);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(spawnedPlayer(watcher), nullptr);
    selectWeapon(holder, 2);
    world::IObject* rifle = game::asGameSoldier(ann->getVehicle())->getItemInHands();
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(rifle->getTemplate()->getName(), "sample_rifle");
    game::IFireArm* fireArm = game::asFireArm(rifle);

    world::IObject* annSoldier = ann->getVehicle();
    const std::uint16_t annId = static_cast<std::uint16_t>(game::networkableOf(annSoldier)->id);
    world::IObject* annCopy = watcher.copies()->addObject(annSoldier->getTemplate()->getName(), annId);
    ASSERT_NE(annCopy, nullptr);
    annCopy->updateFlags(0, world::OFIsInGrid | world::OFHasCollision | world::OFHasUpdate);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(annCopy))
        node->setIsDisabled(true);
    auto* annState = dynamic_cast<game::SoldierNetworkable*>(game::networkableOf(annCopy));
    ASSERT_NE(annState, nullptr);
    auto shown = [&] {
        return annState->history.count > 0 && annState->newestRecord() ? annState->newestRecord()->fireArmValueA : -1;
    };
    math::Vec3 spot = annSoldier->getAbsolutePosition();
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The rate steps at every server frame the key is held, and how
            // many frames pass before the release arrives depends on the
            // timing: it may go round to where it was. Then the key is
            // pressed again and held one frame longer each time, until the
            // rate settles on another one.
            const int before = fireArm->getFireValue5();
            for (int tries = 0; tries < 6 && fireArm->getFireValue5() == before; ++tries) {
                game::PlayerInput& input = clientInput[&holder];
                input.setValid(game::PIToggleFireRate, true);
                input.setValue(game::PIToggleFireRate, 1.0f);
                ASSERT_TRUE(run([&] { return fireArm->getFireValue5() != before; }, 5.0));
                int longer = 0;
                run([&] { return longer++ >= tries; }, 5.0);
                input = game::PlayerInput{};
                run([] { return false; }, 0.3);
            }
        }
        const int rate = fireArm->getFireValue5();
        ASSERT_GE(rate, 0);
        spot = spot + math::Vec3(0.5f, 0.0f, 0.0f);
        place(ann, spot);
        EXPECT_TRUE(run([&] { return shown() == rate; }, 5.0)) << "shown " << shown() << ", held " << rate;
        seen.push_back(rate);
    }
    EXPECT_NE(seen[1], seen[0]);
    EXPECT_NE(seen[2], seen[1]);
}

} // namespace
