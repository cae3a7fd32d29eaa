// The parachute: its descent state from the height above the terrain, the
// landing by impact and by the other object's mass and motion, the release
// and removal that follow, levelling on entering (not for a pod), and the
// switch that turns landing off.

#include "PcoTestSupport.h"

#include "Core/Math/Matrix.h"
#include "Core/Vars.h"
#include "Game/Objects/Game/Parachute.h"
#include "Game/Objects/Game/Soldier.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::Parachute;
using pcotest::SeatPlayer;

constexpr float kChuteStep = 1.0f / 30.0f;

class ParachuteTest : public pcotest::PcoFixture {
protected:
    void SetUp() override
    {
        PcoFixture::SetUp();
        terrain = new soldierworld::FlatTerrain();
        physics::g_heightmapCluster = terrain;
        run("ObjectTemplate.create Parachute chute\n"
            "ObjectTemplate.create Parachute pod\nObjectTemplate.isPod 1\n"
            "ObjectTemplate.create Soldier sol");
    }
    void TearDown() override
    {
        core::Vars::set("parachute-debug", "0");
        physics::g_heightmapCluster = nullptr;
        terrain->release();
        PcoFixture::TearDown();
    }
    // A parachute at the height, held by the test.
    Parachute* chuteAt(float height, const std::string& name = "chute")
    {
        auto* chute = dynamic_cast<Parachute*>(make(name));
        if (!chute)
            return nullptr;
        chute->addRef();
        place(chute, height);
        return chute;
    }
    static void place(world::IObject* object, float height)
    {
        math::Mat4 at;
        at.setTranslation(math::Vec3(3.0f, height, -2.0f));
        object->setAbsoluteTransformation(at);
    }
    // Steps the world: the objects' updates and their timed events.
    void step(int count)
    {
        for (int i = 0; i < count; ++i)
            objects->update(kChuteStep, 0, 3);
    }
    static bool touch(Parachute* chute, world::IObject* other, float speed)
    {
        return chute->onHit(other, math::Vec3(0.0f, -speed, 0.0f), math::Vec3(0.0f, 1.0f, 0.0f), math::Vec3(), 0, 0,
                            nullptr, nullptr);
    }
    SeatPlayer& seatPlayer(const char* name, int index, int team)
    {
        SeatPlayer& p = PcoFixture::seatPlayer(name, index, team);
        p.vehicle = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        return p;
    }

    // Lets the object manager finish a removal before the test lets go.
    void release(Parachute* chute)
    {
        step(1);
        chute->release();
    }

    soldierworld::FlatTerrain* terrain = nullptr;
};

TEST_F(ParachuteTest, TheDescentStateFollowsTheHeightAboveTheTerrain)
{
    Parachute* chute = chuteAt(40.0f);
    ASSERT_NE(chute, nullptr);
    EXPECT_EQ(chute->getDescentState(), game::PDSNone);
    auto* networked = static_cast<game::IParachuteObject*>(chute->queryInterface(game::kIdParachuteObject));
    ASSERT_EQ(networked, static_cast<game::IParachuteObject*>(chute));

    step(11);
    EXPECT_EQ(chute->getDescentState(), game::PDSHigh);
    // Still 8 units up is high; below 8 is near the ground by the next update.
    place(chute, 8.0f);
    step(10);
    EXPECT_EQ(chute->getDescentState(), game::PDSHigh);
    place(chute, 7.9f);
    int steps = 0;
    while (chute->getDescentState() != game::PDSNearGround && steps < 30) {
        step(1);
        ++steps;
    }
    EXPECT_LE(steps, 11) << "within a third of a second";
    EXPECT_EQ(chute->getDescentState(), game::PDSNearGround);
    EXPECT_EQ(chute->getPreviousDescentState(), game::PDSHigh);
    EXPECT_EQ(networked->getDescentState(), game::PDSNearGround);
    chute->release();
}

TEST_F(ParachuteTest, TouchingTheTerrainReleasesTheSoldierAndRemovesTheParachute)
{
    Parachute* chute = chuteAt(2.0f);
    ASSERT_NE(chute, nullptr);
    SeatPlayer& rider = seatPlayer("rider", 3, 2);
    world::IObject* soldier = rider.vehicle;
    ASSERT_TRUE(chute->enter(&rider));
    EXPECT_EQ(chute->getTeam(), 2);
    ASSERT_EQ(chute->getChildVehicle(), soldier);

    // The terrain lands it whatever the impact; a second contact does not
    // restart the countdown.
    touch(chute, nullptr, 0.01f);
    EXPECT_FLOAT_EQ(chute->getLandingCountdown(), game::kParachuteLandingDelay);
    step(1);
    const float left = chute->getLandingCountdown();
    touch(chute, nullptr, 3.0f);
    EXPECT_EQ(chute->getLandingCountdown(), left);

    step(1);
    EXPECT_EQ(chute->getLandingCountdown(), -1.0f);
    EXPECT_FALSE(chute->isOccupied(false));
    EXPECT_EQ(rider.vehicle, soldier) << "the player is back in his soldier";
    EXPECT_EQ(soldier->getParent(), nullptr);
    EXPECT_FALSE(chute->getFlags() & (world::OFIsVisible | world::OFHasCollision));
    EXPECT_FALSE(chute->isObjectDestroyed());

    // Removed about 0.1 s later.
    step(4);
    EXPECT_TRUE(chute->isObjectDestroyed());
    release(chute);
}

