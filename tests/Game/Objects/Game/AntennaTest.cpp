// The antenna: its template commands, skeleton and save; the sway of one
// antenna over time (standing still, pushed sideways, turning its heading
// the short way); and the object posing its two bones for a visual instance.

#include "SoldierTestSupport.h"

#include "Animation/BoneAnimation/Skeleton.h"
#include "Game/Objects/Game/AntennaObject.h"
#include "Game/Objects/Game/AntennaObjectTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::AntennaObjectTemplate;
using game::AntennaSway;
using game::AntennaSwaySettings;

math::Mat4 antennaTestAt(const math::Vec3& position)
{
    math::Mat4 m;
    m.setTranslation(position);
    return m;
}

TEST(AntennaSwayStep, StandingStillAndZeroTimeChangeNothing)
{
    const AntennaSwaySettings settings;
    AntennaSway s;
    const math::Mat4 at = antennaTestAt(math::Vec3(3.0f, 1.0f, -2.0f));
    float wobble = 1.0f;
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(game::stepAntennaSway(s, settings, at, 1.0f / 30.0f, wobble));
    EXPECT_EQ(s.swayX, 0.0f);
    EXPECT_EQ(s.swayZ, 0.0f);
    EXPECT_EQ(s.heading, 0.0f);
    EXPECT_EQ(wobble, 0.0f);

    // dt 0 (or one at the float epsilon) leaves the state as it was, even
    // after the object moved.
    s.swayX = 5.0f;
    s.heading = 30.0f;
    const AntennaSway before = s;
    for (float dt : {0.0f, 1.1920929e-7f, -0.1f}) {
        EXPECT_FALSE(game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(9.0f, 0.0f, 0.0f)), dt, wobble));
        EXPECT_EQ(s.swayX, before.swayX);
        EXPECT_EQ(s.heading, before.heading);
        EXPECT_EQ(s.lastPosition.x, before.lastPosition.x);
    }
}

TEST(AntennaSwayStep, ASidewaysPushStaysWithinTheLimitAndSettles)
{
    const AntennaSwaySettings settings;
    AntennaSway s;
    const float dt = 1.0f / 30.0f;
    float wobble = 0.0f;
    game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(1.0f, 0.0f, 0.0f)), dt, wobble);
    // A sudden move of 3 units sideways in one frame, then standing still.
    game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(4.0f, 0.0f, 0.0f)), dt, wobble);
    float largest = 0.0f;
    for (int i = 0; i < 3000; ++i) {
        game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(4.0f, 0.0f, 0.0f)), dt, wobble);
        largest = std::max(largest, std::fabs(s.swayZ));
        ASSERT_LE(std::fabs(s.swayZ), 45.0f) << i;
    }
    EXPECT_GT(largest, 1.0f) << "the push bends the antenna about z";
    EXPECT_EQ(s.swayX, 0.0f);
    EXPECT_EQ(s.swayZ, 0.0f) << "small values snap to 0";
    EXPECT_EQ(s.swayRateZ, 0.0f);
}

TEST(AntennaSwayStep, HeadingTurnsTowardTheSwayDirection)
{
    const AntennaSwaySettings settings;
    const math::Mat4 at = antennaTestAt(math::Vec3(1.0f, 0.0f, 0.0f));
    float wobble = 0.0f;
    // swayX 10, swayZ 0: the target is acos(-1) = 180 degrees; a step of
    // 2 * d * dt, or the target when that would overshoot.
    struct {
        float heading;
        float dt;
        float expected;
    } cases[] = {{0.0f, 0.1f, 36.0f}, {170.0f, 0.1f, 172.0f}, {0.0f, 1.0f, 180.0f}};
    for (const auto& c : cases) {
        AntennaSway s;
        s.lastPosition = math::Vec3(1.0f, 0.0f, 0.0f);
        s.swayX = 10.0f;
        s.swayRateX = 10.0f * settings.stiffness; // holds swayX at 10
        s.heading = c.heading;
        game::stepAntennaSway(s, settings, at, c.dt, wobble);
        EXPECT_NEAR(s.swayX, 10.0f, 1e-3f);
        EXPECT_NEAR(s.heading, c.expected, 1e-3f) << c.heading << " " << c.dt;
    }

    // From 350 toward 10 the heading goes up through 360 and wraps.
    AntennaSway s;
    s.lastPosition = math::Vec3(1.0f, 0.0f, 0.0f);
    s.swayX = -1.0f;
    s.swayZ = -0.2f;
    // (swayX, -swayZ) normalised gives h = acos(-hx), about 11.3 degrees.
    s.heading = 350.0f;
    AntennaSway wrapped = s;
    game::stepAntennaSway(s, settings, at, 0.01f, wobble);
    EXPECT_GT(s.heading, 350.0f) << "turned up toward 360, not back down";
    EXPECT_LT(s.heading, 360.0f);
    game::stepAntennaSway(wrapped, settings, at, 0.02f, wobble);
    EXPECT_GT(wrapped.heading, 0.0f) << "through 360 and wrapped";
    EXPECT_LT(wrapped.heading, 20.0f);
}

