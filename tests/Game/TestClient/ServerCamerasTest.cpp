// The whole game server (application, game server, server game logic and
// the real players) on a copy of the sample mod, in the process of a test
// client that joins over UDP on 127.0.0.1 and keeps copies of what it is
// sent: its free camera's ghost under its index + 257, its player's state
// under its index + 1, and both cameras placed where the server moved them;
// and sticky
// grenades stuck on the server, placed on the client's copies; a spawned
// soldier firing its rifle under its client's fire input, and the weapon
// keys choosing among its kit's weapons.

#include "InProcessApp.h"

#include "Core/EventManager.h"
#include "Core/Math/Random.h"
#include "Core/System.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerInput.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/Common/IGameServer.h"
#include "Game/Main/Application.h"
#include "IO/Console/IConsole.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Networkables/OverheadCameraNetworkable.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>


namespace {

class ServerCamerasTest : public testclient::InProcessAppTest {
protected:
    ServerCamerasTest() : InProcessAppTest("qv_server_cameras") {}
    void TearDown() override
    {
        InProcessAppTest::TearDown();
        game::OverheadCameraNetworkable::setOverheadSwitch(true);
    }
};

TEST_F(ServerCamerasTest, TheClientGetsItsFreeCameraAndItsPlayerState)
{
    testclient::TestClient& client = join("Ann");
    ASSERT_TRUE(run([&] { return client.getLocalPlayerIndex() >= 0; }));
    const int index = client.getLocalPlayerIndex();
    auto* server = dynamic_cast<game::Player*>(world::g_playerManager->getPlayer(index));
    ASSERT_NE(server, nullptr);
    ASSERT_NE(server->getFreeCamera(), nullptr);
    EXPECT_EQ(server->getNetworkId(), index + 1);

    // The free camera's ghost under index + 257, the player's state under
    // index + 1, both read into the client's copies.
    const std::string camera = "ghost " + std::to_string(index + 257) + " ";
    const std::string state = "ghost " + std::to_string(index + 1) + " ";
    EXPECT_TRUE(run([&] { return client.countLines(camera) > 0 && client.countLines(state) > 0; }))
        << client.countLines(camera) << " " << client.countLines(state);
    testclient::ClientCopies* copies = client.copies();
    ASSERT_NE(copies, nullptr);
    game::Player* copy = copies->player(index);
    ASSERT_NE(copy, nullptr);
    server->getScore()->kills = 7;
    EXPECT_TRUE(run([&] { return copy->getScore()->kills == 7; }));

    // The free camera moved on the server is placed there on the client.
    world::IObject* serverCamera = server->getFreeCamera();
    world::IObject* clientCamera = copy->getFreeCamera();
    ASSERT_NE(clientCamera, nullptr);
    ASSERT_NE(copies->network().lookupIdEntry(static_cast<std::uint16_t>(index + 257)), nullptr);
    math::Mat4 m = serverCamera->getAbsoluteTransformation();
    m.setTranslation(math::Vec3(40.0f, 25.0f, -12.0f));
    serverCamera->setAbsoluteTransformation(m);
    EXPECT_TRUE(run([&] {
        const math::Vec3 at = clientCamera->getAbsolutePosition();
        return std::fabs(at.x - 40.0f) < 0.01f && std::fabs(at.y - 25.0f) < 0.01f && std::fabs(at.z + 12.0f) < 0.01f;
    })) << clientCamera->getAbsolutePosition().x;
}

TEST_F(ServerCamerasTest, TheOverheadCameraAndItsSwitchReachTheClient)
{
    testclient::TestClient& client = join("Bob");
    ASSERT_TRUE(run([&] { return client.getLocalPlayerIndex() >= 0; }));
    // The team's overhead camera, made on the server and networked.
    world::IObjectTemplate* t = world::g_objectTemplateManager->findTemplate("MultiPlayerOverheadCamera");
    ASSERT_NE(t, nullptr);
    auto* overhead = static_cast<world::OverheadCamera*>(t->createObject());
    overhead->initialize();
    const std::uint16_t id = game::g_networkManager->registerObject(overhead, 0);
    ASSERT_NE(id, 0);
    ASSERT_NE(game::networkableOf(overhead), nullptr);
    world::IObject* copy = client.copies()->addObject("MultiPlayerOverheadCamera", id);
    ASSERT_NE(copy, nullptr);
    auto* copyState = static_cast<game::OverheadCameraNetworkable*>(game::networkableOf(copy));
    ASSERT_NE(copyState, nullptr);

    overhead->setAbsolutePosition(math::Vec3(30.0f, 0.0f, -20.0f));
    math::Vec3 target = overhead->getAbsolutePosition();
    auto placed = [&] {
        const math::Vec3 at = copy->getAbsolutePosition();
        return std::fabs(at.x - target.x) < 0.01f && std::fabs(at.z - target.z) < 0.01f &&
               std::fabs(at.y - target.y) < 0.01f;
    };
    EXPECT_TRUE(run(placed)) << copy->getAbsolutePosition().x << " " << copy->getAbsolutePosition().z;
    // Straight down, whatever it was before.
    EXPECT_EQ(copy->getAbsoluteTransformation().getRow(2).y, -1.0f);
    EXPECT_EQ(copy->getAbsoluteTransformation().getRow(1).z, 1.0f);
    // A step of 3 units and a jump of 30 both reach the copy. (The client
    // places its copies at the newest ghost time, which the control
    // update of its own player keeps current, so a single step lands
    // past the records; how the camera interpolates between states is
    // the networkable's own test.)
    for (const float step : {3.0f, 30.0f}) {
        overhead->setAbsolutePosition(target + math::Vec3(step, 0.0f, 0.0f));
        target = overhead->getAbsolutePosition();
        EXPECT_TRUE(run(placed)) << step;
    }

    // The switch turned off on the server arrives in the client's state.
    ASSERT_TRUE(copyState->newestRecord()->overheadSwitch);
    game::OverheadCameraNetworkable::setOverheadSwitch(false);
    EXPECT_TRUE(run([&] { return !copyState->newestRecord()->overheadSwitch; }));

    game::g_networkManager->unregisterObject(id);
    overhead->destroy(true);
}

// Sticky grenades (made networked by the server, as a firearm makes them,
// their fuse lengthened) dropped on the level's crate and on the open
// ground. Each stick reaches the playing client as a StickyProjectileEvent,
// which, carried out on the client's copy of the grenade, freezes the copy
// where the server's grenade stuck, turned as it is; the copy of the
// crate's grenade is stuck to the client's copy of the crate. A client
// that joins afterwards is told of the grenade on the crate alone: one on
// the ground has no parent.
TEST_F(ServerCamerasTest, StuckGrenadesReachTheClientsCopiesAndALateJoinerHearsOfTheOneOnTheCrate)
{
    testclient::TestClient& first = join("Dee", true);
    constexpr std::uint16_t kCrateId = 642;
    ASSERT_TRUE(run([&] { return first.countLines("ghost " + std::to_string(kCrateId) + " ") > 0; }));
    world::IObject* crate = game::g_networkManager->findObject(kCrateId);
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->getTemplate()->getName(), "sample_crate");
    // The crate falls from 40 m and comes to rest.
    ASSERT_TRUE(run([&] {
        physics::IPhysicsNode* node = physics::getPhysicsNode(crate);
        return crate->getAbsolutePosition().y < 5.0f && node && node->getVelocity().length() < 0.01f;
    }, 30.0));
    // The client's copy of the crate shares the server's world in this
    // process: it is kept out of the grid and its physics, so that only
    // the ghost stream places it and no grenade hits it.
    world::IObject* crateCopy = first.copies()->addObject("sample_crate", kCrateId);
    ASSERT_NE(crateCopy, nullptr);
    crateCopy->updateFlags(0, world::OFIsInGrid | world::OFHasCollision | world::OFHasUpdate);
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(crateCopy))
        node->setIsDisabled(true);

    world::IObjectTemplate* grenadeTemplate = world::g_objectTemplateManager->findTemplate("sample_sticky_grenade");
    // (The end of the level load drops every template no object used
    // while it loaded, the sample projectiles among them; the mod's
    // projectile script makes them again.)
    if (!grenadeTemplate) {
        std::string result;
        ASSERT_TRUE(io::g_mainConsole->run("Objects/weapons/sample_projectiles.con", nullptr, 0, result)) << result;
        grenadeTemplate = world::g_objectTemplateManager->findTemplate("sample_sticky_grenade");
    }
    ASSERT_NE(grenadeTemplate, nullptr);
    auto* generic = static_cast<game::GenericProjectileTemplate*>(
        grenadeTemplate->castToClass(game::kClassIdGenericProjectileTemplate));
    ASSERT_NE(generic, nullptr);
    math::RandomDistribution fuse;
    ASSERT_TRUE(math::parseRandomDistribution("CRD_NONE/60/0/0", fuse));
    generic->setTimeToLive(fuse);
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    // Each grenade drops straight down, turned 30 degrees about its up axis.
    struct Dropped {
        world::IObject* grenade;
        world::IObject* copy;
        std::uint16_t id;
    };
    auto drop = [&](const math::Vec3& at) {
        game::ObjectCreationRecord record;
        record.objectTemplate = grenadeTemplate;
        record.position = at;
        record.rotation = math::Vec3(30.0f, 0.0f, 0.0f);
        Dropped d{server->createObject(record), nullptr, 0};
        EXPECT_NE(game::networkableOf(d.grenade), nullptr);
        if (!d.grenade || !game::networkableOf(d.grenade))
            return d;
        d.id = static_cast<std::uint16_t>(game::networkableOf(d.grenade)->id);
        d.copy = first.copies()->addObject("sample_sticky_grenade", d.id);
        game::IProjectile* projectile = game::asProjectile(d.grenade);
        projectile->launch();
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(d.grenade)) {
            node->wakeUp();
            node->setVelocity(math::Vec3(0.0f, -6.0f, 0.0f));
        }
        projectile->onLaunched();
        return d;
    };
    const math::Vec3 crateTop = crate->getAbsolutePosition() + math::Vec3(0.0f, 2.5f, 0.0f);
    const Dropped onCrate = drop(crateTop);
    const Dropped onGround = drop(math::Vec3(10.0f, 2.0f, 10.0f));
    ASSERT_NE(onCrate.copy, nullptr);
    ASSERT_NE(onGround.copy, nullptr);
    auto stuckLines = [](testclient::TestClient& client) {
        std::vector<std::string> found;
        for (const std::string& l : client.lines())
            if (l.find(" StickyProjectileEvent ") != std::string::npos)
                found.push_back(l);
        return found;
    };
    ASSERT_TRUE(run([&] { return stuckLines(first).size() >= 2; }, 20.0))
        << stuckLines(first).size() << " lines; the grenades at " << onCrate.grenade->getAbsolutePosition().y << " and "
        << onGround.grenade->getAbsolutePosition().y;
    run([] { return false; }, 0.5);
    ASSERT_NE(onCrate.grenade->getParent(), nullptr) << "the server's grenade stuck to the crate";
    EXPECT_EQ(world::getRoot(onCrate.grenade), crate);
    EXPECT_EQ(onGround.grenade->getParent(), nullptr);
    const std::vector<std::string> firstSeen = stuckLines(first);
    ASSERT_EQ(firstSeen.size(), 2u);
    EXPECT_NE(std::find(firstSeen.begin(), firstSeen.end(),
                        "event " + std::to_string(game::StickyProjectileEvent::kTypeId) +
                            " StickyProjectileEvent projectile " + std::to_string(onCrate.id) + " carrier 642 part 0"),
              firstSeen.end());
    EXPECT_NE(std::find(firstSeen.begin(), firstSeen.end(),
                        "event " + std::to_string(game::StickyProjectileEvent::kTypeId) +
                            " StickyProjectileEvent projectile " + std::to_string(onGround.id) + " carrier 0 part 0"),
              firstSeen.end());

    // Each copy is frozen where the server's grenade is, turned alike.
    EXPECT_EQ(onCrate.copy->getParent(), crateCopy);
    EXPECT_EQ(onGround.copy->getParent(), nullptr);
    for (const Dropped* d : {&onCrate, &onGround}) {
        SCOPED_TRACE(d->id);
        physics::IPhysicsNode* node = physics::getPhysicsNode(d->copy);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isDisabled()) << "the stick freezes the copy";
        const math::Mat4 relative = d->grenade->getTransformation();
        const math::Mat4 copied = d->copy->getTransformation();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(copied.m[row * 4 + column], relative.m[row * 4 + column], 1e-3f) << row << column;
    }
    // Turned, so rotations that match are the event's doing (a copy starts
    // unturned).
    EXPECT_GT(std::fabs(onGround.grenade->getAbsoluteTransformation().getRow(2).x), 0.1f);

    // A client joining now hears of the grenade with a parent, once.
    testclient::TestClient& late = join("Eve");
    ASSERT_TRUE(run([&] { return late.countLines("ghost " + std::to_string(kCrateId) + " ") > 0; }));
    run([] { return false; }, 1.0);
    const std::vector<std::string> lateSeen = stuckLines(late);
    ASSERT_EQ(lateSeen.size(), 1u);
    EXPECT_EQ(lateSeen[0], "event " + std::to_string(game::StickyProjectileEvent::kTypeId) +
                               " StickyProjectileEvent projectile " + std::to_string(onCrate.id) +
                               " carrier 642 part 0");
    EXPECT_EQ(stuckLines(first).size(), 2u) << "nothing new for the first client";
}

