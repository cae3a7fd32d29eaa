// A kill on the whole server with clients over loopback: one client's
// rifle bullet hits another's soldier. The kill is counted once (one
// kill message to each client, one hit notice at most per hit, one
// `PlayerKilled` for the game mode: kills 1, the kill's points, one death
// and one ticket), the victim is dead and not also down, and he is spawned
// once, after the server's spawn time, leaving his dead soldier as the only
// soldier without a player. A fresh bullet of a teammate's is a team kill,
// counted as one. A teammate's kit lying in the world is picked up with the
// drop key. A soldier whose armor lets a lethal hit short of its critical
// damage leave him down is revived by a medic of his team.

#include "InProcessApp.h"

#include "Core/SimulationClock.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Common/PlayerInput.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"


#include <set>
#include <string>
#include <vector>

namespace {

class KillScenarioTest : public testclient::InProcessAppTest {
protected:
    // (The process's fixtures share one folder: the map list keeps the path
    // of the first one's settings.)
    KillScenarioTest() : InProcessAppTest("qv_match_scenario") {}

    // The soldiers in the world, live or dead, and how many of them hold no
    // player.
    struct Soldiers {
        int all = 0;
        int withoutPlayer = 0;
        int withoutPlayerAlive = 0;
    };
    static Soldiers soldiers()
    {
        Soldiers s;
        std::set<world::IObject*> held;
        for (world::IPlayer* p : world::g_playerManager->getPlayers())
            if (p->getVehicle())
                held.insert(p->getVehicle());
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (!object || object->isObjectDestroyed() || !game::asGameSoldier(object))
                continue;
            ++s.all;
            if (held.count(object))
                continue;
            ++s.withoutPlayer;
            world::IArmorComponent* armor = game::findArmor(object);
            if (armor && armor->getDamageState() == 0)
                ++s.withoutPlayerAlive;
        }
        return s;
    }

    // The player's soldier put 4 m to the side of where it stands (off the
    // team's spawn point, for a teammate to spawn).
    static void stepAside(world::IPlayer* player)
    {
        world::IObject* soldier = player->getVehicle();
        math::Mat4 at = soldier->getAbsoluteTransformation();
        at.setTranslation(soldier->getAbsolutePosition() + math::Vec3(4.0f, 0.0f, 0.0f));
        soldier->setAbsoluteTransformation(at);
    }

    // A rifle bullet of the shooter's hits the soldier in the chest with the
    // damage; fresh says it is still within its team-kill time.
    static void shoot(world::IPlayer* shooter, world::IObject* target, float damage, bool fresh)
    {
        world::IObject* shooterSoldier = shooter->getVehicle();
        game::DamageCall shot;
        shot.object = target;
        shot.attacker = shooter;
        shot.damage = damage;
        shot.sourceA = game::asGameSoldier(shooterSoldier)->getItemInHands();
        shot.sourceB = shooterSoldier;
        shot.damagingTeam = shooter->getTeam();
        shot.passedB = fresh ? 1 : 0;
        shot.position = target->getAbsolutePosition() + math::Vec3(0.0f, 1.3f, 0.0f);
        shot.direction = math::Vec3(0.0f, 0.0f, 1.0f);
        game::getGameLogic()->damageObject(shot);
    }
};

