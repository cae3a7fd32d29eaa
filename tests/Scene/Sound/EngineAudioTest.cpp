// The engine audio component's RPM model, the bindings of its sounds and
// the rotation sound's switching, on logging sound doubles.

#include "LoggingSound.h"

#include "Core/Math/Random.h"
#include "Core/Vars.h"
#include "Scene/Sound/EngineAudioComponent.h"
#include "Scene/Sound/RotationSoundComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

constexpr float kNewScale = 0.9090909f;

class EngineAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        smoothTime = core::Vars::getFloat("engine-sound-smooth-time", 0.1f);
        saved = *smoothTime;
    }
    void TearDown() override { *smoothTime = saved; }

    // A component on the settings with the given style, reading rpm and
    // gear, with the clock fixed at clockValue.
    std::unique_ptr<sound::EngineAudioComponent> make(bool newStyle, bool withSounds = false)
    {
        settings.newStyleAudio = newStyle;
        auto c = std::make_unique<sound::EngineAudioComponent>(
            nullptr, nullptr, &settings, &rpm, &gear, [this, withSounds](const char* name) -> sound::ISound* {
                return withSounds ? sounds.make(name) : nullptr;
            });
        c->setSources({&random, [this] { return clockValue; }});
        return c;
    }
    // The sway part of a new-style output at zero smoothing time.
    float swayOf(const sound::EngineAudioComponent& c) const { return c.getOutput(0) / kNewScale - rpm; }

    float* smoothTime = nullptr;
    float saved = 0.0f;
    sound::EngineAudioSettings settings;
    float rpm = 0.0f;
    int gear = 1;
    double clockValue = 0.1;
    math::RandomGenerator random{777};
    soundtest::LoggingSounds sounds;
};

TEST_F(EngineAudioTest, TheOldStyleMappingScalesTheRpmAndSilencesTheSmallest)
{
    const struct {
        float rpm;
        float output;
    } cases[] = {{-0.6f, 0.5f}, {0.0001f, 0.0f}, {1.0f, 0.8333333f}, {2.0f, 1.0f}, {NAN, 0.0f}, {INFINITY, 0.0f}};
    for (const auto& k : cases) {
        rpm = k.rpm;
        auto c = make(false);
        c->update(true, 1.0f, -2);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c->getOutput(i), k.output, 1e-6f) << k.rpm;
    }
}

TEST_F(EngineAudioTest, TheSwayFollowsGearChanges)
{
    // Zero smoothing time: the output is the target, sway + |rpm|.
    *smoothTime = 0.0f;
    rpm = 0.5f;
    // A fresh change up to gear 2 with input: the full amplitude.
    gear = 2;
    auto up = make(true);
    up->update(true, 0.0f, -2);
    const float full = swayOf(*up);
    ASSERT_GT(std::fabs(full), 0.005f);
    EXPECT_NEAR(up->getSwayTime(), 0.7f, 1e-6f);

    // From 3 down to 2: half of it, input or not.
    for (bool input : {true, false}) {
        gear = 3;
        auto down = make(true);
        down->update(input, 0.0f, -2);
        gear = 2;
        down->update(input, 0.0f, -2);
        EXPECT_NEAR(swayOf(*down), 0.5f * full, 1e-5f) << input;
    }

    // A change up without input: no sway.
    gear = 1;
    auto quiet = make(true);
    quiet->update(false, 0.0f, -2);
    gear = 2;
    quiet->update(false, 0.0f, -2);
    EXPECT_NEAR(swayOf(*quiet), 0.0f, 1e-6f);

    // The sway time runs out after 0.7 s of steps in one gear: 21 steps
    // leave it just above 0, the 22nd takes it below and the sway ends.
    auto held = make(true);
    for (int i = 0; i < 22; ++i)
        held->update(true, 0.0f, -2);
    EXPECT_GT(held->getSwayTime(), -1.0f / 30.0f);
    EXPECT_LT(held->getSwayTime(), 0.0f);
    EXPECT_NEAR(held->getOutput(0), rpm * kNewScale, 1e-6f);
}

