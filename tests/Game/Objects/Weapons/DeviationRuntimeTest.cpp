// The deviation runtimes on a real soldier and firearm: the shared noise
// table, the fire deviation's growth and recovery, stance and zoom
// scaling, the spread of leading and trailing projectiles keyed on the
// applied input's sequence number, and the target model's directions and
// ground points.

#include "AimTestSupport.h"

#include "Core/Math/Random.h"
#include "Game/Objects/Weapons/AimComponents/DeviationCompRuntime.h"
#include "Game/Objects/Weapons/AimComponents/DeviationNoiseTable.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

namespace {

using game::DeviationCompRuntime;
using game::ShotRecord;

// Drives the deviation runtimes through a real firearm and checks numbers worked out by hand. Each
// test configures a gun from script text, takes the runtime from weapon() and then alternates two
// calls: updateDeviation, which settles the current spread from input and stance, and
// onProjectileLaunched, which bends the launched object's velocity and grows the fire deviation.
// The order matters, since a launch uses the spread left by the last update. The spread also
// depends on state outside the weapon, namely the shared noise table and the applied input
// sequence number, so tests that check exact velocities set that number first.
class DeviationRuntimeTest : public aimtest::AimFixture {
protected:
    // Builds the weapon and returns its deviation component. With held false the weapon is in no
    // soldier's hands, and out, when given, receives the firearm itself for tests that go through
    // its own interface.
    DeviationCompRuntime* weapon(bool held = true, game::GenericFireArm** out = nullptr)
    {
        return weaponWith<DeviationCompRuntime, game::IDeviationComp>(game::kIdDeviationComp, held, out);
    }
};

TEST_F(DeviationRuntimeTest, TheNoiseTableIsTheFirstNormalDrawsOfItsSeedAndWraps)
{
    const float* table = game::deviationNoiseTable();
    // The table is fetched before this drain and the local generator is made after it, so a normal
    // left pending by earlier draws cannot shift the comparison by one entry.
    game::drainPendingNormal();
    math::RandomGenerator generator(game::kDeviationNoiseTableSeed);
    for (int i = 0; i < game::kDeviationNoiseTableSize; ++i)
        ASSERT_EQ(table[i], generator.normal()) << i;
    EXPECT_EQ(game::deviationNoiseTable(), table) << "filled once";
    // Indices wrap modulo 1024 in both directions: 1029 gives entry 5 and -1 gives entry 1023. The
    // last check needs a 64-bit index, as 2147483650 lies beyond int and lands on entry 2.
    EXPECT_EQ(game::deviationNoise(1024 + 5), table[5]);
    EXPECT_EQ(game::deviationNoise(-1), table[1023]);
    EXPECT_EQ(game::deviationNoise(0x7fffffffLL + 3), table[(0x7fffffffLL + 3) % 1024]);
}

TEST_F(DeviationRuntimeTest, FireDeviationGrowsPerProjectileToItsLimitAndRecoversWhileIdle)
{
    // setFireDev takes limit, growth per projectile and recovery per idle step. The second case
    // has all three negative and must mirror the first, so the clamp has to work by sign: -1.0 is
    // held at -1.0, then climbs to -0.9.
    struct Case {
        const char* setFireDev;
        std::vector<float> afterShots;
        std::vector<float> afterIdleSteps;
    };
    const Case cases[] = {
        {"2 0.5 0.1", {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}, {1.9f, 1.8f}},
        {"-1 -0.5 -0.1", {-0.5f, -1.0f, -1.0f}, {-0.9f, -0.8f}},
    };
    for (const Case& c : cases) {
        gun("SoldierDeviationComp", std::string("ObjectTemplate.deviation.setFireDev ") + c.setFireDev);
        DeviationCompRuntime* deviation = weapon();
        ASSERT_NE(deviation, nullptr);
        for (float expected : c.afterShots) {
            deviation->onProjectileLaunched(shot(projectile()));
            EXPECT_NEAR(deviation->getFireDeviation(), expected, 1e-6f) << c.setFireDev;
        }
        // The third argument marks the weapon as firing, which holds back the recovery: the first
        // case stays at 2.0 here and drops to 1.9 only on the next, idle step.
        deviation->updateDeviation(idle, false, true);
        EXPECT_NEAR(deviation->getFireDeviation(), c.afterShots.back(), 1e-6f) << "no recovery while firing";
        for (float expected : c.afterIdleSteps) {
            deviation->updateDeviation(idle, false, false);
            EXPECT_NEAR(deviation->getFireDeviation(), expected, 1e-5f) << c.setFireDev;
        }
        // Thirty steps are more than enough: 1.8 needs 18 steps of 0.1 and -0.8 needs 8. The
        // surplus shows that the value does not cross zero and start growing with the opposite
        // sign.
        for (int i = 0; i < 30; ++i)
            deviation->updateDeviation(idle, false, false);
        EXPECT_EQ(deviation->getFireDeviation(), 0.0f) << "the recovery stops at 0: " << c.setFireDev;
    }

    // Without a projectile or a node nothing grows.
    gun("SoldierDeviationComp", "ObjectTemplate.deviation.setFireDev 2 0.5 0.1");
    DeviationCompRuntime* deviation = weapon();
    deviation->onProjectileLaunched(shot(nullptr));
    // This object is created straight from the gun template instead of through projectile(), so it
    // exists but has no node. Together with the null shot above it covers both early exits.
    world::IObject* bare = templates->findTemplate("gun")->createObject();
    made.push_back(bare);
    deviation->onProjectileLaunched(shot(bare));
    EXPECT_EQ(deviation->getFireDeviation(), 0.0f);
}

TEST_F(DeviationRuntimeTest, StanceZoomAndInputScaleTheSoldierDeviation)
{
    // The fire recovery is 0, so the one shot below keeps contributing exactly 1 through the later
    // updates and only stance and zoom change the total.
    gun("SoldierDeviationComp", "ObjectTemplate.deviation.setFireDev 2 1 0\n"
                                "ObjectTemplate.deviation.minDev 1\n"
                                "ObjectTemplate.deviation.devModLie 0.5\n"
                                "ObjectTemplate.deviation.devModZoom 0.25\n"
                                "ObjectTemplate.deviation.setSpeedDev 3 0.5 0.25 0.1\n"
                                "ObjectTemplate.deviation.setTurnDev 10 2 4 0\n"
                                "ObjectTemplate.deviation.setMiscDev 1 0.5 0.1");
    DeviationCompRuntime* deviation = weapon();
    ASSERT_NE(deviation, nullptr);
    // The flag stays false until the first updateDeviation; before that the current deviation has
    // not been computed.
    EXPECT_FALSE(deviation->isDeviationUpdated());
    deviation->onProjectileLaunched(shot(projectile()));
    deviation->updateDeviation(idle, false, false);
    EXPECT_TRUE(deviation->isDeviationUpdated());
    EXPECT_FLOAT_EQ(deviation->getDeviation(), 2.0f) << "standing: floor 1 and fire deviation 1";
    soldier->setPose(2);
    deviation->updateDeviation(idle, false, false);
    EXPECT_FLOAT_EQ(deviation->getDeviation(), 1.0f) << "lying halves the whole deviation";
    EXPECT_FLOAT_EQ(deviation->getMinDeviation(), 0.5f);
    // Standing again isolates the zoom factor: 2 * 0.25 = 0.5. Still lying, the result would be
    // 0.25.
    soldier->setPose(0);
    deviation->setZoomed(2);
    deviation->updateDeviation(idle, false, false);
    EXPECT_FLOAT_EQ(deviation->getDeviation(), 0.5f);
    deviation->setZoomed(0);

    // The throttle adds the same at any amount; the look input scales.
    auto* runtime = static_cast<game::SoldierDeviationCompRuntime*>(deviation);
    io::PlayerInputFrame input;
    input.validMask = (1ull << io::PIThrottle) | (1ull << io::PIMouseLookX);
    for (float throttle : {0.5f, 1.0f}) {
        const float before = runtime->getSpeedDeviation();
        input.values[io::PIThrottle] = throttle;
        // The look value is negative on purpose: its magnitude counts, so 0.5 * 4 adds 2 to the
        // turn deviation.
        input.values[io::PIMouseLookX] = -0.5f;
        const float turnBefore = runtime->getTurnDeviation();
        deviation->updateDeviation(input, false, false);
        EXPECT_FLOAT_EQ(runtime->getSpeedDeviation() - before, 0.5f) << throttle;
        EXPECT_FLOAT_EQ(runtime->getTurnDeviation() - turnBefore, 2.0f) << "half the look speed, half the rate";
    }
    // An axis whose bit is clear does not count, whatever it holds.
    input.validMask = 0;
    input.values[io::PIThrottle] = 1.0f;
    // Two moving steps left the speed deviation at 1.0, and with no valid axis it recovers by 0.1
    // to 0.9. The second argument disturbs the weapon, giving a misc deviation of 0.5 - 0.1 = 0.4.
    // The speed part differs here: a moving step adds its 0.5 without taking off the recovery.
    deviation->updateDeviation(input, true, false);
    EXPECT_FLOAT_EQ(runtime->getSpeedDeviation(), 0.9f);
    EXPECT_FLOAT_EQ(runtime->getMiscDeviation(), 0.4f) << "disturbed: add less recovery";
    // A lowered limit decays by the recovery even while moving.
    run("ObjectTemplate.deviation.setSpeedDev 0.5 0.5 0.25 0.1");
    input.validMask = 1ull << io::PIThrottle;
    deviation->updateDeviation(input, false, false);
    EXPECT_FLOAT_EQ(runtime->getSpeedDeviation(), 0.8f);

    // A weapon in no soldier's hands keeps its other parts frozen.
    DeviationCompRuntime* loose = weapon(false);
    // The throttle bit is still valid and the weapon is disturbed, yet only the floor of 1 from
    // minDev remains.
    loose->updateDeviation(input, true, false);
    EXPECT_FLOAT_EQ(static_cast<game::SoldierDeviationCompRuntime*>(loose)->getSpeedDeviation(), 0.0f);
    EXPECT_FLOAT_EQ(loose->getDeviation(), 1.0f);
}

TEST_F(DeviationRuntimeTest, TheSpreadIsKeyedOnTheInputSequenceAndCarriesTheTrailingOffset)
{
    gun("SoldierDeviationComp", "ObjectTemplate.deviation.minDev 2\n"
                                "ObjectTemplate.deviation.subProjectileDev 0.5");
    DeviationCompRuntime* deviation = weapon();
    deviation->updateDeviation(idle, false, false);
    ASSERT_FLOAT_EQ(deviation->getDeviation(), 2.0f);

    // A leading projectile: up and right from the two entries at the key,
    // scaled by the firearm's projectile speed / 100.
    game::setAppliedInputSequence(1023);
    world::IObject* first = projectile();
    deviation->onProjectileLaunched(shot(first, 0));
    const math::Vec3 v = velocityOf(first);
    EXPECT_FLOAT_EQ(v.y, 2.0f * game::deviationNoise(1023));
    EXPECT_FLOAT_EQ(v.x, 2.0f * game::deviationNoise(0)) << "the key wraps";
    EXPECT_FLOAT_EQ(v.z, 100.0f);
    world::IObject* again = projectile();
    deviation->onProjectileLaunched(shot(again, 0));
    EXPECT_EQ(velocityOf(again).x, v.x) << "one sequence number, one spread";
    EXPECT_EQ(velocityOf(again).y, v.y);

    // A batch of three: two trailing ones use the sub-projectile spread and
    // leave the last one's offset for the next leading projectile.
    game::setAppliedInputSequence(40);
    // Each projectile's index is added to the key: index 1 reads entries 41 and 42, index 2 reads
    // 42 and 43. Trailing offsets do not add up within the batch; the second replaces the first.
    for (int index = 1; index < 3; ++index) {
        world::IObject* trailing = projectile();
        deviation->onProjectileLaunched(shot(trailing, index, true));
        EXPECT_FLOAT_EQ(velocityOf(trailing).y, 0.5f * game::deviationNoise(40 + index));
    }
    EXPECT_FLOAT_EQ(deviation->getTrailingUp(), 0.5f * game::deviationNoise(42));
    EXPECT_FLOAT_EQ(deviation->getTrailingRight(), 0.5f * game::deviationNoise(43));
    // A negative sequence number is a valid key: -7 and -6 wrap to entries 1017 and 1018. The
    // stored trailing offset is added on top of the leading projectile's own spread.
    game::setAppliedInputSequence(-7);
    world::IObject* next = projectile();
    deviation->onProjectileLaunched(shot(next, 0));
    EXPECT_FLOAT_EQ(velocityOf(next).y, 2.0f * game::deviationNoise(-7) + 0.5f * game::deviationNoise(42));
    EXPECT_FLOAT_EQ(velocityOf(next).x, 2.0f * game::deviationNoise(-6) + 0.5f * game::deviationNoise(43));
}

TEST_F(DeviationRuntimeTest, AZoomedSimpleWeaponHasNoSpread)
{
    gun("SimpleDeviationComp", "ObjectTemplate.deviation.minDev 1\n"
                               "ObjectTemplate.deviation.setFireDev 2 0.5 0.1");
    game::GenericFireArm* fireArm = nullptr;
    DeviationCompRuntime* deviation = weapon(true, &fireArm);
    ASSERT_NE(deviation, nullptr);
    // The firearm's launch path takes one update of its own first.
    fireArm->reportLaunchedObject(shot(projectile()));
    EXPECT_TRUE(deviation->isDeviationUpdated());
    EXPECT_FLOAT_EQ(deviation->getFireDeviation(), 0.5f);
    // The holder's input step reaches the deviation through the firearm.
    fireArm->receivePlayerInput(idle, false);
    EXPECT_FLOAT_EQ(deviation->getDeviation(), 1.4f);
    EXPECT_FLOAT_EQ(deviation->getMaxDeviation(), 3.0f);

    deviation->setZoomed(1);
    // Zooming overrides both the floor and the remaining fire deviation, so the launch below must
    // leave the velocity exactly unchanged.
    deviation->updateDeviation(idle, false, false);
    EXPECT_EQ(deviation->getDeviation(), 0.0f);
    world::IObject* zoomed = projectile();
    deviation->onProjectileLaunched(shot(zoomed));
    EXPECT_EQ(velocityOf(zoomed), math::Vec3(0.0f, 0.0f, 100.0f));
    deviation->deactivate(false);
    EXPECT_FALSE(deviation->isZoomed());
}

TEST_F(DeviationRuntimeTest, TargetDeviationAimsAlongStoredDirectionsAndPicksGroundPoints)
{
    gun("TargetDeviationComp", "ObjectTemplate.deviation.radius 0");
    DeviationCompRuntime* deviation = weapon();
    ASSERT_NE(deviation, nullptr);
    // Directions are stored under a key, here 3, and a shot looks its own up by burstCount. Only
    // the direction is replaced: (0, 30, 40) has length 50, so the result is (50, 0, 0).
    deviation->setTargetDirection(math::Vec3(1.0f, 0.0f, 0.0f), 3);
    world::IObject* aimed = projectile(math::Vec3(0.0f, 30.0f, 40.0f));
    ShotRecord record = shot(aimed);
    record.burstCount = 3;
    deviation->onProjectileLaunched(record);
    EXPECT_EQ(velocityOf(aimed), math::Vec3(50.0f, 0.0f, 0.0f)) << "the speed stays";
    world::IObject* lost = projectile();
    record = shot(lost);
    record.burstCount = 4;
    deviation->onProjectileLaunched(record);
    EXPECT_EQ(velocityOf(lost), math::Vec3(0.0f, 0.0f, 0.0f)) << "a key without a direction stops it";
    deviation->updateDeviation(idle, false, false);
    EXPECT_EQ(deviation->getDeviation(), 0.0f);

    const math::Vec3 center(10.0f, 5.0f, -20.0f);
    // With radius 0 there is no room for scatter, so the point falls on the centre horizontally.
    const math::Vec3 point = deviation->getTargetPoint(center, 7);
    EXPECT_FLOAT_EQ(point.x, 10.0f);
    EXPECT_FLOAT_EQ(point.z, -20.0f);

    // Inside the radius, repeatable for one key and tick.
    run("ObjectTemplate.deviation.radius 8");
    const math::Vec3 a = deviation->getTargetPoint(center, 7);
    EXPECT_EQ(deviation->getTargetPoint(center, 7), a);
    // The distance is measured in x and z only, against 8 squared, with a small allowance for
    // float rounding.
    EXPECT_LE((a.x - center.x) * (a.x - center.x) + (a.z - center.z) * (a.z - center.z), 64.0f + 1e-3f);
    EXPECT_NE(deviation->getTargetPoint(center, 8), a);
}

TEST_F(DeviationRuntimeTest, AStrikeAimsTheFireArmThroughItsTargetDeviationAndFireComponent)
{
    gun("TargetDeviationComp", "ObjectTemplate.deviation.radius 8\n"
                               "ObjectTemplate.createComponent MultiFireComp\n"
                               "ObjectTemplate.fire.fireLaunchDelay 2.5");
    game::GenericFireArm* fireArm = nullptr;
    DeviationCompRuntime* deviation = weapon(false, &fireArm);
    ASSERT_NE(deviation, nullptr);
    ASSERT_NE(fireArm, nullptr);
    game::IFireArm& weaponFace = *fireArm;
    EXPECT_FLOAT_EQ(weaponFace.getStrikeDelay(), 2.5f);
    EXPECT_EQ(weaponFace.getLaunchPointCount(), 0) << "a multi-barrel gun without barrels";
    const math::Vec3 center(10.0f, 5.0f, -20.0f);
    // Both calls use the same centre, key and tick, so equality shows that the firearm passes the
    // request on to its deviation component.
    EXPECT_EQ(weaponFace.getLaunchPoint(center, 2), deviation->getTargetPoint(center, 2));

    // The direction handed to the firearm is the one its shot of that key
    // takes.
    weaponFace.setLaunchDirection(math::Vec3(0.0f, 0.6f, 0.8f), 0);
    world::IObject* aimed = projectile(math::Vec3(30.0f, 0.0f, 40.0f));
    ShotRecord record = shot(aimed);
    record.burstCount = 0;
    deviation->onProjectileLaunched(record);
    const math::Vec3 v = velocityOf(aimed);
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.y, 30.0f, 1e-4f);
    EXPECT_NEAR(v.z, 40.0f, 1e-4f);
}

TEST_F(DeviationRuntimeTest, AFireArmWithoutDeviationOrFireComponentAnswersNoStrikeValues)
{
    gun("SimpleDeviationComp", "");
    game::GenericFireArm* fireArm = nullptr;
    ASSERT_NE(weapon(false, &fireArm), nullptr);
    game::IFireArm& weaponFace = *fireArm;
    EXPECT_EQ(weaponFace.getStrikeDelay(), 0.0f);
    EXPECT_EQ(weaponFace.getLaunchPointCount(), 0);
    // The target is nonzero so that the expected zero vector cannot be confused with the target
    // handed back unchanged.
    const math::Vec3 target(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(weaponFace.getLaunchPoint(target, 0), math::Vec3(0.0f, 0.0f, 0.0f))
        << "the simple deviation has no target points";
}

} // namespace
