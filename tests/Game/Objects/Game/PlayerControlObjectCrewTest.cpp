// What a vehicle position does to the soldier sitting in it: the crew kit,
// the ducked state, the exit pitch, dying in the seat, and the soldier's own
// body test in the exit search. Also which parts of a position take the
// occupant's input.

#include "PcoTestSupport.h"
#include "SoldierCrateRoom.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::PlayerControlObject;
using game::Soldier;
using pcotest::SeatPlayer;

class PcoCrewTest : public pcotest::PcoFixture {
protected:
    // A soldier (with a camera of its own when asked) for the player.
    Soldier* soldierFor(SeatPlayer& player, bool withCamera = false)
    {
        const char* name = withCamera ? "solcam" : "sol";
        if (!templates->findTemplate(name)) {
            if (withCamera)
                run("ObjectTemplate.create Camera sol_eyes\nObjectTemplate.create Soldier solcam\n"
                    "ObjectTemplate.addTemplate sol_eyes");
            else
                run("ObjectTemplate.create Soldier sol");
        }
        player.vehicle = objects->createObject(templates->findTemplate(name), 0, nullptr);
        return dynamic_cast<Soldier*>(player.vehicle);
    }
    game::Kit* kitFor(Soldier* soldier)
    {
        if (!templates->findTemplate("crew_kit"))
            run("ObjectTemplate.create Kit crew_kit");
        game::Kit* kit = game::asKit(objects->createObject(templates->findTemplate("crew_kit"), 0, nullptr));
        if (kit)
            soldier->setKit(nullptr, kit);
        return kit;
    }
    void makeCar(const std::string& extra = "")
    {
        run("ObjectTemplate.create PlayerControlObject gunner\n"
            "ObjectTemplate.create PlayerControlObject car\n" +
            extra + "ObjectTemplate.addTemplate gunner");
    }
};

TEST_F(PcoCrewTest, ACrewPositionDressesTheSeatedSoldiersKit)
{
    makeCar("ObjectTemplate.crewKitIndex 2\n");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& driver = seatPlayer("driver", 1, 1);
    Soldier* driverSoldier = soldierFor(driver);
    ASSERT_NE(driverSoldier, nullptr);
    game::Kit* driverKit = kitFor(driverSoldier);
    ASSERT_NE(driverKit, nullptr);
    ASSERT_NE(driverKit->getGeometryIndex(), 2);
    ASSERT_TRUE(car->enter(&driver));
    EXPECT_EQ(driverKit->getGeometryIndex(), 2);

    // The gunner's seat names no crew kit: the worn parts stay.
    SeatPlayer& gunner = seatPlayer("gunner", 2, 1);
    game::Kit* gunnerKit = kitFor(soldierFor(gunner));
    ASSERT_NE(gunnerKit, nullptr);
    const int worn = gunnerKit->getGeometryIndex();
    ASSERT_TRUE(position(car, 1)->enter(&gunner));
    EXPECT_EQ(gunnerKit->getGeometryIndex(), worn);

    // Moving over from another seat keeps the kit as it is; a soldier
    // without a kit enters as before.
    car->exit();
    driverKit->selectGeometry(-1);
    ASSERT_TRUE(car->enterFromPosition(&driver));
    EXPECT_EQ(driverKit->getGeometryIndex(), driverKit->getWornGeometry());
    car->exit();
    SeatPlayer& bare = seatPlayer("bare", 3, 1);
    soldierFor(bare);
    EXPECT_TRUE(car->enter(&bare));
    car->exit();
    position(car, 1)->exit();
}

TEST_F(PcoCrewTest, TheSeatedSoldierDucksWithThePosition)
{
    makeCar("ObjectTemplate.allowDucking 1\n");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider);
    ASSERT_TRUE(car->enter(&rider));
    car->setDucking(true);
    EXPECT_TRUE(soldier->isInVehicleDucking());
    car->setDucking(false);
    EXPECT_FALSE(soldier->isInVehicleDucking());
    car->setDucking(true);
    // Entering again starts upright, for the position and its soldier.
    car->exit();
    ASSERT_TRUE(car->enter(&rider));
    EXPECT_FALSE(car->isDucking());
    car->setDucking(false);
    EXPECT_FALSE(soldier->isInVehicleDucking());
    car->exit();
}