TEST_F(EngineAudioTest, TheLoadFollowsTheThrottleAndCrossFadesTheRpmSounds)
{
    *smoothTime = 0.0f;
    auto c = make(true, true);
    const struct {
        bool input;
        float throttle;
        float load;
    } steps[] = {{true, 1.0f, 0.2f}, {true, 1.0f, 0.4f}, {true, 0.5f, 0.5f}, {false, 1.0f, 0.3f}, {false, 1.0f, 0.1f},
                 {false, 1.0f, 0.0f}, {true, NAN, 0.0f}};
    for (const auto& s : steps) {
        c->update(s.input, s.throttle, -2);
        EXPECT_NEAR(c->getLoad(), s.load, 1e-6f);
        EXPECT_NEAR(c->getModulator(1).scale, 1.0f - s.load, 1e-6f);
        EXPECT_NEAR(c->getModulator(2).scale, s.load, 1e-6f);
    }
}

TEST_F(EngineAudioTest, TheWobbleDrawsFromTheGeneratorOnlyWithThrottle)
{
    rpm = 0.2f;
    auto c = make(true);
    const std::int32_t before = random.getState();
    c->update(true, 0.0f, -2);
    c->update(false, 1.0f, -2);
    EXPECT_EQ(random.getState(), before);
    EXPECT_EQ(c->getWobble(), 0.0f);
    // With throttle: two draws; the wobble lies in -0.3 peak .. peak, and a
    // negative contact other than -2 lifts it by 0.3.
    const float peak = 0.06f * (6.5f / (0.2f * 5.0f + 1.0f)) * 1.0f;
    c->update(true, 1.0f, -2);
    EXPECT_NE(random.getState(), before);
    EXPECT_GE(c->getWobble(), -0.3f * peak);
    EXPECT_LE(c->getWobble(), peak);
    math::RandomGenerator replay{before};
    EXPECT_NEAR(c->getWobble(), replay.uniform(-0.3f * peak, peak), 1e-7f);
    auto lifted = make(true);
    random.setState(before);
    lifted->update(true, 1.0f, -1);
    EXPECT_NEAR(lifted->getWobble(), c->getWobble() + 0.3f, 1e-6f);
}

TEST_F(EngineAudioTest, ScriptSmoothingTimesThatAreNoTimeSmoothNothingAndOutputsStayInRange)
{
    rpm = 0.7f;
    for (float time : {0.0f, -1.0f, NAN, INFINITY}) {
        *smoothTime = time;
        auto c = make(true);
        c->update(false, 0.0f, -2);
        for (int i = 0; i < 30; ++i)
            c->update(false, 0.0f, -2);
        EXPECT_NEAR(c->getOutput(0), rpm * kNewScale, 1e-6f) << time;
    }
    // Hostile tweak values keep every output finite in 0..1.
    *smoothTime = 0.1f;
    settings.swayAmplitudeFirst = 1e30f;
    settings.swayFrequencyFirst = NAN;
    settings.materialTweak = INFINITY;
    for (float r : {0.0f, 5.0f, -3.0f}) {
        rpm = r;
        auto c = make(true);
        for (int i = 0; i < 40; ++i) {
            gear = i % 7 - 1;
            c->update(i % 2 == 0, 1.0f, i % 3 - 3);
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(std::isfinite(c->getOutput(k)));
                EXPECT_GE(c->getOutput(k), 0.0f);
                EXPECT_LE(c->getOutput(k), 1.0f);
            }
        }
    }
}

