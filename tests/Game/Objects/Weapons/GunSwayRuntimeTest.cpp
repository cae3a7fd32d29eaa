// The gun sway runtime on a real soldier and firearm: the defaults leave
// the frame alone, the cycles of an axis with their turning points, the
// validity of the look axes, the zoom-only switch, and the stabilizer's
// start, end and restart rules with the stability step.

#include "AimTestSupport.h"

#include "../../../Scene/Object/NeutralPlayer.h"
#include "Game/Objects/Weapons/AimComponents/GunSwayCompRuntime.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using game::DefaultGunSwayCompRuntime;

class StabilizerPlayer final : public worldtest::NeutralPlayer {
public:
    bool hasWeaponStabilizer() override { return stabilizer; }
    bool stabilizer = true;
};

class GunSwayRuntimeTest : public aimtest::AimFixture {
protected:
    DefaultGunSwayCompRuntime* swayWeapon(game::GenericFireArm** out = nullptr)
    {
        game::GenericFireArm* fireArm = nullptr;
        auto* sway = weaponWith<DefaultGunSwayCompRuntime, game::IGunSwayComp>(game::kIdGunSwayComp, true, &fireArm);
        fireArm->setOwner(&player);
        fireArm->select();
        if (out)
            *out = fireArm;
        return sway;
    }
    static io::PlayerInputFrame look(float x, float y)
    {
        io::PlayerInputFrame frame;
        frame.validMask = (1ull << io::PIMouseLookX) | (1ull << io::PIMouseLookY);
        frame.values[io::PIMouseLookX] = x;
        frame.values[io::PIMouseLookY] = y;
        return frame;
    }

    StabilizerPlayer player;
};

TEST_F(GunSwayRuntimeTest, AtTheDefaultsTheFrameNeverChanges)
{
    gun("DefaultGunSwayComp", "");
    game::GenericFireArm* fireArm = nullptr;
    DefaultGunSwayCompRuntime* sway = swayWeapon(&fireArm);
    ASSERT_NE(sway, nullptr);
    for (int i = 0; i < 100; ++i) {
        io::PlayerInputFrame frame = look(0.0f, 0.0f);
        const io::PlayerInputFrame before = frame;
        fireArm->applyGunSway(frame, 1.0f / 30.0f);
        sway->update(1.0f / 30.0f, 0);
        ASSERT_EQ(std::memcmp(frame.values, before.values, sizeof frame.values), 0) << i;
    }
    EXPECT_EQ(sway->getStability(), 1.0f);
}

TEST_F(GunSwayRuntimeTest, AnAxisStepsToItsTurningPointAndBack)
{
    // Pitch: amplitude 1 in 4 steps, one step per frame, amount = step.
    gun("DefaultGunSwayComp", "ObjectTemplate.sway.gunSwayPitchMax 1\n"
                              "ObjectTemplate.sway.gunSwayPitchSteps 4\n"
                              "ObjectTemplate.sway.gunSwayPitchFactor 1");
    DefaultGunSwayCompRuntime* sway = swayWeapon();
    std::vector<float> pitch;
    for (int i = 0; i < 9; ++i) {
        io::PlayerInputFrame frame = look(0.0f, 0.0f);
        sway->updateSway(frame, 1.0f);
        pitch.push_back(frame.values[io::PIMouseLookY]);
        EXPECT_EQ(frame.values[io::PIMouseLookX], 0.0f) << "the sideways axis is off";
    }
    // Four steps up, the turn, four steps back; the cycle ends after 8.
    EXPECT_EQ(pitch, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, -0.25f, -0.25f, -0.25f, -0.25f, pitch[8]}));

    // A larger look movement is left alone; an axis missing from the mask
    // is never written, though the travel goes on.
    io::PlayerInputFrame strong = look(0.0f, 0.9f);
    sway->updateSway(strong, 1.0f);
    EXPECT_EQ(strong.values[io::PIMouseLookY], 0.9f);
    io::PlayerInputFrame missing;
    missing.values[io::PIMouseLookY] = 0.0f;
    const float travel = sway->getPitchTravel();
    sway->updateSway(missing, 1.0f);
    EXPECT_EQ(missing.values[io::PIMouseLookY], 0.0f);
    EXPECT_NE(sway->getPitchTravel(), travel);

    // A positive amplitude with no steps counts as switched off.
    run("ObjectTemplate.sway.gunSwayPitchSteps 0");
    io::PlayerInputFrame off = look(0.0f, 0.0f);
    sway->updateSway(off, 1.0f);
    EXPECT_EQ(off.values[io::PIMouseLookY], 0.0f);
    EXPECT_EQ(sway->getPitchTravel(), 0.0f);

    // Zoom only: an unzoomed weapon is left alone entirely.
    run("ObjectTemplate.sway.gunSwayPitchSteps 4\nObjectTemplate.sway.gunSwayUseZoom 1");
    io::PlayerInputFrame unzoomed = look(0.0f, 0.0f);
    sway->updateSway(unzoomed, 1.0f);
    EXPECT_EQ(unzoomed.values[io::PIMouseLookY], 0.0f);
}

