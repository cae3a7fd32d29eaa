// The player-controlled object: position ids given breadth-first, the
// root's registry, cameras keyed by index, input parts, weapon groups with
// stand-in firearms, ducking, and the object cache's checks and reset.

#include "PcoTestSupport.h"

#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "PcoStandInFireArm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::PlayerControlObject;
using pcotest::PcoStandInFireArm;

using PcoObjectTest = pcotest::PcoFixture;

TEST_F(PcoObjectTest, PositionIdsAreGivenBreadthFirstAroundTemplateIds)
{
    // car: two children, gunner (its own child: commander) and a passenger.
    run("ObjectTemplate.create PlayerControlObject commander\n"
        "ObjectTemplate.create PlayerControlObject gunner\nObjectTemplate.addTemplate commander\n"
        "ObjectTemplate.create PlayerControlObject passenger\n"
        "ObjectTemplate.create PlayerControlObject car\nObjectTemplate.addTemplate gunner\n"
        "ObjectTemplate.addTemplate passenger");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->getIdNumber(), 0);
    ASSERT_EQ(car->getPositions().size(), 4u);
    // The array index is the expected id: the root takes 0, its two children 1 and 2 in the order
    // they were added, and the grandchild 3. A depth-first walk would give commander 2 and
    // passenger 3 instead.
    const char* expected[] = {"car", "gunner", "passenger", "commander"};
    for (int id = 0; id < 4; ++id) {
        PlayerControlObject* p = position(car, id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->pcoTemplate()->getName(), expected[id]) << id;
        EXPECT_TRUE(p->getPositions().empty() || p == car) << "only the root keeps the registry";
    }
    EXPECT_EQ(car->getPositionObjects().size(), 4u);
    ASSERT_EQ(rules.added.size(), 1u) << "the root alone registers";
    EXPECT_EQ(rules.added[0], static_cast<world::IObject*>(car));

    // Template ids 0 and 2 leave 1 for the unset third position; an id is
    // never set twice.
    run("ObjectTemplate.create PlayerControlObject passenger\nObjectTemplate.setPcoId 2\n"
        "ObjectTemplate.create PlayerControlObject truck\nObjectTemplate.setPcoId 0\n"
        "ObjectTemplate.addTemplate passenger\nObjectTemplate.addTemplate gunner");
    // Passenger is the first child but holds 2 from its template, and the root holds 0. Gunner
    // then gets the lowest free id, 1, and commander gets 3, because 0 to 2 are taken. Commander
    // is here at all because the gunner template keeps the child added in the first script.
    PlayerControlObject* truck = make("truck");
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(position(truck, 1), nullptr);
    EXPECT_EQ(position(truck, 1)->pcoTemplate()->getName(), "gunner");
    EXPECT_EQ(position(truck, 2)->pcoTemplate()->getName(), "passenger");
    EXPECT_EQ(position(truck, 3)->pcoTemplate()->getName(), "commander");
    position(truck, 1)->setPcoId(7);
    EXPECT_EQ(position(truck, 1)->getIdNumber(), 1);
}