TEST_F(KillScenarioTest, AKillIsCountedOnceAndTheVictimSpawnsOnceAfterTheSpawnTime)
{
    testclient::TestClient& shooterClient = join("Ann", false, 1);
    testclient::TestClient& victimClient = join("Bob", false, 2);
    world::IPlayer* ann = spawnedPlayer(shooterClient);
    world::IPlayer* bob = spawnedPlayer(victimClient);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(ann->getTeam(), bob->getTeam());
    game::ServerSettings* settings = game::g_serverSettings;
    ASSERT_NE(settings, nullptr);
    ASSERT_LT(settings->spawnTime, settings->manDownTime) << "the two waits must differ for the test to tell them apart";

    selectWeapon(shooterClient, 2);
    world::IObject* annSoldier = ann->getVehicle();
    world::IObject* bobSoldier = bob->getVehicle();
    world::IObject* rifle = game::asGameSoldier(annSoldier)->getItemInHands();
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(rifle->getTemplate()->getName(), "sample_rifle");
    run([] { return false; }, 0.5);
    ASSERT_EQ(soldiers().withoutPlayer, 0);

    // Ann's rifle bullet hits Bob in the chest, as the server's projectile
    // hands its hit on, with more than his health.
    const std::string killLine = "event " + std::to_string(game::KilledByEvent::kTypeId) + " ";
    const std::string hitLine = "event 47 PostRemoteEvent channel 2 id 57 ";
    game::DamageCall shot;
    shot.object = bobSoldier;
    shot.attacker = ann;
    shot.damage = 150.0f;
    shot.sourceA = rifle;
    shot.sourceB = annSoldier;
    shot.damagingTeam = ann->getTeam();
    shot.position = bobSoldier->getAbsolutePosition() + math::Vec3(0.0f, 1.3f, 0.0f);
    shot.direction = math::Vec3(0.0f, 0.0f, 1.0f);
    game::IScoreManager* scores = game::findScoreManager();
    ASSERT_NE(scores, nullptr);
    const int ticketsBefore = scores->getTickets(bob->getTeam());
    game::getGameLogic()->damageObject(shot);
    ASSERT_FALSE(bob->isAlive());
    const std::uint32_t deathTick = core::getTick();
    EXPECT_FALSE(bob->isManDown()) << "killed, not also down";
    ASSERT_TRUE(run([&] {
        return shooterClient.countLines(killLine) > 0 && victimClient.countLines(killLine) > 0;
    }, 5.0));
    run([] { return false; }, 1.0);
    EXPECT_EQ(shooterClient.countLines(killLine), 1);
    EXPECT_EQ(victimClient.countLines(killLine), 1);
    EXPECT_LE(victimClient.countLines(hitLine), 1) << "one hit notice at most for one hit";
    auto* annScore = dynamic_cast<game::Player*>(ann)->getScore();
    auto* bobScore = dynamic_cast<game::Player*>(bob)->getScore();
    EXPECT_EQ(annScore->kills, 1) << "the game mode counted the kill once";
    EXPECT_EQ(annScore->score, 2) << "the score manager's points for a kill";
    EXPECT_EQ(bobScore->deaths, 1);
    EXPECT_EQ(scores->getTickets(bob->getTeam()), ticketsBefore - 1) << "a death costs a ticket";

    // One spawn, at the spawn time (not the man-down time), and only one.
    world::IObject* corpse = bobSoldier;
    ASSERT_TRUE(run([&] { return bob->isAlive() && bob->getVehicle() != corpse; }, 20.0));
    const float waited = static_cast<float>(core::getTick() - deathTick) / 30.0f;
    EXPECT_LT(waited, static_cast<float>(settings->manDownTime)) << "waited " << waited << " s";
    EXPECT_GE(waited, static_cast<float>(settings->spawnTime) - 0.5f) << "waited " << waited << " s";
    world::IObject* fresh = bob->getVehicle();
    run([] { return false; }, 3.0);
    EXPECT_TRUE(bob->isAlive());
    EXPECT_FALSE(bob->isManDown());
    EXPECT_EQ(bob->getVehicle(), fresh) << "spawned a second time";
    const Soldiers after = soldiers();
    EXPECT_LE(after.withoutPlayer, 1) << "the dead soldier alone is left without a player";
    EXPECT_EQ(after.withoutPlayerAlive, 0) << "a living soldier without a player";
}

