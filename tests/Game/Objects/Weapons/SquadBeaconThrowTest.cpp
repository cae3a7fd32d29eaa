// The thrown squad beacon with the real spawn manager and spawn points: a
// leader may throw while his squad's spawn point stands on no beacon; the
// finished throw puts that point on the thrown object (which it then
// follows) with the beacon's pod and vehicle choice, and blocks a second
// throw until the beacon is gone.

#include "ThrowingFixture.h"

#include "../../GameLogic/NeutralGameLogic.h"
#include "../../GameLogic/SpawnSystem/SpawnSystemScope.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/FireComponents/ThrownFireCompRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ServerLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return true; }
};

// A vehicle whose seat the test's player occupies.
class OccupiedVehicle final : public game::PlayerControlObject {
public:
    using PlayerControlObject::PlayerControlObject;
    world::IPlayer* getOccupingPlayer() override { return occupant; }
    world::IPlayer* occupant = nullptr;
};

class SquadBeaconThrowTest : public firearmtest::ThrowingFixture {
protected:
    SquadBeaconThrowTest() : ThrowingFixture("beacon") {}

    void SetUp() override
    {
        ThrowingFixture::SetUp();
        spawning.open(classes, &logic);
        manager = spawning.manager;
        run("ObjectTemplate.create GenericProjectile beacon\n"
            "ObjectTemplate.timeToLive CRD_NONE/60/0/0\n"
            "ObjectTemplate.hasMobilePhysics 1\n"
            "ObjectTemplate.hasCollisionPhysics 1\n"
            "ObjectTemplate.physicsType Point\n"
            "ObjectTemplate.create SpawnPoint squadPoint\n"
            "ObjectTemplate.create PlayerControlObject jeep\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate beacon\n"
            "ObjectTemplate.velocity 20\n"
            "ObjectTemplate.createComponent ThrownSpawnPointComp\n"
            "ObjectTemplate.spawn.spawnVehicle quad\n"
            "ObjectTemplate.spawn.spawnInPod 1\n"
            "ObjectTemplate.createComponent DefaultAmmoComp\n");
        core::setTick(100);
        player.squad = 2;
        player.squadLeader = true;
    }
    void TearDown() override
    {
        if (weapon)
            weapon->detach(&player, nullptr);
        // The spawn points go with the other objects, after the manager.
        spawning.close(classes);
        ThrowingFixture::TearDown();
    }

    // The beacon weapon in the seat of a vehicle the player occupies.
    void arm()
    {
        auto* jeepTemplate = static_cast<game::PlayerControlObjectTemplate*>(
            templates->findTemplate("jeep")->castToClass(game::kClassIdPlayerControlObjectTemplate));
        ASSERT_NE(jeepTemplate, nullptr);
        auto* jeep = new OccupiedVehicle(jeepTemplate);
        jeep->initialize();
        jeep->occupant = &player;
        made.push_back(jeep);
        weapon = makeWeapon(false);
        jeep->addChild(weapon);
        weapon->attach(&player, nullptr);
        weapon->select();
    }
    // The squad's group with one point in it, standing at the origin.
    game::SpawnPoint* squadPoint(int team, int squad)
    {
        const int group = manager->createSquadSpawnGroup(team, squad);
        EXPECT_GE(group, 0);
        world::IObject* object = templates->findTemplate("squadPoint")->createObject();
        object->initialize();
        made.push_back(object);
        manager->addSpawnPointToGroup(group, object);
        return dynamic_cast<game::SpawnPoint*>(object);
    }
    game::IFireComp* fire() const
    {
        return static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
    }
    void throwBeacon()
    {
        player.currentInput = io::PIFire;
        weapon->handleAction(game::ECEPressed, &player);
        for (int n = 0; n < 100 && fire()->getFireState() != game::FSIdle; ++n)
            step(weapon);
    }
    spawntest::SpawnSystemScope spawning;
    ServerLogic logic;
    game::SpawnManager* manager = nullptr;
    firearmtest::FireArmPlayer player{"leader", 3, 1};
    game::GenericFireArm* weapon = nullptr;
};