TEST_F(PcoObjectTest, CamerasAreKeyedByIndexAndFollowTheirPosition)
{
    // The cameraId is the key under which a position later finds the camera. The pcoId agrees with
    // the id of the position that carries it: 0 for the car and 1 for gunner, the next position
    // found breadth-first.
    run("ObjectTemplate.create Camera driverCam\nObjectTemplate.cameraId 0\nObjectTemplate.pcoId 0\n"
        "ObjectTemplate.create Camera duckCam\nObjectTemplate.cameraId 1\nObjectTemplate.pcoId 0\n"
        "ObjectTemplate.create Camera gunCam\nObjectTemplate.cameraId 4\nObjectTemplate.pcoId 1\n"
        "ObjectTemplate.create PlayerControlObject gunner\nObjectTemplate.addTemplate gunCam\n"
        "ObjectTemplate.create PlayerControlObject car\nObjectTemplate.allowDucking 1\n"
        "ObjectTemplate.addTemplate driverCam\nObjectTemplate.addTemplate duckCam\n"
        "ObjectTemplate.addTemplate gunner");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    PlayerControlObject* gunner = position(car, 1);
    ASSERT_NE(gunner, nullptr);
    // The root counts only driverCam and duckCam. gunCam hangs in the same object tree, but below
    // gunner, so it belongs there.
    ASSERT_EQ(car->getOwnCameras().size(), 2u);
    ASSERT_EQ(gunner->getOwnCameras().size(), 1u);
    EXPECT_EQ(gunner->getOwnCameras().begin()->first, 4);
    // Each position looks through its first camera.
    EXPECT_EQ(car->getActiveCamera(), car->getOwnCameras().at(0));
    // Key 4 is the only one in this map, so code that picks a starting camera must not assume that
    // key 0 exists.
    EXPECT_EQ(gunner->getActiveCamera(), gunner->getOwnCameras().at(4));
    // An absent key takes the first camera; nextCamera advances from index 0.
    car->setActiveCamera(9);
    EXPECT_EQ(car->getActiveCamera(), car->getOwnCameras().at(0));
    car->nextCamera();
    EXPECT_EQ(car->getActiveCamera(), car->getOwnCameras().at(1));
    // With a single camera, advancing ends on that same camera and does not leave the position
    // without a view.
    gunner->nextCamera();
    EXPECT_EQ(gunner->getActiveCamera(), gunner->getOwnCameras().at(4));

    // Ducking switches to camera 1 and back; the same state changes nothing.
    car->setDucking(true);
    EXPECT_TRUE(car->isDucking());
    EXPECT_EQ(car->getActiveCamera(), car->getOwnCameras().at(1));
    // Going back to camera 0 by hand while still ducked makes the repeated call visible: if it
    // acted again, camera 1 would become active.
    car->setActiveCamera(0);
    car->setDucking(true);
    EXPECT_EQ(car->getActiveCamera(), car->getOwnCameras().at(0));
    car->setDucking(false);
    EXPECT_EQ(car->getActiveCamera(), car->getOwnCameras().at(0));

    // Cameras are input parts of their own position only.
    const auto& parts = car->getInputParts();
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(gunner->getInputParts().size(), 1u);
    car->removeCamera(car->getOwnCameras().at(1));
    EXPECT_EQ(car->getOwnCameras().size(), 1u);
}

TEST_F(PcoObjectTest, WeaponsJoinTheirFireGroupAndOneIsActivePerGroup)
{
    run("ObjectTemplate.create PlayerControlObject car");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    auto* cannon = new PcoStandInFireArm(8);
    auto* coax = new PcoStandInFireArm(8);
    auto* missile = new PcoStandInFireArm(31);
    auto* flares = new PcoStandInFireArm(47);
    auto* other = new PcoStandInFireArm(3);
    for (PcoStandInFireArm* w : {cannon, coax, missile, flares, other})
        car->addWeapon(w);
    EXPECT_EQ(car->getAllWeapons().size(), 5u);
    EXPECT_EQ(other->itemIndex, 4) << "a weapon learns how many came before it";
    EXPECT_EQ(car->getWeapons(0).size(), 2u);
    EXPECT_EQ(car->getWeapons(1).size(), 1u);
    EXPECT_EQ(car->getWeapons(2).size(), 1u);
    EXPECT_TRUE(car->getWeapons(3).empty());
    // A negative group yields an empty list, just like an unused one, so callers can loop over the
    // result without checking the index first.
    EXPECT_TRUE(car->getWeapons(-1).empty());
    // Adding weapons selects none of them; the group has no active weapon until one is set.
    EXPECT_EQ(car->getWeapon(0), nullptr);

    car->setActiveWeapon(cannon, 0);
    EXPECT_TRUE(cannon->selected);
    // No group is passed here: it is found from the weapon itself, so coax takes over group 0 from
    // cannon.
    car->activateWeapon(coax);
    EXPECT_EQ(car->getWeapon(0), static_cast<world::IObject*>(coax));
    EXPECT_FALSE(cannon->selected) << "the previous weapon is deselected";
    EXPECT_TRUE(coax->selected);
    // A weapon outside the group, or a group out of range, changes nothing.
    car->setActiveWeapon(missile, 0);
    car->setActiveWeapon(missile, 5);
    EXPECT_EQ(car->getWeapon(0), static_cast<world::IObject*>(coax));
    car->activateWeapon(flares);
    EXPECT_EQ(car->getWeapon(2), static_cast<world::IObject*>(flares));
    EXPECT_EQ(car->getWeapon(7), nullptr);
    for (PcoStandInFireArm* w : {cannon, coax, missile, flares, other})
        w->release();
    // The list is read on the same object right after this call, so destroy itself has to empty
    // it; waiting for the destructor would be too late.
    car->destroy(true);
    EXPECT_TRUE(car->getAllWeapons().empty());
}