TEST_F(GunSwayRuntimeTest, TheStabilizerStartsAtZeroEndsOnReleaseAndRestartsOnlyAfterReturningToZero)
{
    gun("DefaultGunSwayComp", "ObjectTemplate.sway.stabilityTime 1\n"
                              "ObjectTemplate.sway.stabilityDuration 2\n"
                              "ObjectTemplate.sway.stabilityDurationRecoverTime 1\n"
                              "ObjectTemplate.sway.stabilityRecoverTime 1");
    DefaultGunSwayCompRuntime* sway = swayWeapon();
    io::PlayerInputFrame held;
    held.validMask = 1ull << io::PISprint;
    held.values[io::PISprint] = 1.0f;
    io::PlayerInputFrame released;
    const auto frame = [&](io::PlayerInputFrame input, float dt) {
        sway->updateSway(input, dt);
        sway->update(dt, 0);
    };

    frame(held, 0.5f);
    EXPECT_TRUE(sway->isStabilizing());
    EXPECT_FLOAT_EQ(sway->getStability(), 0.5f);
    EXPECT_FLOAT_EQ(sway->getStabilizerTime(), 0.25f) << "dt over the duration";
    frame(released, 0.1f);
    EXPECT_FALSE(sway->isStabilizing()) << "released: over at once";
    frame(held, 0.1f);
    EXPECT_FALSE(sway->isStabilizing()) << "only from a stabilizer time of 0";
    frame(released, 1.0f);
    EXPECT_EQ(sway->getStabilizerTime(), 0.0f);
    frame(held, 0.1f);
    EXPECT_FALSE(sway->isStabilizing()) << "the release came before the return to 0";
    frame(released, 0.1f);
    frame(held, 0.1f);
    EXPECT_TRUE(sway->isStabilizing());

    // Held through the ceiling (duration x duration seconds) it ends and
    // does not start again until released and back at 0.
    for (int i = 0; i < 60; ++i)
        frame(held, 0.1f);
    EXPECT_FALSE(sway->isStabilizing());
    EXPECT_FLOAT_EQ(sway->getStabilizerTime(), 0.0f) << "it fell back while the key was held";
    frame(held, 0.1f);
    EXPECT_FALSE(sway->isStabilizing()) << "the latch holds until a release";
    frame(released, 0.1f);
    frame(held, 0.1f);
    EXPECT_TRUE(sway->isStabilizing());

    // Without the bonus the stabilizer members keep their values.
    player.stabilizer = false;
    frame(released, 0.1f);
    EXPECT_TRUE(sway->isStabilizing());
}

TEST_F(GunSwayRuntimeTest, ZeroTimesEndTheirPhaseAtOnce)
{
    gun("DefaultGunSwayComp", "ObjectTemplate.sway.stabilityDuration 1");
    DefaultGunSwayCompRuntime* sway = swayWeapon();
    io::PlayerInputFrame held;
    held.validMask = 1ull << io::PISprint;
    held.values[io::PISprint] = 1.0f;
    sway->updateSway(held, 0.0f);
    sway->update(0.0f, 0);
    EXPECT_EQ(sway->getStability(), 1.0f) << "no time passed";
    sway->update(1.0f / 30.0f, 0);
    EXPECT_EQ(sway->getStability(), 0.0f) << "stabilityTime 0";
    io::PlayerInputFrame released;
    sway->updateSway(released, 1.0f / 30.0f);
    sway->update(1.0f / 30.0f, 0);
    EXPECT_EQ(sway->getStability(), 1.0f) << "stabilityRecoverTime 0";
    EXPECT_EQ(sway->getStabilizerTime(), 0.0f) << "stabilityDurationRecoverTime 0";

    // Without a duration the stabilizer never runs (its time is at the
    // ceiling from the start) and the fraction answers 0.
    run("ObjectTemplate.sway.stabilityDuration 0");
    sway->updateSway(released, 1.0f / 30.0f);
    sway->updateSway(held, 1.0f / 30.0f);
    sway->update(1.0f / 30.0f, 0);
    EXPECT_FALSE(sway->isStabilizing());
    EXPECT_EQ(sway->getStabilityFraction(), 0.0f);
}

} // namespace
