// A soldier riding in a vehicle position: his body is carried by the seat
// and left out of the world's physics step, he stops falling, and he is told
// when he boards a vehicle and when he is back in his own soldier.

#include "PcoTestSupport.h"

#include "Game/Common/PhysicsUpdate.h"
#include "Game/Objects/Game/Soldier.h"
#include "Physics/PhysicsNodeManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using game::PlayerControlObject;
using game::Soldier;
using pcotest::SeatPlayer;

class PcoRideTest : public pcotest::PcoFixture {
protected:
    void SetUp() override
    {
        PcoFixture::SetUp();
        sw = std::make_unique<soldierworld::SoldierWorld>();
        run("ObjectTemplate.create Soldier sol\n"
            "ObjectTemplate.create SimpleObject chair\n"
            "ObjectTemplate.create PlayerControlObject seated_car\n"
            "ObjectTemplate.seatInformation chair 0/1/0 0/0/0\n"
            "ObjectTemplate.addTemplate chair\n"
            "ObjectTemplate.create Camera car_eyes\nObjectTemplate.cameraId 0\nObjectTemplate.pcoId 0\n"
            "ObjectTemplate.create PlayerControlObject closed_car\n"
            "ObjectTemplate.addTemplate car_eyes\n"
            "ObjectTemplate.create SimpleObject crate\n");
    }
    void TearDown() override
    {
        sw.reset();
        PcoFixture::TearDown();
    }
    // A soldier with a body in the physics world, controlled by the player.
    soldierworld::WorldSoldier* soldierFor(SeatPlayer& player)
    {
        soldierworld::WorldSoldier* w = sw->add(templates->findTemplate("sol"));
        if (!w)
            return nullptr;
        if (!w->node->isInNodeList())
            sw->nodes->addNode(w->node);
        player.vehicle = w->soldier;
        return w;
    }
    void stepPhysics(int steps)
    {
        for (int i = 0; i < steps; ++i)
            sw->nodes->update(1.0f / 30.0f, 0, nullptr);
    }

    std::unique_ptr<soldierworld::SoldierWorld> sw;
};

// A soldier who jumped in falling sits still on the seat: the world's
// physics step leaves his body alone while the seat carries it, his fall is
// over, and the vehicle moving takes him along.
TEST_F(PcoRideTest, TheSeatedSoldierRidesWithTheSeatAndStopsFalling)
{
    PlayerControlObject* car = make("seated_car");
    ASSERT_NE(car, nullptr);
    math::Mat4 parked;
    parked.setTranslation(math::Vec3(5.0f, 0.0f, 0.0f));
    car->setAbsoluteTransformation(parked);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    soldierworld::WorldSoldier* w = soldierFor(rider);
    ASSERT_NE(w, nullptr);
    Soldier* soldier = w->soldier;

    // Unseated, the same body falls under the world's step.
    w->node->setVelocity(math::Vec3(0.0f, -12.0f, 0.0f));
    soldier->state().falling = true;
    soldier->bodyState().jumping = true;
    const float before = soldier->getAbsolutePosition().y;
    stepPhysics(1);
    ASSERT_LT(soldier->getAbsolutePosition().y, before) << "the test's body is stepped by the world";

    ASSERT_TRUE(car->enter(&rider));
    ASSERT_EQ(soldier->getParent(), car->getFirstChild());
    EXPECT_TRUE(w->node->isDisabled());
    EXPECT_FALSE(soldier->isFalling());
    EXPECT_FALSE(soldier->bodyState().jumping);
    const math::Vec3 sat = soldier->getAbsolutePosition();
    EXPECT_NEAR(sat.x, 5.0f, 1e-4f);
    EXPECT_NEAR(sat.y, 1.0f, 1e-4f);
    stepPhysics(30);
    const math::Vec3 after = soldier->getAbsolutePosition();
    EXPECT_NEAR(after.x, sat.x, 1e-4f);
    EXPECT_NEAR(after.y, sat.y, 1e-4f) << "a second of steps leaves him on the seat";
    EXPECT_NEAR(after.z, sat.z, 1e-4f);
    parked.setTranslation(math::Vec3(9.0f, 2.0f, 0.0f));
    car->setAbsoluteTransformation(parked);
    EXPECT_NEAR(soldier->getAbsolutePosition().x, 9.0f, 1e-4f);
    EXPECT_NEAR(soldier->getAbsolutePosition().y, 3.0f, 1e-4f);
    // Off the seat his body reads its own velocity again: the fall he
    // brought in is gone.
    car->exit();
    EXPECT_EQ(soldier->getParent(), nullptr);
    EXPECT_FLOAT_EQ(w->node->getVelocity().y, 0.0f);
}