TEST(AntennaSwayStep, ContentTuningNeverLeavesTheLimitsOrFiniteValues)
{
    // A negative limit counts as its size; tuning that overflows the spring
    // keeps the last finite state.
    struct {
        math::Vec2 limit;
        float stiffness;
        float accelerationFactor;
    } cases[] = {{{-20.0f, -20.0f}, 1.0f, 1.0f}, {{3e38f, 3e38f}, 3e38f, 3e38f}, {{45.0f, 45.0f}, -3e38f, 1.0f}};
    for (const auto& c : cases) {
        AntennaSwaySettings settings;
        settings.maxSwayAngle = c.limit;
        settings.stiffness = c.stiffness;
        settings.accelerationFactor = c.accelerationFactor;
        AntennaSway s;
        float wobble = 0.0f;
        for (int i = 0; i < 200; ++i) {
            const float x = (i % 2 ? 1.0f : 5.0f);
            game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(x, 0.0f, x)), 1.0f / 30.0f, wobble);
            ASSERT_TRUE(std::isfinite(s.swayX) && std::isfinite(s.swayZ) && std::isfinite(s.heading) &&
                        std::isfinite(wobble))
                << c.stiffness << " step " << i;
            ASSERT_LE(std::fabs(s.swayX), std::fabs(c.limit.x));
            ASSERT_LE(std::fabs(s.swayZ), std::fabs(c.limit.y));
        }
    }
}

TEST(AntennaSwayStep, MovingWobblesTheTip)
{
    const AntennaSwaySettings settings;
    AntennaSway s;
    float wobble = 0.0f;
    game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(1.0f, 0.0f, 0.0f)), 0.1f, wobble);
    // 2 units per second forward: the phase grows by |v| dt = 0.2 degrees.
    game::stepAntennaSway(s, settings, antennaTestAt(math::Vec3(1.0f, 0.0f, 0.2f)), 0.1f, wobble);
    EXPECT_NEAR(s.wobblePhase, 0.2f, 1e-4f);
    EXPECT_NEAR(wobble, 10.0f * std::sin(0.2f * 0.017453292f), 1e-5f);
}

// A visual instance that keeps the last pose it was given.
class RecordingVisual final : public game::IPosedVisual {
public:
    void setBoneTransforms(const anim::Skeleton& pose) override
    {
        ++calls;
        tip = pose.getAbsolute(1).getTranslation();
        tipAxis = pose.getAbsolute(1).getRow(1);
    }
    int calls = 0;
    math::Vec3 tip;
    math::Vec3 tipAxis;
};

class AntennaTest : public soldiertest::SoldierFixture {
protected:
    AntennaObjectTemplate* antenna(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<AntennaObjectTemplate*>(t->castToClass(game::kClassIdAntennaObjectTemplate)) : nullptr;
    }
};