TEST_F(EngineAudioTest, TheSoundsAreBoundStartedAndStopped)
{
    auto c = make(true, true);
    ASSERT_EQ(sounds.all.size(), 4u);
    std::map<std::string, soundtest::LoggingSound*> s;
    for (auto& one : sounds.all)
        s[one->name] = one.get();
    // Rpm1 and Rpm2 get stop type 0; the idle and rpm sounds are bound to
    // their modulator and output, every sound is placed by the component.
    EXPECT_EQ(s["Rpm1"]->data.stopType, 0);
    EXPECT_EQ(s["Rpm2"]->data.stopType, 0);
    EXPECT_EQ(s["Idle"]->data.stopType, -1);
    const char* bound[] = {"Idle", "Rpm1", "Rpm2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[bound[i]]->volumeParameters, &c->getModulator(i)) << bound[i];
        EXPECT_EQ(s[bound[i]]->volume, s[bound[i]]->pitch) << bound[i];
        ASSERT_NE(s[bound[i]]->pitch, nullptr) << bound[i];
    }
    EXPECT_EQ(s["Load"]->volume, nullptr);
    for (auto& one : sounds.all)
        EXPECT_EQ(one->provider, c.get()) << one->name;

    // A start plays all four and sets or clears the idle flag.
    c->setRunning(true, false, false);
    for (auto& one : sounds.all)
        EXPECT_EQ(one->plays, 1) << one->name;
    EXPECT_EQ(s["Idle"]->flags & 0x200, 0x200);
    // Running already: a second start does nothing.
    c->setRunning(true, false, true);
    EXPECT_EQ(s["Idle"]->plays, 1);
    // A gear change plays "Load"; the idle output follows the model.
    rpm = 0.5f;
    c->update(false, 0.0f, -2);
    EXPECT_EQ(s["Load"]->plays, 2);
    EXPECT_EQ(*s["Idle"]->volume, c->getOutput(0));
    EXPECT_GT(*s["Idle"]->volume, 0.0f);

    // A stop by fade: idle bound to a constant 0, the playing sounds fade.
    c->setRunning(false, true, false);
    EXPECT_EQ(*s["Idle"]->volume, 0.0f);
    EXPECT_EQ(*s["Idle"]->pitch, 0.0f);
    for (auto& one : sounds.all)
        EXPECT_EQ(one->stopLoopings, 1) << one->name;
    // The next start resets the model and clears the idle flag when asked.
    c->setRunning(true, false, true);
    EXPECT_EQ(s["Idle"]->flags & 0x200, 0);
    EXPECT_EQ(c->getSmoothed(), 0.0f);
    EXPECT_EQ(c->getLastGear(), 0);
    EXPECT_EQ(*s["Idle"]->volume, c->getOutput(0));
    // A hard stop.
    c->setRunning(false, false, false);
    for (auto& one : sounds.all)
        EXPECT_EQ(one->stops, 1) << one->name;

    // Destruction releases the four references.
    c.reset();
    for (auto& one : sounds.all)
        EXPECT_EQ(one->refs, 0) << one->name;
}

// The float rotation speed whose value is exactly the threshold.
float speedFor(float value)
{
    constexpr float k = 0.0572957769f;
    float speed = value / k;
    for (int i = 0; i < 64 && std::fabs(speed * k) != value; ++i)
        speed = std::nextafter(speed, std::fabs(speed * k) < value ? INFINITY : 0.0f);
    return speed;
}

TEST(RotationSoundTest, TheSoundStartsAboveAndStopsBelowItsThresholds)
{
    soundtest::LoggingSounds sounds;
    soundtest::LoggingSound* s = sounds.make("Rotation");
    {
        sound::RotationSoundComponent c(nullptr, s);
        EXPECT_EQ(s->volume, s->pitch);
        ASSERT_EQ(std::fabs(speedFor(0.05f) * 0.0572957769f), 0.05f);
        ASSERT_EQ(std::fabs(speedFor(0.02f) * 0.0572957769f), 0.02f);
        const struct {
            float speed;
            bool playing;
            int plays, stops;
        } steps[] = {
            {speedFor(0.05f), false, 0, 0}, {-speedFor(0.05f) * 1.001f, true, 1, 0}, {speedFor(0.02f), true, 1, 0},
            {speedFor(0.02f) * 0.99f, false, 1, 1}, {1e9f, true, 2, 1}, {NAN, false, 2, 2},
        };
        for (const auto& k : steps) {
            c.update(k.speed);
            EXPECT_EQ(s->playing, k.playing) << k.speed;
            EXPECT_EQ(s->plays, k.plays) << k.speed;
            EXPECT_EQ(s->stops, k.stops) << k.speed;
            EXPECT_GE(*s->volume, 0.0f);
            EXPECT_LE(*s->volume, 1.0f);
        }
    }
    EXPECT_EQ(s->refs, 0);
    // Without a sound the component does nothing.
    sound::RotationSoundComponent none(nullptr, nullptr);
    none.update(100.0f);
    EXPECT_EQ(none.getValue(), 0.0f);
}

} // namespace