TEST_F(PcoCrewTest, GettingOutTheSoldierAndHisCameraFaceTheExitPitch)
{
    makeCar("ObjectTemplate.soldierExitRotation 90/-20/0\n");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider, true);
    ASSERT_NE(soldier, nullptr);
    auto* eyes = dynamic_cast<world::RotationalBundle*>(soldier->getFirstChild());
    ASSERT_NE(eyes, nullptr);
    soldier->setPitch(35.0f);
    ASSERT_TRUE(car->enter(&rider));
    car->exit();
    EXPECT_FLOAT_EQ(soldier->getPitch(), -20.0f);
    EXPECT_FLOAT_EQ(eyes->getRotation().y, -20.0f);

    // A soldier without a camera of his own keeps his pitch.
    SeatPlayer& other = seatPlayer("other", 2, 1);
    Soldier* plain = soldierFor(other);
    plain->setPitch(35.0f);
    ASSERT_TRUE(car->enter(&other));
    car->exit();
    EXPECT_FLOAT_EQ(plain->getPitch(), 35.0f);
}

// Getting out, the soldier turns about the vertical axis only: by the
// template's exit yaw relative to the vehicle, or, where the position keeps
// the camera, as its camera looks relative to the vehicle, however the
// vehicle is turned; keeping the camera without one he faces the vehicle's
// way.
TEST_F(PcoCrewTest, GettingOutTheSoldierFacesTheExitYawOrTheKeptCamerasWay)
{
    run("ObjectTemplate.create Camera seatCam\nObjectTemplate.cameraId 0\nObjectTemplate.pcoId 0\n"
        "ObjectTemplate.create PlayerControlObject keep_car\nObjectTemplate.maintainCameraOnExit 1\n"
        "ObjectTemplate.soldierExitRotation 90/0/0\nObjectTemplate.addTemplate seatCam\n"
        "ObjectTemplate.create PlayerControlObject keep_bare\nObjectTemplate.maintainCameraOnExit 1\n"
        "ObjectTemplate.create PlayerControlObject turn_car\nObjectTemplate.soldierExitRotation 90/0/0\n"
        "ObjectTemplate.addTemplate seatCam\n");
    const struct {
        const char* vehicle;
        float vehicleYaw;
        float cameraYaw; // relative to the vehicle
        float facingYaw; // relative to the vehicle
    } cases[] = {{"keep_car", 0.0f, 50.0f, 50.0f},    {"keep_car", 30.0f, 50.0f, 50.0f},
                 {"keep_car", -120.0f, -40.0f, -40.0f}, {"keep_bare", 70.0f, 0.0f, 0.0f},
                 {"turn_car", 0.0f, 50.0f, 90.0f},     {"turn_car", 45.0f, 50.0f, 90.0f}};
    static const char* const names[] = {"rider1", "rider2", "rider3", "rider4", "rider5", "rider6"};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vehicle) + " turned " + std::to_string(c.vehicleYaw));
        PlayerControlObject* car = make(c.vehicle);
        ASSERT_NE(car, nullptr);
        math::Mat4 turned;
        turned.setRotationY(c.vehicleYaw);
        turned.setTranslation(math::Vec3(10.0f, 0.0f, 0.0f));
        car->setAbsoluteTransformation(turned);
        if (world::IObject* camera = car->getActiveCamera()) {
            math::Mat4 look;
            look.setRotationY(c.cameraYaw);
            camera->setTransformation(look);
        }
        SeatPlayer& rider = seatPlayer(names[index], index + 1, 1);
        ++index;
        Soldier* soldier = soldierFor(rider);
        ASSERT_TRUE(car->enter(&rider));
        car->exit();
        math::Mat4 relative;
        relative.setRotationY(c.facingYaw);
        math::Mat4 wanted;
        wanted.multiply(relative, turned);
        const math::Mat4& got = soldier->getAbsoluteTransformation();
        for (int row = 0; row < 3; ++row)
            EXPECT_LT(math::distance(got.getRow(row), wanted.getRow(row)), 1e-4f) << "row " << row;
    }
}