TEST_F(AntennaTest, CommandsSkeletonAndObjectPose)
{
    run("ObjectTemplate.create AntennaObject whip");
    AntennaObjectTemplate* t = antenna("whip");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38045);
    EXPECT_NE(t->castToClass(world::kClassIdSimpleObjectTemplate), nullptr);
    EXPECT_EQ(t->castToClass(world::kClassIdBundleTemplate), nullptr);
    EXPECT_EQ(line("ObjectTemplate.antenna.maxSwayAngle"), "45/45");
    EXPECT_EQ(line("ObjectTemplate.antenna.damping"), "0.1");
    run("ObjectTemplate.antenna.maxSwayAngle 30/20\nObjectTemplate.antenna.stiffness 2\n"
        "ObjectTemplate.antenna.accelerationFactor 0.5");
    EXPECT_FLOAT_EQ(t->m_sway.maxSwayAngle.x, 30.0f);
    EXPECT_FLOAT_EQ(t->m_sway.maxSwayAngle.y, 20.0f);
    EXPECT_FLOAT_EQ(t->m_sway.stiffness, 2.0f);
    EXPECT_FLOAT_EQ(t->m_sway.accelerationFactor, 0.5f);
    EXPECT_EQ(line("ObjectTemplate.skeleton x"), "Unknown object or method!") << "the animated bundle's";

    // Without a skeleton the object has no pose and never sways.
    world::IObject* bare = objects->createObject(t, 0, nullptr);
    ASSERT_NE(bare, nullptr);
    auto* bareAntenna = static_cast<game::AntennaObject*>(bare);
    EXPECT_EQ(bareAntenna->getPose(), nullptr);
    EXPECT_EQ(bare->getFlags() & world::OFHasVisualUpdate, 0u);
    objects->deleteObject(bare);

    run("ObjectTemplate.antenna.skeleton " + skeletons + "antenna.skeleton");
    ASSERT_NE(t->getSkeleton(), nullptr);
    EXPECT_EQ(line("ObjectTemplate.antenna.skeleton"), skeletons + "antenna.skeleton");
    world::IObject* object = objects->createObject(t, 0, nullptr);
    ASSERT_NE(object, nullptr);
    auto* a = static_cast<game::AntennaObject*>(object);
    ASSERT_NE(a->getPose(), nullptr);
    EXPECT_EQ(a->getPose()->getBoneCount(), 2);
    EXPECT_NE(object->getFlags() & world::OFHasVisualUpdate, 0u);

    // Without a visual instance nothing runs.
    a->updateVisual(0.1f, 0);
    EXPECT_EQ(a->getSway().lastPosition.x, 0.0f);
    EXPECT_EQ(a->getSway().lastPosition.y, 0.0f);

    // With one, the tip bone leans away from the vertical by the sway
    // angle, and keeps its offset from the base.
    RecordingVisual visual;
    a->setVisualInstance(&visual);
    a->getSway().swayX = 30.0f;
    a->getSway().swayRateX = 30.0f * 2.0f; // stiffness 2 holds it
    a->updateVisual(0.01f, 0);
    ASSERT_EQ(visual.calls, 1);
    const float tipAngle = std::acos(std::clamp(visual.tipAxis.y, -1.0f, 1.0f)) * 57.295776f;
    EXPECT_NEAR(tipAngle, a->getSway().swayX, 0.05f);
    EXPECT_GT(a->getSway().swayX, 29.0f);
    EXPECT_NEAR(visual.tip.y, 1.0f, 1e-4f);
    a->setVisualInstance(nullptr);
    objects->deleteObject(object);
}

TEST_F(AntennaTest, SaveWritesTheSkeletonNameAndReadsBack)
{
    run("ObjectTemplate.create AntennaObject whip\nObjectTemplate.antenna.skeleton " + skeletons +
        "antenna.skeleton\nObjectTemplate.antenna.maxSwayAngle 30/20\nObjectTemplate.antenna.stiffness 2");
    const std::string saved = save("whip");
    EXPECT_NE(saved.find("ObjectTemplate.antenna.skeleton " + skeletons + "antenna.skeleton\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("ObjectTemplate.antenna.maxSwayAngle 30/20\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ObjectTemplate.antenna.damping 0.1\n"), std::string::npos) << "written always";
    templates->deleteTemplates(false);
    run("ObjectTemplate.create AntennaObject whip\n" + saved);
    AntennaObjectTemplate* t = antenna("whip");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->getSkeleton(), nullptr);
    EXPECT_FLOAT_EQ(t->m_sway.stiffness, 2.0f);
    EXPECT_EQ(save("whip"), saved);

    // A skeleton that fails to load leaves none (the first is freed) and no
    // antenna lines, whatever the tuning holds.
    iotest::LogCapture log;
    run("ObjectTemplate.antenna.skeleton " + skeletons + "missing.skeleton\nObjectTemplate.antenna.stiffness 3");
    EXPECT_EQ(t->getSkeleton(), nullptr);
    EXPECT_EQ(line("ObjectTemplate.antenna.skeleton"), "");
    EXPECT_EQ(save("whip").find("antenna"), std::string::npos) << save("whip");
}

} // namespace