// A client's soldier, spawned with its team's kit, fires the rifle in its
// hands while the client's input holds the fire key: rounds leave the
// magazine and bullets fly out ahead of it; once the key is let go the
// firing stops.
TEST_F(ServerCamerasTest, ASpawnedSoldierFiresItsRifleWhileItsClientHoldsFire)
{
    testclient::TestClient& client = join("Fay", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    game::ISoldier* soldier = game::asGameSoldier(player->getVehicle());
    // The rifle's key (the kit puts its first item from slot 3 up in the
    // hands); its use delay runs out first.
    heldInput.setValid(game::PIWeaponSelect2, true);
    heldInput.setValue(game::PIWeaponSelect2, 1.0f);
    run([] { return false; }, 0.5);
    heldInput = game::PlayerInput{};
    run([] { return false; }, 1.0);
    world::IObject* inHands = soldier->getItemInHands();
    ASSERT_NE(inHands, nullptr);
    ASSERT_EQ(inHands->getTemplate()->getName(), "sample_rifle");
    game::IFireArm* rifle = game::asFireArm(inHands);
    ASSERT_NE(rifle, nullptr);
    const int full = rifle->getMagazineRounds(0);
    ASSERT_GT(full, 3);
    // Bullets flown more than 5 m out along the soldier's facing.
    const math::Mat4 at = player->getVehicle()->getAbsoluteTransformation();
    auto bullets = [&] { return projectilesAhead("sample_rifle_bullet", at); };
    const int before = bullets();
    run([] { return false; }, 0.5);
    EXPECT_EQ(rifle->getMagazineRounds(0), full) << "no fire without the key";

    heldInput.setValid(game::PIFire, true);
    heldInput.setValue(game::PIFire, 1.0f);
    EXPECT_TRUE(run([&] { return rifle->getMagazineRounds(0) <= full - 3 && bullets() > before; }, 10.0))
        << rifle->getMagazineRounds(0) << " rounds, " << bullets() << " bullets";

    heldInput = game::PlayerInput{};
    run([] { return false; }, 0.5);
    const int left = rifle->getMagazineRounds(0);
    run([] { return false; }, 1.0);
    EXPECT_EQ(rifle->getMagazineRounds(0), left) << "the firing stops with the key";
}

// The weapon keys of one input step, applied by the server's rules: a
// number selects the kit's weapon of that slot (the pistol 1, the rifle 2,
// the grenade 4), and the toggle moves on to the next slot, going round.
TEST_F(ServerCamerasTest, TheWeaponKeysSelectTheKitsWeaponOfTheirSlotAndTheToggleGoesRound)
{
    testclient::TestClient& client = join("Gus", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    world::IObject* object = player->getVehicle();
    game::ISoldier* soldier = game::asGameSoldier(object);
    game::GameLogic* logic = game::getGameLogic();
    ASSERT_NE(logic, nullptr);
    auto press = [&](int action) {
        game::PlayerInput input;
        input.setValid(action, true);
        input.setValue(action, 1.0f);
        logic->handlePlayerInput(player, object, input);
    };
    auto inHands = [&] {
        world::IObject* item = soldier->getItemInHands();
        return item ? item->getTemplate()->getName() : std::string("<none>");
    };
    press(game::PIWeaponSelect1);
    EXPECT_EQ(inHands(), "sample_pistol");
    press(game::PIWeaponSelect2);
    EXPECT_EQ(inHands(), "sample_rifle");
    // No weapon of slot 9: nothing changes.
    press(game::PIWeaponSelect9);
    EXPECT_EQ(inHands(), "sample_rifle");
    // The toggle goes through the fire group's weapons by slot, from the
    // one after the rifle, round to the rifle again.
    auto* holder = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
    std::vector<world::IObject*> group = holder->getWeapons(0);
    ASSERT_GE(group.size(), 2u);
    std::sort(group.begin(), group.end(), [](world::IObject* a, world::IObject* b) {
        return game::asFireArm(a)->getItemIndex() < game::asFireArm(b)->getItemIndex();
    });
    const auto rifle = std::find_if(group.begin(), group.end(),
                                    [](world::IObject* w) { return w->getTemplate()->getName() == "sample_rifle"; });
    ASSERT_NE(rifle, group.end());
    std::rotate(group.begin(), rifle + 1, group.end());
    for (world::IObject* next : group) {
        press(game::PIToggleWeapon);
        EXPECT_EQ(soldier->getItemInHands(), next) << inHands();
    }
    EXPECT_EQ(inHands(), "sample_rifle");
}

} // namespace