// Entering and leaving leave a debug trace naming the player, the position
// and the occupants before and after.
TEST_F(PcoCrewTest, EnteringAndLeavingAreTraced)
{
    makeCar();
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 3, 1);
    soldierFor(rider);
    iotest::LogCapture log(core::DLDebug);
    ASSERT_TRUE(car->enter(&rider));
    EXPECT_EQ(log.count("------ENTER VEHICLE------------------\nPlayer rider Id: 3 enters car\n"), 1);
    EXPECT_EQ(log.count("After enter:\nPco team: 1\nPlayers in vehicle:\nrider Id: 3 Team: 1 in position car with team 1"),
              1);
    car->exit();
    EXPECT_EQ(log.count("--------EXIT VEHICLE----------\nPlayer rider Id: 3 exits car\n"), 1);
    EXPECT_EQ(log.count("Players in vehicle before exit:\nrider Id: 3"), 1);
    EXPECT_EQ(log.count("After exit:\nPco team: 1\nPlayers in vehicle:\n-----------------------------"), 1);
}

TEST_F(PcoCrewTest, DyingInASeatMarksTheSoldierOrDropsHimFromTheSeat)
{
    // Without a seat object the dead soldier stays disabled in the position
    // and nothing else happens to him.
    makeCar();
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider);
    ASSERT_TRUE(car->enter(&rider));
    car->exitKilled();
    EXPECT_FALSE(car->isOccupied(false));
    EXPECT_EQ(soldier->getParent(), static_cast<world::IObject*>(car));
    EXPECT_EQ(soldier->getVehicleDiedIn(), nullptr);
    EXPECT_FALSE(soldier->hasDiedInVehicle());

    // With a seat object and no seat animation the seat lets him fall: he
    // is off the seat and no longer the seated object, with the
    // dead-in-vehicle flag.
    run("ObjectTemplate.create SimpleObject chair\n"
        "ObjectTemplate.create PlayerControlObject seated_car\n"
        "ObjectTemplate.seatInformation chair 0/1/0 0/0/0\n"
        "ObjectTemplate.addTemplate chair");
    PlayerControlObject* seatedCar = make("seated_car");
    ASSERT_NE(seatedCar, nullptr);
    math::Mat4 parked;
    parked.setTranslation(math::Vec3(5.0f, 0.0f, 0.0f));
    seatedCar->setAbsoluteTransformation(parked);
    world::IObject* chair = seatedCar->getFirstChild();
    ASSERT_NE(chair, nullptr);
    SeatPlayer& second = seatPlayer("second", 2, 1);
    Soldier* secondSoldier = soldierFor(second);
    ASSERT_TRUE(seatedCar->enter(&second));
    ASSERT_EQ(secondSoldier->getParent(), chair);
    const math::Vec3 sat = secondSoldier->getAbsolutePosition();
    EXPECT_NEAR(sat.x, 5.0f, 1e-4f);
    EXPECT_NEAR(sat.y, 1.0f, 1e-4f);
    seatedCar->exitKilled();
    EXPECT_EQ(secondSoldier->getParent(), nullptr);
    const math::Vec3 fell = secondSoldier->getAbsolutePosition();
    EXPECT_NEAR(fell.x, sat.x, 1e-4f) << "he falls where he sat";
    EXPECT_NEAR(fell.y, sat.y, 1e-4f);
    EXPECT_EQ(seatedCar->getChildVehicle(), nullptr);
    EXPECT_TRUE(secondSoldier->hasDiedInVehicle());
    EXPECT_EQ(secondSoldier->getVehicleDiedIn(), nullptr);
    secondSoldier->destroy(true);

    // With a seat object and a seat animation that plays "die" he slumps
    // on the seat, marked as dead in this vehicle.
    run("ObjectTemplate.create SimpleObject bench\n"
        "ObjectTemplate.create PlayerControlObject slump_car\n"
        "ObjectTemplate.seatInformation bench 0/1/0 0/0/0\n"
        "ObjectTemplate.seatAnimationSystem Animations/Slump.con\n"
        "ObjectTemplate.addTemplate bench");
    world::IObjectTemplate* slumpTemplate = templates->findTemplate("slump_car");
    ASSERT_NE(slumpTemplate, nullptr);
    anim::AnimationSystem* seatSystem =
        static_cast<game::PlayerControlObjectTemplate*>(
            slumpTemplate->castToClass(game::kClassIdPlayerControlObjectTemplate))
            ->getSeatAnimationSystemHandle();
    ASSERT_NE(seatSystem, nullptr);
    // No script on disk: the load leaves empty tables to fill here.
    seatSystem->load("Animations/Slump.con");
    ASSERT_NE(seatSystem->getTriggerTable(), nullptr);
    seatSystem->getTriggerTable()->createTrigger("Trigger", "die");
    seatSystem->getTriggerTable()->numberTriggers();
    PlayerControlObject* slumpCar = make("slump_car");
    ASSERT_NE(slumpCar, nullptr);
    ASSERT_NE(slumpCar->getSeatAnimation(), nullptr);
    world::IObject* bench = slumpCar->getFirstChild();
    SeatPlayer& third = seatPlayer("third", 3, 1);
    Soldier* thirdSoldier = soldierFor(third);
    ASSERT_TRUE(slumpCar->enter(&third));
    ASSERT_EQ(thirdSoldier->getParent(), bench);
    slumpCar->setDucking(true);
    slumpCar->exitKilled();
    EXPECT_EQ(thirdSoldier->getVehicleDiedIn(), static_cast<world::IObject*>(slumpCar));
    EXPECT_TRUE(thirdSoldier->isInVehicleDucking());
    EXPECT_FALSE(thirdSoldier->hasDiedInVehicle());
    EXPECT_EQ(thirdSoldier->getParent(), bench) << "he stays on the seat";

    // The position changing its duck state while nobody is in it, or a
    // player without a soldier of his own taking it, leaves the dead
    // soldier slumped.
    slumpCar->setDucking(false);
    slumpCar->setDucking(true);
    EXPECT_TRUE(thirdSoldier->isInVehicleDucking());
    SeatPlayer& ghost = seatPlayer("ghost", 4, 1);
    ASSERT_TRUE(slumpCar->enter(&ghost));
    EXPECT_FALSE(slumpCar->isDucking());
    EXPECT_TRUE(thirdSoldier->isInVehicleDucking());
}

