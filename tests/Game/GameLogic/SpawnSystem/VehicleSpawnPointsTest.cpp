// The spawn points of a vehicle and of its occupants while it is manned: a
// vehicle whose template asks for it closes its own points for as long as
// somebody sits in it, and a squad leader who boards has the points his
// soldier carries put his squad into a vehicle near them until he leaves.

#include "SpawnObjectsFixture.h"

#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::PlayerControlObject;
using game::SpawnPoint;

SpawnPoint* spawnPointOf(world::IObject* object)
{
    return object ? static_cast<SpawnPoint*>(static_cast<game::ISpawnPoint*>(object->queryInterface(game::kIdSpawnPoint)))
                  : nullptr;
}

class VehicleSpawnPointsTest : public spawntest::SpawnObjectsFixture {
protected:
    // The player's soldier: a bundle carrying a spawn point, standing in
    // for the squad leader's own.
    SpawnPoint* carryingSoldier(pcotest::SeatPlayer& p)
    {
        if (!templates->findTemplate("leaderKit"))
            run("ObjectTemplate.create SpawnPoint leaderPoint\n"
                "ObjectTemplate.create Bundle leaderKit\nObjectTemplate.addTemplate leaderPoint\n");
        p.soldier = objects->createObject(templates->findTemplate("leaderKit"), 0, nullptr);
        return p.soldier ? spawnPointOf(p.soldier->getFirstChild()) : nullptr;
    }
};

TEST_F(VehicleSpawnPointsTest, AMannedVehicleClosesItsSpawnPointsOnlyWhenItsTemplateSaysSo)
{
    run("ObjectTemplate.create SpawnPoint onboard\n"
        "ObjectTemplate.create PlayerControlObject apcGunner\nObjectTemplate.disableSpawnPointsOnEnter 1\n"
        "ObjectTemplate.create PlayerControlObject apc\nObjectTemplate.disableSpawnPointsOnEnter 1\n"
        "ObjectTemplate.addTemplate onboard\nObjectTemplate.addTemplate apcGunner\n"
        "ObjectTemplate.create PlayerControlObject truck\nObjectTemplate.addTemplate onboard\n");
    PlayerControlObject* apc = make("apc");
    PlayerControlObject* truck = make("truck");
    ASSERT_TRUE(apc && truck);
    SpawnPoint* apcPoint = spawnPointOf(apc->getFirstChild());
    SpawnPoint* truckPoint = spawnPointOf(truck->getFirstChild());
    ASSERT_TRUE(apcPoint && truckPoint);
    ASSERT_TRUE(apcPoint->isEnabled());

    pcotest::SeatPlayer& driver = seatPlayer("driver", 1, 1);
    ASSERT_TRUE(apc->enter(&driver));
    EXPECT_FALSE(apcPoint->isEnabled());
    apc->exit();
    EXPECT_TRUE(apcPoint->isEnabled());

    // A killed occupant opens them again as well.
    ASSERT_TRUE(apc->enter(&driver));
    apc->exitKilled();
    EXPECT_TRUE(apcPoint->isEnabled());

    // A gunner's position holds no points of its own: sitting there closes
    // nothing, though its template asks for it too (only the root's position
    // keeps the vehicle's points).
    PlayerControlObject* gunner = game::asPlayerControlObject(apc->getFirstChild()->getNextSibling());
    ASSERT_NE(gunner, nullptr);
    pcotest::SeatPlayer& second = seatPlayer("second", 2, 1);
    ASSERT_TRUE(gunner->enter(&second));
    EXPECT_TRUE(apcPoint->isEnabled());
    gunner->exit();

    ASSERT_TRUE(truck->enter(&driver));
    EXPECT_TRUE(truckPoint->isEnabled());
    truck->exit();
}

TEST_F(VehicleSpawnPointsTest, ABoardingSquadLeaderTakesHisSquadsSpawnPointAlong)
{
    run("ObjectTemplate.create PlayerControlObject jeep\n");
    PlayerControlObject* jeep = make("jeep");
    ASSERT_NE(jeep, nullptr);

    pcotest::SeatPlayer& leader = seatPlayer("leader", 1, 1);
    leader.squadLeader = true;
    SpawnPoint* carried = carryingSoldier(leader);
    ASSERT_NE(carried, nullptr);
    ASSERT_FALSE(carried->getEnterOnSpawn());
    ASSERT_TRUE(jeep->enter(&leader));
    EXPECT_TRUE(carried->getEnterOnSpawn()) << "his squad spawns into a vehicle near him";
    jeep->exit();
    EXPECT_FALSE(carried->getEnterOnSpawn());

    // Moving over from another position is no boarding: nothing changes.
    ASSERT_TRUE(jeep->enterFromPosition(&leader));
    EXPECT_FALSE(carried->getEnterOnSpawn());
    jeep->exit();

    // A member who is no leader leaves his points as they are.
    pcotest::SeatPlayer& member = seatPlayer("member", 2, 1);
    SpawnPoint* memberPoint = carryingSoldier(member);
    ASSERT_NE(memberPoint, nullptr);
    ASSERT_TRUE(jeep->enter(&member));
    EXPECT_FALSE(memberPoint->getEnterOnSpawn());
    jeep->exit();
}

} // namespace