TEST_F(PcoObjectTest, AmmoStatusAveragesTheWeaponsAndSkipsEmptyMagazineSizes)
{
    run("ObjectTemplate.create PlayerControlObject car");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->computeAmmoStatus(), 15) << "no weapon: full";
    auto* full = new PcoStandInFireArm(8);
    auto* half = new PcoStandInFireArm(8);
    half->full = false;
    half->magazineSize = 30;
    half->rounds = 15;
    half->magazines = 0;
    half->left = 1;
    car->addWeapon(full);
    car->addWeapon(half);
    // The full weapon counts as 1 and the other as 15 / 30 = 0.5, since it has no magazine count
    // to go by. The average is 0.75, and 15 x 0.75 = 11.25 is rounded down to 11.
    EXPECT_EQ(car->computeAmmoStatus(), 11) << "floor(15 x 0.75)";
    // A magazine size of 0 from content adds no fraction (no NaN reaches
    // the status).
    auto* broken = new PcoStandInFireArm(31);
    broken->full = false;
    broken->magazineSize = 0;
    broken->magazines = 0;
    broken->left = 1;
    broken->rounds = 0;
    car->addWeapon(broken);
    // The broken weapon must be left out of the divisor too. Counted as an empty third weapon it
    // would give 1.5 / 3 = 0.5 and a status of 7.
    EXPECT_EQ(car->computeAmmoStatus(), 11);
    // Magazines left over the count: two of four left.
    half->magazines = 4;
    half->left = 2;
    // 2 / 4 is again 0.5, so the status stays at 11 although the fraction now comes from the
    // magazines.
    EXPECT_EQ(car->computeAmmoStatus(), 11);
    half->left = 0;
    // With no magazine left the weapon adds 0, even though rounds is still 15: (1 + 0) / 2 = 0.5,
    // and 7.5 is rounded down to 7.
    EXPECT_EQ(car->computeAmmoStatus(), 7);
    car->update(1.0f / 30.0f, 3);
    EXPECT_EQ(car->getControlValue(), 7) << "the server's update keeps the status";
    for (PcoStandInFireArm* w : {full, half, broken})
        w->release();
    car->destroy(true);
}

TEST_F(PcoObjectTest, ObjectCacheReportsAnOccupiedPositionAndResetsTheState)
{
    run("ObjectTemplate.create PlayerControlObject car\nObjectTemplate.setPcoId 3");
    PlayerControlObject* car = make("car");
    ASSERT_NE(car, nullptr);
    car->setTimeToLive(60.0f);
    car->setSpawnerId(4);
    car->setInputFrozen(true);
    car->setRandomDrive(true);
    car->setControlValue(40);
    EXPECT_EQ(car->getControlValue(), 15) << "the status is kept in 0..15";
    car->setControlValue(-2);
    EXPECT_EQ(car->getControlValue(), 0);
    car->setAuxiliaryInt(5);
    // Counter 8 goes up by one, while the increment of 9 is ignored and reading it gives 0.
    car->incrementCounter(8);
    car->incrementCounter(9);
    EXPECT_EQ(car->getCounter(8), 1);
    EXPECT_EQ(car->getCounter(9), 0);

    // The capture starts just before the call under test. Nobody was put into the car, so
    // disabling it must not log the line about an occupied position.
    iotest::LogCapture log;
    car->disableCachedObject();
    EXPECT_EQ(log.count("still occuppied"), 0);
    EXPECT_EQ(car->getTimeToLive(), -1.0f);
    EXPECT_EQ(car->getSpawnerId(), -1);
    EXPECT_FALSE(car->isInputFrozen());
    EXPECT_FALSE(car->isRandomDrive());
    // The status was 0 just before, so 15 shows that the reset returns it to full and does not
    // merely keep the old value.
    EXPECT_EQ(car->getControlValue(), 15);
    EXPECT_EQ(car->getAuxiliaryInt(), -1);
    EXPECT_EQ(car->getIdNumber(), 3) << "the id stays";
    // Disabling takes the root off the rules' list; the restore below has to put it back, which
    // makes two entries in added together with the one from make.
    ASSERT_EQ(rules.removed.size(), 1u);
    car->restoreFromObjectCache();
    EXPECT_EQ(rules.added.size(), 2u) << "a restored root registers again";
    EXPECT_EQ(car->getSprintEnergy(), 1.0f);
}

} // namespace