TEST_F(ParachuteTest, AnEmptyParachuteThatLandsIsRemovedToo)
{
    Parachute* chute = chuteAt(2.0f);
    ASSERT_NE(chute, nullptr);
    chute->updateFlags(0, world::OFHasUpdate);
    touch(chute, nullptr, 1.0f);
    // 0.05 s to the release, 0.1 s to the removal.
    step(6);
    EXPECT_TRUE(chute->isObjectDestroyed());
    release(chute);
}

TEST_F(ParachuteTest, OnlyAFirmContactWithAStillObjectLandsIt)
{
    run("ObjectTemplate.create SimpleObject rock");
    world::IObject* rock = objects->createObject(templates->findTemplate("rock"), 0, nullptr);
    ASSERT_NE(rock, nullptr);
    struct Case {
        float speed;
        std::uint32_t flags;
        bool lands;
    };
    // Without physics nodes both weigh 1, so the impact decides; an object
    // with flag 8 lands it only when its root's node moves slowly, and a root
    // without a node never does.
    const Case cases[] = {
        {0.29f, 0, false},
        {0.3f, 0, true},
        {4.0f, game::kParachuteMovingObjectFlag, false},
    };
    for (const Case& c : cases) {
        Parachute* chute = chuteAt(1.0f);
        ASSERT_NE(chute, nullptr);
        rock->updateFlags(c.flags, game::kParachuteMovingObjectFlag & ~c.flags);
        touch(chute, rock, c.speed);
        EXPECT_EQ(chute->getLandingCountdown() > 0.0f, c.lands) << c.speed << " " << c.flags;
        chute->release();
    }
}

TEST_F(ParachuteTest, EnteringLevelsAParachuteButNotAPod)
{
    for (const char* name : {"chute", "pod"}) {
        Parachute* chute = chuteAt(30.0f, name);
        ASSERT_NE(chute, nullptr);
        math::Mat4 tilted;
        tilted.setRotationDegrees(40.0f, 20.0f, 15.0f);
        tilted.setTranslation(math::Vec3(1.0f, 30.0f, 2.0f));
        chute->setAbsoluteTransformation(tilted);
        SeatPlayer& rider = seatPlayer("rider", 4, 1);
        ASSERT_TRUE(chute->enter(&rider));
        float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
        chute->getAbsoluteTransformation().getYawPitchRoll(yaw, pitch, roll);
        const math::Vec3 at = chute->getAbsoluteTransformation().getTranslation();
        EXPECT_NEAR(yaw, 40.0f, 0.01f) << name;
        EXPECT_NEAR(at.y, 30.0f, 1e-4f) << name;
        if (chute->isPod()) {
            EXPECT_NEAR(pitch, 20.0f, 0.01f);
            EXPECT_NEAR(roll, 15.0f, 0.01f);
        } else {
            EXPECT_NEAR(pitch, 0.0f, 0.01f);
            EXPECT_NEAR(roll, 0.0f, 0.01f);
        }
        chute->exit();
        chute->release();
    }
}

TEST_F(ParachuteTest, LeavingOrDyingEndsInRemoval)
{
    // Leaving by choice: the soldier keeps where he hangs, the parachute goes.
    // An empty parachute told to let its occupant out stays.
    Parachute* chute = chuteAt(25.0f);
    ASSERT_NE(chute, nullptr);
    chute->exit();
    chute->exitKilled();
    step(6);
    EXPECT_FALSE(chute->isObjectDestroyed());
    EXPECT_EQ(chute->getLandingCountdown(), -1.0f);
    SeatPlayer& rider = seatPlayer("rider", 5, 1);
    ASSERT_TRUE(chute->enter(&rider));
    const math::Vec3 hanging = rider.vehicle->getAbsolutePosition();
    chute->exit();
    EXPECT_NEAR(rider.vehicle->getAbsolutePosition().y, hanging.y, 1e-4f);
    step(4);
    EXPECT_TRUE(chute->isObjectDestroyed());
    release(chute);

    // Dying under it: landed at once, and removed through the countdown.
    chute = chuteAt(25.0f);
    SeatPlayer& doomed = seatPlayer("doomed", 6, 1);
    auto* body = dynamic_cast<game::Soldier*>(doomed.vehicle);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(chute->enter(&doomed));
    chute->exitKilled();
    EXPECT_EQ(chute->getDescentState(), game::PDSLanded);
    EXPECT_GT(chute->getLandingCountdown(), 0.0f);
    step(6);
    EXPECT_TRUE(chute->isObjectDestroyed());
    // The body is let go as the parachute goes: off it, colliding again and
    // marked as dead in a vehicle.
    EXPECT_EQ(body->getParent(), nullptr);
    EXPECT_TRUE(body->getFlags() & world::OFHasCollision);
    EXPECT_TRUE(body->hasDiedInVehicle());
    release(chute);
}

TEST_F(ParachuteTest, TheDebugSwitchStopsLanding)
{
    // With the debug switch a touch never lands it.
    core::Vars::set("parachute-debug", "1");
    Parachute* chute = chuteAt(0.5f);
    ASSERT_NE(chute, nullptr);
    touch(chute, nullptr, 5.0f);
    EXPECT_EQ(chute->getLandingCountdown(), -1.0f);
    step(12);
    EXPECT_FALSE(chute->isObjectDestroyed());
    EXPECT_EQ(chute->getDescentState(), game::PDSNearGround);
    chute->release();
}

} // namespace
