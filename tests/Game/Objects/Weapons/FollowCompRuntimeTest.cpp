// The per-projectile follow: the turn per update within the yaw and pitch
// limits, the whole turn of a magnetic follow handed a fresh target, no
// turn toward a target behind, the end of the follow time, and the
// predestined follow that never steers.

#include "ProjectileTestSupport.h"

#include "Game/Objects/Weapons/ProjectileComponents/FollowCompRuntime.h"

#include <cmath>

namespace projectiletest {
namespace {

// Degrees in one radian, 180 / pi. Dividing by it prepares angles for sin and cos, multiplying
// turns atan2 and asin results back into degrees.
constexpr float kFollowTestDegrees = 57.29578f;

// The tests share one sequence: run a template script, launch a projectile with missile(), hand
// its follow a target, call update() and read the resulting orientation. The script has to run
// before missile(), since the projectile is made from what it sets up.
class FollowCompRuntimeTest : public ProjectileFixture {
protected:
    static game::IFollowComp* followOf(world::IObject* projectile)
    {
        // A null extension stays null through the cast, so a test can assert on the result to
        // detect a missing component.
        return static_cast<game::IFollowComp*>(
            projectile->getExtension(game::kIdProjFollowComp, game::kIdProjFollowComp));
    }
    // A launched projectile at the origin looking along +z at 100 units/s.
    game::GenericProjectile* missile()
    {
        game::GenericProjectile* projectile = makeProjectile();
        projectile->launch();
        // Set after launch() so that 100 units/s along +z is the last velocity written.
        nodeOf(projectile)->setVelocity(math::Vec3(0.0f, 0.0f, 100.0f));
        return projectile;
    }
    // A still target in the direction yaw degrees right and pitch degrees
    // up of +z, 100 away.
    world::IObject* targetAt(float yawDegrees, float pitchDegrees)
    {
        // The target is itself a projectile, but never launched. Tests that need it to move give
        // its node a velocity.
        game::GenericProjectile* target = makeProjectile();
        const float yaw = yawDegrees / kFollowTestDegrees;
        const float pitch = pitchDegrees / kFollowTestDegrees;
        // Spherical to Cartesian at radius 100: yaw 10, pitch 0 gives about (17.4, 0, 98.5), while
        // yaw 170 gives a z of about -98.5, which is behind the projectile.
        target->setAbsolutePosition(math::Vec3(std::sin(yaw) * std::cos(pitch) * 100.0f, std::sin(pitch) * 100.0f,
                                               std::cos(yaw) * std::cos(pitch) * 100.0f));
        return target;
    }
    // The angles the orientation turned right and up from +z, in degrees.
    static void turned(game::IFollowComp* follow, float& right, float& up)
    {
        const math::Vec3 forward = follow->getOrientation()->getRow(2);
        // atan2 keeps the quadrant, so a turn past 90 degrees would still read correctly. The asin
        // below needs the forward row to have unit length.
        right = std::atan2(forward.x, forward.z) * kFollowTestDegrees;
        up = std::asin(forward.y) * kFollowTestDegrees;
    }
};

TEST_F(FollowCompRuntimeTest, TheTurnPerUpdateIsLimitedUnlessMagneticWithAFreshTarget)
{
    // With no limits in the script each axis turns at most 1 degree per update. The fourth case
    // lies inside that limit and is reached exactly, without overshoot. The fifth shows the two
    // axes limited separately, the last a magnetic turn of 10 that ignores the limit.
    const struct {
        const char* script;
        float yaw, pitch;   // where the target is
        float right, up;    // the turn
    } cases[] = {
        {"", 10.0f, 0.0f, 1.0f, 0.0f},
        {"", -10.0f, 0.0f, -1.0f, 0.0f},
        {"", 0.0f, 10.0f, 0.0f, 1.0f},
        {"", 0.5f, -0.3f, 0.5f, -0.3f},
        {"ObjectTemplate.follow.maxYaw 3\nObjectTemplate.follow.maxPitch 2\n", 10.0f, 10.0f, 3.0f, 2.0f},
        {"ObjectTemplate.follow.magneticBehaviour 1\n", 10.0f, 0.0f, 10.0f, 0.0f},
    };
    for (const auto& c : cases) {
        run(std::string("ObjectTemplate.createComponent DefaultFollowComp\n") + c.script);
        game::GenericProjectile* projectile = missile();
        game::IFollowComp* follow = followOf(projectile);
        ASSERT_NE(follow, nullptr);
        follow->setTarget(targetAt(c.yaw, c.pitch));
        ASSERT_TRUE(follow->update(1.0f / 30.0f, 0)) << c.script << c.yaw;
        float right = 0.0f, up = 0.0f;
        turned(follow, right, up);
        EXPECT_NEAR(right, c.right, 0.05f) << c.script << c.yaw << " " << c.pitch;
        EXPECT_NEAR(up, c.up, 0.05f) << c.script << c.yaw << " " << c.pitch;
        // Row 0 is the sideways axis. A zero y keeps it level, which matters most in the case that
        // yaws and pitches at once.
        EXPECT_NEAR(follow->getOrientation()->getRow(0).y, 0.0f, 1e-5f) << "no roll";
    }
}

TEST_F(FollowCompRuntimeTest, AMagneticFollowTurnsWhollyOnlyOnceForTheSameTarget)
{
    run("ObjectTemplate.createComponent DefaultFollowComp\nObjectTemplate.follow.magneticBehaviour 1\n");
    game::IFollowComp* follow = followOf(missile());
    world::IObject* target = targetAt(10.0f, 0.0f);
    follow->setTarget(target);
    // This update uses up the whole turn that the fresh target allows.
    follow->update(1.0f / 30.0f, 0);
    follow->setTarget(target);
    ASSERT_TRUE(follow->update(1.0f / 30.0f, 0));
    float right = 0.0f, up = 0.0f;
    turned(follow, right, up);
    // The result is 1 and not 10 because the turn is measured from the projectile's own heading,
    // still +z, and doesn't build on the previous orientation.
    EXPECT_NEAR(right, 1.0f, 0.05f) << "the same target again: the limit applies";
    follow->setTarget(targetAt(-10.0f, 0.0f));
    follow->update(1.0f / 30.0f, 0);
    turned(follow, right, up);
    EXPECT_NEAR(right, -10.0f, 0.05f) << "a new target: the whole turn";
}

TEST_F(FollowCompRuntimeTest, ATargetBehindTurnsOnlyAMagneticFollow)
{
    run("ObjectTemplate.createComponent DefaultFollowComp\n");
    game::IFollowComp* plain = followOf(missile());
    plain->setTarget(targetAt(170.0f, 0.0f));
    EXPECT_FALSE(plain->update(1.0f / 30.0f, 0));
    run("ObjectTemplate.follow.magneticBehaviour 1\nObjectTemplate.follow.maxYaw 5\n");
    game::IFollowComp* magnetic = followOf(missile());
    magnetic->setTarget(targetAt(170.0f, 0.0f));
    ASSERT_TRUE(magnetic->update(1.0f / 30.0f, 0));
    float right = 0.0f, up = 0.0f;
    turned(magnetic, right, up);
    // Being magnetic with a fresh target does not lift the limit here: the turn is 5 degrees, not
    // 170.
    EXPECT_NEAR(right, 5.0f, 0.05f) << "the full limit toward the target's side";
}

TEST_F(FollowCompRuntimeTest, TheStartTickTheFollowTimeAndALostTargetEndSteering)
{
    run("ObjectTemplate.createComponent DefaultFollowComp\nObjectTemplate.follow.followTime 1\n");
    game::GenericProjectile* projectile = missile();
    game::IFollowComp* follow = followOf(projectile);
    world::IObject* target = targetAt(10.0f, 0.0f);
    follow->setTarget(target);
    follow->setStartTick(5);
    core::setTick(4);
    EXPECT_FALSE(follow->update(1.0f / 30.0f, 0)) << "before the start tick";
    core::setTick(5);
    EXPECT_TRUE(follow->update(1.0f / 30.0f, 0));
    // At 1/30 s per tick a follow time of 1 lasts 30 ticks, so a follow started at tick 5 is over
    // by tick 36.
    core::setTick(36);
    follow->setTarget(nullptr);
    EXPECT_TRUE(follow->update(1.0f / 30.0f, 0)) << "after the follow time: coasting, no target needed";
    // The existing follow picks up the changed template value. Zero means no time limit, so the
    // coasting ends and the missing target decides the result again.
    run("ObjectTemplate.follow.followTime 0\n");
    EXPECT_FALSE(follow->update(1.0f / 30.0f, 0)) << "no target";
    follow->setTarget(target);
    // The follow is not told to drop the target; it has to notice the deletion itself. The local
    // pointer must not be used after this.
    objects->deleteObject(target);
    EXPECT_FALSE(follow->update(1.0f / 30.0f, 0)) << "a destroyed target counts as none";
    EXPECT_EQ(follow->getTarget(), nullptr);
}

TEST_F(FollowCompRuntimeTest, TheTargetSpeedIsTakenOnceTheTargetPassesTheArmingSpeed)
{
    run("ObjectTemplate.createComponent DefaultFollowComp\nObjectTemplate.follow.useTargetSpeed 0.5\n"
        "ObjectTemplate.follow.armingSpeed 10\nObjectTemplate.follow.speedModifier 2\n");
    game::IFollowComp* follow = followOf(missile());
    world::IObject* target = targetAt(10.0f, 0.0f);
    follow->setTarget(target);
    nodeOf(target)->setVelocity(math::Vec3(5.0f, 0.0f, 0.0f));
    follow->update(1.0f / 30.0f, 0);
    EXPECT_FLOAT_EQ(follow->getTargetSpeed(), 5.0f) << "below the arming speed: unmodified";
    nodeOf(target)->setVelocity(math::Vec3(20.0f, 0.0f, 0.0f));
    follow->update(1.0f / 30.0f, 0);
    EXPECT_FLOAT_EQ(follow->getSpeedModifier(), 2.0f);
    // 20 times the modifier 2. The 0.5 given to useTargetSpeed scales neither expected speed, it
    // only switches the feature on.
    EXPECT_FLOAT_EQ(follow->getTargetSpeed(), 40.0f);
    run("ObjectTemplate.follow.useTargetSpeed 0\n");
    // -1 reports that no target speed applies, even though the target is still moving at 20.
    EXPECT_FLOAT_EQ(follow->getTargetSpeed(), -1.0f);
}

TEST_F(FollowCompRuntimeTest, ThePredestinedFollowHoldsItsTargetAndNeverSteers)
{
    run("ObjectTemplate.createComponent PreDestinedFollowComp\n");
    game::IFollowComp* follow = followOf(missile());
    ASSERT_NE(follow, nullptr);
    EXPECT_FALSE(follow->update(1.0f / 30.0f, 0));
    follow->setTarget(targetAt(10.0f, 0.0f));
    follow->setStartTick(3);
    core::setTick(2);
    EXPECT_FALSE(follow->update(1.0f / 30.0f, 0));
    core::setTick(3);
    EXPECT_TRUE(follow->update(1.0f / 30.0f, 0));
    // A true update() does not guarantee an orientation, so callers have to check for null before
    // using it.
    EXPECT_EQ(follow->getOrientation(), nullptr);
    EXPECT_FLOAT_EQ(follow->getTargetSpeed(), -1.0f);
    // Launching clears the target, so one set before onLaunch() is lost.
    follow->onLaunch();
    EXPECT_EQ(follow->getTarget(), nullptr);
}

} // namespace
} // namespace projectiletest