// Ann and Cyd of team 1, Bob of team 2. A fresh bullet of Ann's kills Cyd:
// every client hears of one kill; the game mode counts one team kill for
// Ann with the team kill's points (-4) and no kill, one death for Cyd and a
// ticket off team 1.
TEST_F(KillScenarioTest, ATeammatesFreshBulletIsOneTeamKill)
{
    // (Every client is made before anyone spawns: a client's game logic,
    // made in the server's process, would kill the players it finds.)
    testclient::TestClient& annClient = join("Ann", false, 1);
    testclient::TestClient& bobClient = join("Bob", false, 2);
    testclient::TestClient& cydClient = join("Cyd", false, 1);
    world::IPlayer* ann = spawnedPlayer(annClient);
    ASSERT_NE(ann, nullptr);
    // Ann steps off her team's one spawn point for Cyd.
    stepAside(ann);
    ASSERT_NE(spawnedPlayer(bobClient), nullptr);
    world::IPlayer* cyd = spawnedPlayer(cydClient);
    ASSERT_NE(cyd, nullptr);
    ASSERT_EQ(ann->getTeam(), cyd->getTeam());
    selectWeapon(annClient, 2);
    game::IScoreManager* scores = game::findScoreManager();
    ASSERT_NE(scores, nullptr);
    const int ticketsBefore = scores->getTickets(cyd->getTeam());

    shoot(ann, cyd->getVehicle(), 150.0f, true);
    ASSERT_FALSE(cyd->isAlive());
    const std::string killLine = "event " + std::to_string(game::KilledByEvent::kTypeId) + " ";
    ASSERT_TRUE(run([&] { return bobClient.countLines(killLine) > 0 && cydClient.countLines(killLine) > 0; }, 5.0));
    run([] { return false; }, 1.0);
    EXPECT_EQ(annClient.countLines(killLine), 1);
    EXPECT_EQ(bobClient.countLines(killLine), 1);
    auto* annScore = dynamic_cast<game::Player*>(ann)->getScore();
    EXPECT_EQ(annScore->teamKills, 1);
    EXPECT_EQ(annScore->kills, 0);
    EXPECT_EQ(annScore->score, -4) << "the score manager's points for a team kill";
    EXPECT_EQ(dynamic_cast<game::Player*>(cyd)->getScore()->deaths, 1);
    EXPECT_EQ(scores->getTickets(cyd->getTeam()), ticketsBefore - 1);
}

// Ann and Cyd of team 1 (Bob of team 2). Cyd dies and his kit is left where
// he fell. Ann, beside it, presses the drop key: the server gives her Cyd's
// kit, every client hears of the pick-up, and her own kit is left in the
// world in its place.
TEST_F(KillScenarioTest, ATeammatesKitLyingBesideAPlayerIsPickedUpWithTheDropKey)
{
    testclient::TestClient& annClient = join("Ann", false, 1);
    testclient::TestClient& bobClient = join("Bob", false, 2);
    testclient::TestClient& cydClient = join("Cyd", false, 1);
    world::IPlayer* ann = spawnedPlayer(annClient);
    ASSERT_NE(ann, nullptr);
    stepAside(ann);
    ASSERT_NE(spawnedPlayer(bobClient), nullptr);
    world::IPlayer* cyd = spawnedPlayer(cydClient);
    ASSERT_NE(cyd, nullptr);
    auto* annSoldier = dynamic_cast<game::Soldier*>(ann->getVehicle());
    auto* cydSoldier = dynamic_cast<game::Soldier*>(cyd->getVehicle());
    ASSERT_NE(annSoldier, nullptr);
    ASSERT_NE(cydSoldier, nullptr);
    world::IObject* annKit = annSoldier->getKit();
    world::IObject* cydKit = cydSoldier->getKit();
    ASSERT_NE(annKit, nullptr);
    ASSERT_NE(cydKit, nullptr);
    ASSERT_NE(annKit, cydKit);

    selectWeapon(annClient, 2);
    shoot(ann, cydSoldier, 150.0f, true);
    ASSERT_FALSE(cyd->isAlive());
    ASSERT_TRUE(run([&] { return cydSoldier->getKit() == nullptr; }, 5.0)) << "his kit is left in the world";
    // Ann, looking through her soldier, stands beside it, more than two
    // seconds after her own kit came.
    annClient.sendFreeCameraToggle();
    auto* annPlayer = dynamic_cast<game::Player*>(ann);
    ASSERT_TRUE(run([&] { return !annPlayer->isFreeCameraActive(); }, 5.0));
    const math::Vec3 kitAt = cydKit->getAbsolutePosition();
    math::Mat4 at = annSoldier->getAbsoluteTransformation();
    at.setTranslation(math::Vec3(kitAt.x + 1.0f, annSoldier->getAbsolutePosition().y, kitAt.z));
    annSoldier->setAbsoluteTransformation(at);
    run([] { return false; }, 2.5);
    const std::string pickedUp = "player " + std::to_string(ann->getIndex()) + " picked up ";
    const int before = bobClient.countLines(pickedUp);

    game::PlayerInput& input = clientInput[&annClient];
    input.setValid(game::PIDrop, true);
    input.setValue(game::PIDrop, 1.0f);
    const bool taken = run([&] { return annSoldier->getKit() == cydKit; }, 3.0);
    input = game::PlayerInput{};
    ASSERT_TRUE(taken) << "the drop key picks up the teammate's kit";
    EXPECT_TRUE(run([&] { return bobClient.countLines(pickedUp) > before; }, 5.0)) << "the clients hear of it";
    EXPECT_EQ(annKit->getParent(), nullptr) << "her own kit is left in the world";
    EXPECT_FALSE(annKit->isObjectDestroyed());
}