// The soldier's body is tested against crates in an object grid.
class PcoExitRoomTest : public PcoCrewTest {
protected:
    void SetUp() override
    {
        PcoCrewTest::SetUp();
        ASSERT_TRUE(room.open(objects));
    }
    void TearDown() override
    {
        room.removeCrates();
        PcoCrewTest::TearDown();
        room.close();
    }

    soldierroom::CrateRoom room;
};

// An aircraft takes the first exit point that passes; its own hull reaching
// over both points blocks neither of them. A crate over the right-hand
// point, low enough for a standing body to reach, sends the soldier out on
// the left. With both sides taken nobody gets out.
TEST_F(PcoExitRoomTest, TheSoldierMustFitStandingAtTheExitPoint)
{
    makeCar("ObjectTemplate.hasRestrictedExit 1\nObjectTemplate.soldierExitPosition 2/0/0\n"
            "ObjectTemplate.vehicleCategory VCAir\n");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    // Hovering 3 above the flat ground, so the points clear the terrain.
    math::Mat4 hover;
    hover.setTranslation(math::Vec3(0.0f, 3.0f, 0.0f));
    car->setAbsoluteTransformation(hover);
    SeatPlayer& rider = seatPlayer("rider", 1, 1);
    Soldier* soldier = soldierFor(rider);
    room.giveBody(soldier);
    // The hull spans 2.2 each way from the car, through the body standing
    // at either exit point.
    ASSERT_TRUE(room.giveHull(car, math::Vec3(2.2f, 0.5f, 1.0f)));
    ASSERT_TRUE(car->enter(&rider));

    math::Vec3 at;
    ASSERT_TRUE(car->computeExitPosition()) << "the vehicle's own hull keeps nobody in";
    car->getExitPosition(at);
    EXPECT_FLOAT_EQ(at.x, 2.0f);

    // The exit point (0.5 up) is where the soldier's position goes, 1 above
    // his feet: the crate's bottom is 1.5 above his feet. The seated soldier
    // is disabled, without a bounding radius of his own: the crate is found
    // all the same.
    room.crate(math::Vec3(2.0f, 4.5f, 0.0f), true);
    ASSERT_TRUE(car->computeExitPosition());
    car->getExitPosition(at);
    EXPECT_FLOAT_EQ(at.x, -2.0f);

    room.crate(math::Vec3(-2.0f, 4.5f, 0.0f), true);
    EXPECT_FALSE(car->computeExitPosition());
    car->exit();
}