// Boarding through the game server's move tells the soldier first; getting
// back into his soldier tells him he left. A position with cameras of its
// own hides him, one without lets him sit visibly; neither a free-standing
// object nor a seat a human holds is boarded.
TEST_F(PcoRideTest, TheSoldierIsToldOfBoardingAndOfLeaving)
{
    PlayerControlObject* open = make("seated_car");
    PlayerControlObject* closed = make("closed_car");
    ASSERT_TRUE(open && closed);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider)->soldier;
    ASSERT_TRUE(soldier->enter(&rider));

    const struct {
        PlayerControlObject* vehicle;
        bool hidden;
    } cases[] = {{open, false}, {closed, true}};
    for (const auto& c : cases) {
        const std::string name = c.vehicle->getTemplate()->getName();
        soldier->onPlayerMovingTo(c.vehicle);
        EXPECT_EQ(soldier->getUsedVehicle(), static_cast<world::IObject*>(c.vehicle)) << name;
        EXPECT_EQ(soldier->isHiddenInVehicle(), c.hidden) << name;
        ASSERT_TRUE(c.vehicle->enter(&rider)) << name;
        EXPECT_EQ(c.vehicle->hasVisibleSoldier(), !c.hidden) << name << ": the seat agrees";
        c.vehicle->exit();
        EXPECT_EQ(rider.vehicle, static_cast<world::IObject*>(soldier)) << name;
        EXPECT_EQ(soldier->getUsedVehicle(), nullptr) << name;
        EXPECT_FALSE(soldier->isHiddenInVehicle()) << name;
    }

    // Moving to his own soldier or to a plain object boards nothing.
    soldier->onPlayerMovingTo(soldier);
    EXPECT_EQ(soldier->getUsedVehicle(), nullptr);
    world::IObject* crate = objects->createObject(templates->findTemplate("crate"), 0, nullptr);
    ASSERT_NE(crate, nullptr);
    soldier->onPlayerMovingTo(crate);
    EXPECT_EQ(soldier->getUsedVehicle(), nullptr);
    // A part of a position (its seat) belongs to that position.
    world::IObject* chair = open->getFirstChild();
    ASSERT_NE(chair, nullptr);
    soldier->onPlayerMovingTo(chair);
    EXPECT_EQ(soldier->getUsedVehicle(), chair);
    soldier->exitVehicle();

    // A seat held by a human turns the player away: the soldier is not told.
    SeatPlayer& holder = seatPlayer("holder", 2, 1);
    ASSERT_TRUE(closed->enter(&holder));
    soldier->onPlayerMovingTo(closed);
    EXPECT_EQ(soldier->getUsedVehicle(), nullptr);
    EXPECT_FALSE(closed->enter(&rider));
    closed->exit();
}

// A soldier killed in a seat he falls from is out of the vehicle; one who
// slumps where he sat is still in it.
TEST_F(PcoRideTest, ASoldierWhoFallsFromHisSeatDeadHasLeftTheVehicle)
{
    PlayerControlObject* car = make("seated_car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider)->soldier;
    soldier->onPlayerMovingTo(car);
    ASSERT_TRUE(car->enter(&rider));
    ASSERT_EQ(soldier->getUsedVehicle(), static_cast<world::IObject*>(car));
    car->exitKilled();
    EXPECT_EQ(soldier->getParent(), nullptr);
    EXPECT_TRUE(soldier->hasDiedInVehicle());
    EXPECT_EQ(soldier->getUsedVehicle(), nullptr);
}

// Set down by the vehicle itself, not by the game server's exit (he steps
// out, or the vehicle is wrecked under him), the soldier's body is back in
// the world's physics step, standing still: he is not frozen where he lands.
// A soldier the game server steps for his player stays with the server, so
// that no step moves him twice.
TEST_F(PcoRideTest, ASoldierSetDownByTheVehicleMovesOnHisOwnAgain)
{
    const struct {
        const char* name;
        const char* vehicle; // the wreck's notice reaches a position with cameras
        bool destroyed;
        bool serverSteps;
    } cases[] = {{"steps out", "seated_car", false, false},
                 {"vehicle wrecked", "closed_car", true, false},
                 {"server steps him", "closed_car", true, true}};
    for (const auto& c : cases) {
        PlayerControlObject* car = make(c.vehicle);
        ASSERT_NE(car, nullptr) << c.name;
        SeatPlayer& rider = seatPlayer("rider", 1, 1);
        soldierworld::WorldSoldier* w = soldierFor(rider);
        ASSERT_NE(w, nullptr) << c.name;
        Soldier* soldier = w->soldier;
        if (c.serverSteps)
            game::disableObjectTreePhysics(soldier, false);
        ASSERT_TRUE(car->enter(&rider)) << c.name;
        ASSERT_TRUE(w->node->isDisabled()) << c.name;
        if (c.destroyed)
            car->handleEvent(game::PCEDestroyed, 0, 0);
        else
            car->exit();
        ASSERT_EQ(soldier->getParent(), nullptr) << c.name;
        EXPECT_FLOAT_EQ(w->node->getVelocity().y, 0.0f) << c.name;
        if (c.serverSteps) {
            EXPECT_TRUE(w->node->isDisabled()) << c.name << ": the world's step leaves him to the server";
            continue;
        }
        EXPECT_FALSE(w->node->isDisabled()) << c.name;
        w->node->setVelocity(math::Vec3(0.0f, -12.0f, 0.0f));
        const float before = soldier->getAbsolutePosition().y;
        stepPhysics(1);
        EXPECT_LT(soldier->getAbsolutePosition().y, before) << c.name << ": the world steps his body";
    }
}

// A seat whose player turns it down leaves his soldier out of the vehicle:
// not marked in it and his kit shown.
TEST_F(PcoRideTest, ASoldierTurnedAwayFromTheSeatIsNotLeftMarkedInIt)
{
    PlayerControlObject* closed = make("closed_car");
    ASSERT_NE(closed, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider)->soldier;
    soldier->onPlayerMovingTo(closed);
    ASSERT_EQ(soldier->getUsedVehicle(), static_cast<world::IObject*>(closed));
    ASSERT_TRUE(soldier->isHiddenInVehicle());
    rider.accept = false;
    EXPECT_FALSE(closed->enter(&rider));
    EXPECT_EQ(soldier->getUsedVehicle(), nullptr);
    EXPECT_FALSE(soldier->isHiddenInVehicle());
}

} // namespace