TEST_F(SquadBeaconThrowTest, TheThrownBeaconCarriesTheSquadsSpawnPointUntilItIsGone)
{
    game::SpawnPoint* point = squadPoint(1, 2);
    ASSERT_NE(point, nullptr);
    arm();
    ASSERT_TRUE(fire()->isSelectable()) << "no beacon placed yet";
    throwBeacon();
    ASSERT_EQ(thrown().size(), 1u);
    world::IObject* beacon = thrown().front();
    EXPECT_TRUE(point->isLinkedToCarrier());
    EXPECT_TRUE(point->getSpawnInPod());
    EXPECT_EQ(point->getVehicleTemplate(), "quad") << "players spawning there get the beacon's vehicle";

    // The point stands where the beacon flies, wherever it goes.
    beacon->setAbsolutePosition(math::Vec3(40.0f, 3.0f, -12.0f));
    const math::Vec3 at = point->getObjectPosition();
    EXPECT_NEAR(at.x, 40.0f, 1e-4f);
    EXPECT_NEAR(at.z, -12.0f, 1e-4f);
    const math::Vec3 spawn = point->getPosition(false);
    EXPECT_NEAR(spawn.x, 40.0f, 1e-4f);
    EXPECT_NEAR(spawn.y, 3.0f + 1.02f, 1e-4f);

    // One beacon at a time: the leader cannot throw again.
    EXPECT_FALSE(fire()->isSelectable());
    player.currentInput = io::PIFire;
    weapon->handleAction(game::ECEPressed, &player);
    EXPECT_EQ(fire()->getFireState(), game::FSIdle) << "a second throw is refused";

    // Once the beacon is gone the point is back at its own place and the
    // leader may throw again.
    objects->deleteObject(beacon);
    objects->processDestroyedObjects();
    EXPECT_FALSE(point->isLinkedToCarrier());
    EXPECT_NEAR(point->getObjectPosition().x, 0.0f, 1e-4f);
    EXPECT_TRUE(fire()->isSelectable());
    // The beacon's choices went with it: members spawning on the leader get
    // no vehicle and no pod.
    EXPECT_EQ(point->getVehicleTemplate(), "");
    EXPECT_FALSE(point->getSpawnInPod());
}

TEST_F(SquadBeaconThrowTest, ABeaconOfASquadWithoutAGroupLinksNothing)
{
    // The other team's squad 2 has a group; the leader's squad has none.
    game::SpawnPoint* other = squadPoint(2, 2);
    ASSERT_NE(other, nullptr);
    arm();
    EXPECT_TRUE(fire()->isSelectable()) << "no squad point: ready";
    throwBeacon();
    EXPECT_EQ(thrown().size(), 1u) << "the object is thrown all the same";
    EXPECT_FALSE(other->isLinkedToCarrier()) << "another squad's point is not taken";
    EXPECT_TRUE(other->getVehicleTemplate().empty());
}

TEST_F(SquadBeaconThrowTest, TheSpawnManagerAnswersTheSquadsPointAndWhetherABeaconCarriesIt)
{
    game::SpawnPoint* point = squadPoint(1, 2);
    ASSERT_NE(point, nullptr);
    arm();
    throwBeacon();
    ASSERT_TRUE(point->isLinkedToCarrier());
    game::SquadSpawnPointEntry entry;
    ASSERT_TRUE(manager->findSquadSpawnPoint(1, 2, entry));
    EXPECT_EQ(entry.object, static_cast<world::IObject*>(point));
    EXPECT_TRUE(entry.active);
    EXPECT_FALSE(manager->findSquadSpawnPoint(1, 3, entry)) << "another squad has no point";
    EXPECT_FALSE(manager->findSquadSpawnPoint(1, 0, entry)) << "squad 0 is no squad";
    EXPECT_EQ(point->getVehicleTemplate(), "quad");
    point->linkToCarrier(nullptr);
    EXPECT_EQ(point->getVehicleTemplate(), "") << "an unlinked point keeps no vehicle";
    EXPECT_FALSE(point->getSpawnInPod());
    ASSERT_TRUE(manager->findSquadSpawnPoint(1, 2, entry));
    EXPECT_FALSE(entry.active);
    EXPECT_TRUE(fire()->isSelectable());
}

} // namespace