class PcoInputPartsTest : public pcotest::PcoFixture {
protected:
    void SetUp() override
    {
        game::runVehiclePartTemplateRegistrations();
        PcoFixture::SetUp();
        parts = new game::VehiclePartTemplateModule();
        classes->registerServer(parts);
        parts->init();
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        parts->deinit();
        classes->unregisterServer(parts);
        parts->release();
        PcoFixture::TearDown();
    }
    static std::vector<std::string> names(const std::vector<world::IObject*>& objects)
    {
        std::vector<std::string> out;
        for (world::IObject* o : objects)
            out.push_back(o->getTemplate()->getName());
        return out;
    }

    game::VehiclePartTemplateModule* parts = nullptr;
    soldierworld::StandInArmor armor;
};

// Every part kind that steers takes the input, found breadth-first through
// plain bundles; a position's own parts stay with it; a wrecked or
// destroyed part is left out with everything below it.
TEST_F(PcoInputPartsTest, EverySteeringPartKindIsCollectedUnlessWrecked)
{
    EXPECT_EQ(withoutAddresses(run(
                  "ObjectTemplate.create Engine p_engine\n"
                  "ObjectTemplate.create RotationalBundle p_turret\nObjectTemplate.addTemplate p_engine\n"
                  "ObjectTemplate.create Wing p_wing\n"
                  "ObjectTemplate.create Wing p_tailwing\n"
                  "ObjectTemplate.create FloatingBundle p_hull\n"
                  "ObjectTemplate.create ForceObject p_force\n"
                  "ObjectTemplate.create MechLegs p_legs\n"
                  "ObjectTemplate.create Camera p_camera\nObjectTemplate.pcoId 0\n"
                  "ObjectTemplate.create Bundle p_frame\nObjectTemplate.addTemplate p_tailwing\n"
                  "ObjectTemplate.create Engine p_gunner_engine\n"
                  "ObjectTemplate.create PlayerControlObject p_gunner\nObjectTemplate.addTemplate p_gunner_engine\n"
                  "ObjectTemplate.create PlayerControlObject p_car\n"
                  "ObjectTemplate.addTemplate p_turret\nObjectTemplate.addTemplate p_wing\n"
                  "ObjectTemplate.addTemplate p_hull\nObjectTemplate.addTemplate p_force\n"
                  "ObjectTemplate.addTemplate p_legs\nObjectTemplate.addTemplate p_camera\n"
                  "ObjectTemplate.addTemplate p_frame\nObjectTemplate.addTemplate p_gunner")),
              "");
    PlayerControlObject* car = make("p_car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(names(car->getInputParts()),
              (std::vector<std::string>{"p_turret", "p_wing", "p_hull", "p_force", "p_legs", "p_camera", "p_engine",
                                        "p_tailwing"}));
    PlayerControlObject* gunner = position(car, 1);
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(names(gunner->getInputParts()), (std::vector<std::string>{"p_gunner_engine"}));

    world::IObject* turret = car->getFirstChild();
    ASSERT_EQ(turret->getTemplate()->getName(), "p_turret");
    turret->setExtension(world::kExtArmor, &armor);
    for (int state : {1, 2}) {
        armor.state = state;
        car->rebuildInputParts();
        EXPECT_EQ(names(car->getInputParts()),
                  (std::vector<std::string>{"p_wing", "p_hull", "p_force", "p_legs", "p_camera", "p_tailwing"}))
            << "damage state " << state;
    }
    armor.state = 0;
    car->rebuildInputParts();
    EXPECT_EQ(car->getInputParts().size(), 8u);
    turret->setExtension(world::kExtArmor, nullptr);
}

} // namespace