// The sample soldiers' armor made to take 50 hit points past 0 before a hit
// is critical, and to take healing while down: Bob's soldier hit for 120 by
// Ann goes down, not dead: Bob is man down and alive, in his own soldier.
// Cyd, a medic of his team, revives him at once: Bob is up in the same
// soldier with at least the tool's minimum health, no longer down, and the
// game mode credits Cyd the score manager's points for a revive.
TEST_F(KillScenarioTest, ASoldierHitShortOfCriticalGoesDownAndAMedicRevivesHim)
{
    for (const char* name : {"red_heavy_soldier", "blue_heavy_soldier"}) {
        std::string output;
        io::g_mainConsole->execute(std::string("ObjectTemplate.active ") + name +
                                       "\nObjectTemplate.armor.criticalDamage 50"
                                       "\nObjectTemplate.armor.canBeRepairedWhenWreck 1\n",
                                   output, false, false, false, false, false);
    }
    testclient::TestClient& annClient = join("Ann", false, 1);
    testclient::TestClient& bobClient = join("Bob", false, 2);
    testclient::TestClient& cydClient = join("Cyd", false, 2);
    world::IPlayer* ann = spawnedPlayer(annClient);
    world::IPlayer* bob = spawnedPlayer(bobClient);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    stepAside(bob);
    world::IPlayer* cyd = spawnedPlayer(cydClient);
    ASSERT_NE(cyd, nullptr);
    selectWeapon(annClient, 2);
    world::IObject* bobSoldier = bob->getVehicle();
    world::IArmorComponent* armor = game::findArmor(bobSoldier);
    ASSERT_NE(armor, nullptr);
    ASSERT_EQ(armor->getCriticalDamage(), 50.0f);

    shoot(ann, bobSoldier, 120.0f, false);
    EXPECT_EQ(armor->getDamageState(), 1) << "down, not destroyed";
    EXPECT_TRUE(bob->isManDown());
    EXPECT_TRUE(bob->isAlive());
    EXPECT_EQ(bob->getVehicle(), bobSoldier);

    auto* rules = dynamic_cast<game::ServerGameLogic*>(game::g_gameLogic);
    ASSERT_NE(rules, nullptr);
    auto* cydScore = dynamic_cast<game::Player*>(cyd)->getScore();
    const int before = cydScore->score;
    world::IObject* tool = game::asGameSoldier(cyd->getVehicle())->getItemInHands();
    ASSERT_TRUE(rules->revivePlayer(tool, bobSoldier, 10.0f, 200.0f, 30.0f, cyd, 0, 0));
    EXPECT_EQ(armor->getDamageState(), 0);
    EXPECT_GE(armor->getHitPoints(), 30.0f);
    EXPECT_FALSE(bob->isManDown());
    run([] { return false; }, 1.0);
    EXPECT_TRUE(bob->isAlive());
    EXPECT_FALSE(bob->isManDown());
    EXPECT_EQ(bob->getVehicle(), bobSoldier) << "up in his own soldier, not spawned anew";
    EXPECT_EQ(cydScore->score - before, 2) << "the score manager's points for a revive";
}

} // namespace
