// The aiming wrappers and the splash, grenade and look conditions over the
// library's records and a scripted line test: where LookAtWrapper tells the
// bot to look (fixed point, pose drop, far reference, lead), how far the
// view deviates from a LookAt target, what AimingWrapper publishes for a
// straight shot, a soldier's pose correction, a grenade lob and a ground
// aim with its cached probe, and when SplashDamage and OkToThrowGrenade
// allow the shot; and the cloaked friend on the line of fire.

#include "AI/AIBotActionPlan/BAPAAimingWrapper.h"
#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPConditionLookDeviation.h"
#include "AI/AIBotActionPlan/BAPFireConditions.h"
#include "AI/AIBotActionPlan/BAPLookAtWrapper.h"
#include "AI/AIBotActionPlan/BAPSplashConditions.h"
#include "AI/Interface/IAIPhysics.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/TargetRecord.h"
#include "BotManagerFixtures.h"
#include "AimingFixtures.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ai {
namespace {

using test::PlanFixture;
using test::ScriptedAIObject;

using test::FixedGravity;
using test::RecordBot;

const std::uint32_t kSoldier = informationTypeBit(ITSoldier);

// The bot's own object (id 10) at the origin facing +z, with a view 1.5 m
// up and an armed weapon whose muzzle sits 1 m up; a target (id 20) 150 m
// ahead; a line test through the scripted environment.
class AimingWrappersTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        world.classes().registerSimpleSingleton("IAIPhysics", static_cast<IAIPhysics*>(&m_physics));
        world.classes().registerSimpleSingleton("IAIObjectEnvironment",
                                                static_cast<IAIObjectEnvironment*>(&m_environment));
        AIInterfaceTable::fetch();
        m_bot = std::make_unique<RecordBot>(&player, &table);
        m_weapon.fire.setTranslation(math::Vec3(0.0f, 1.0f, 0.0f));
        m_control.view.setTranslation(math::Vec3(0.0f, 1.5f, 0.0f));
        m_armament.weapons[0] = &m_weapon;
        m_self.armament = &m_armament;
        m_self.controlInfo = &m_control;
        m_self.objectId = 10;
        m_target.objectId = 20;
        m_target.place(0.0f, 0.0f, 150.0f);
    }
    void TearDown() override { m_bot.reset(); }

    // Records the bot's object with the types and the target with its own.
    void makeObjects(std::uint32_t ownTypes, std::uint32_t targetTypes, bool targetMoves = false)
    {
        m_selfHandle = record(m_self, ownTypes, m_bot->getTeam(), {PITArmament, PITControlInfo});
        m_bot->setVehicleHandle(m_selfHandle);
        if (targetMoves)
            m_target.mobile = &m_targetMobile;
        m_targetHandle =
            targetMoves ? record(m_target, targetTypes, 2, {PITMobile}) : record(m_target, targetTypes, 2);
        m_self.handles[2] = m_selfHandle;
        m_target.handles[m_bot->getTeam()] = m_targetHandle;
    }
    // The bot knows the target where it stands, perceived directly.
    TargetRecord& sense()
    {
        TargetRecord& r = m_bot->records[m_targetHandle];
        r.handle = m_targetHandle;
        r.set(TFVisible);
        r.position = r.reportedPosition = math::Vec3(0.0f, 0.0f, 150.0f);
        r.positionTime = r.lastSeenTime = world.timer.gameTime;
        return r;
    }
    // A friendly soldier of the bot's side, alive, at the point.
    void placeFriend(const math::Vec3& at)
    {
        m_friendBody.transform.setTranslation(at);
        if (m_friendHandle == -1) {
            m_friendHandle = record(m_friendBody, kSoldier, m_bot->getTeam());
            m_friendPlayer.vehicle = &m_friendBody;
            m_friendPlayer.team = m_bot->getTeam();
        }
        players.entries[7] = &m_friendPlayer;
    }
    void removeFriend() { players.entries[7] = nullptr; }

    FixedGravity m_physics;
    test::ScriptedEnvironment m_environment;
    std::unique_ptr<RecordBot> m_bot;
    ScriptedAIObject m_self;
    ScriptedAIObject m_target;
    ScriptedAIObject m_friendBody;
    test::TestPlayer m_friendPlayer;
    test::ScriptedArmament m_armament;
    test::ScriptedWeapon m_weapon;
    test::ScriptedControlInfo m_control;
    test::ScriptedMobile m_targetMobile;
    int m_selfHandle = -1;
    int m_targetHandle = -1;
    int m_friendHandle = -1;
};

TEST_F(AimingWrappersTest, LookAtWrapperFixedPointUnknownTargetAndUnsensedTarget)
{
    makeObjects(0u, 0u);
    Vec3Variable look(math::Vec3(-1.0f, -1.0f, -1.0f));
    Vec3Variable direction;
    BoolVariable valid(false);
    std::unique_ptr<BAPLookAtWrapper> fixed(
        BAPLookAtWrapper::BAPLookAtWrapperAtPosition(math::Vec3(5.0f, 6.0f, 7.0f), &look, true, &direction, &valid));
    EXPECT_EQ(fixed->getType(), 18);
    EXPECT_TRUE(fixed->executesItself());
    for (int i = 0; i < 3; ++i) {
        look.set(math::Vec3());
        bool ok = false, finished = true;
        fixed->execute(*m_bot, ok, finished);
        EXPECT_TRUE(ok);
        EXPECT_FALSE(finished); // never finishes
        EXPECT_FLOAT_EQ(look.get().y, 6.0f);
    }

    BAPLookAtWrapper gone(999999, &look, false, false, &direction, &valid);
    bool ok = true, finished = false;
    gone.execute(*m_bot, ok, finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(valid.get());

    // A target the bot knows nothing of: valid, finished, nothing to look at.
    BAPLookAtWrapper unsensed(m_targetHandle, &look, false, false, &direction, &valid);
    look.set(math::Vec3(-1.0f, -1.0f, -1.0f));
    unsensed.execute(*m_bot, ok, finished);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(valid.get());
    EXPECT_FLOAT_EQ(look.get().x, -1.0f);
}

TEST_F(AimingWrappersTest, LookAtWrapperDropsForAMovingSoldierAndLeadsOrLooksBelow)
{
    makeObjects(0u, kSoldier, true);
    sense();
    m_target.place(0.0f, 0.0f, 30.0f);
    m_target.pose = 2;
    m_bot->records[m_targetHandle].aimPoint = math::Vec3(0.0f, 1.0f, 0.0f);
    Vec3Variable look;
    Vec3Variable direction;
    BAPLookAtWrapper plain(m_targetHandle, &look, false, false, &direction, nullptr);
    BAPLookAtWrapper leading(m_targetHandle, &look, false, true, &direction, nullptr);
    const auto run = [&](BAPLookAtWrapper& wrapper) {
        bool ok = false, finished = false;
        wrapper.execute(*m_bot, ok, finished);
        EXPECT_TRUE(ok);
        return look.get();
    };
    // Standing still at 30 m, without a moving weapon: the aim point.
    math::Vec3 at = run(plain);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 30.0f);
    math::Vec3 expected = at - m_control.view.getTranslation();
    expected.normalize();
    EXPECT_NEAR(direction.get().y, expected.y, 1e-5f);

    // Running across at 10 m/s. No weapon motion (reference at the eye):
    // the lead uses 20 m/s along the view, t = 30 / |(-10, 0, 20)| < 2.5.
    m_targetMobile.velocity = math::Vec3(10.0f, 3.0f, 0.0f);
    at = run(leading);
    const float t = (math::Vec3(0.0f, 1.0f, 30.0f) - m_control.view.getTranslation()).length() /
                    std::sqrt(10.0f * 10.0f + 3.0f * 3.0f + 20.0f * 20.0f);
    EXPECT_NEAR(at.x, 10.0f * t, 1e-3f);
    EXPECT_FLOAT_EQ(at.y, 1.0f); // no vertical lead
    EXPECT_FALSE(std::isnan(direction.get().x));
    // Too far to lead (t above 2.5): only the aim point.
    m_target.place(0.0f, 0.0f, 100.0f);
    EXPECT_FLOAT_EQ(run(leading).x, 0.0f);
    m_target.place(0.0f, 0.0f, 30.0f);

    // The weapon's shell already beyond the target: the soldier is seen
    // nearer than the reference, so it is looked at lower by its pose
    // (crouching: 0.73); leading, 10 m below instead once the reference
    // lies more than 20 m beyond.
    m_armament.hasWeaponMotion = true;
    m_armament.weaponPosition = math::Vec3(0.0f, 1.5f, 40.0f);
    m_armament.weaponVelocity = math::Vec3(0.0f, 0.0f, 300.0f);
    EXPECT_NEAR(run(plain).y, 1.0f - 0.73f, 1e-5f);
    EXPECT_NEAR(run(leading).y, 1.0f - 0.73f, 1e-5f);
    m_armament.weaponPosition = math::Vec3(0.0f, 1.5f, 80.0f);
    EXPECT_NEAR(run(leading).y, 1.0f - 0.73f - 10.0f, 1e-5f);
    EXPECT_LT(direction.get().y, 0.0f);
    // A still soldier is not lowered.
    m_targetMobile.velocity = math::Vec3(0.5f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(run(plain).y, 1.0f);
}

TEST_F(AimingWrappersTest, LookDeviationComparesTheLookTargetWithTheView)
{
    makeObjects(0u, 0u);
    struct Case {
        const char* name;
        math::Vec3 point;
        float angle;
        bool horizontalOnly;
        bool expected;
    };
    const Case cases[] = {
        {"straight ahead", {0.0f, 0.0f, 10.0f}, 0.01f, false, true},
        {"45 degrees right, limit 0.7", {10.0f, 0.0f, 10.0f}, 0.7f, false, false},
        {"45 degrees right, limit 0.8", {10.0f, 0.0f, 10.0f}, 0.8f, false, true},
        {"high above, full", {0.5f, 50.0f, 10.0f}, 0.2f, false, false},
        {"high above, horizontal", {0.5f, 50.0f, 10.0f}, 0.2f, true, true},
        {"straight up, horizontal: no direction", {0.0f, 5.0f, 0.0f}, 3.0f, true, false},
        {"behind, limit beyond pi", {0.0f, 0.0f, -10.0f}, 7.0f, false, true},
        {"ahead, negative limit", {0.0f, 0.0f, 10.0f}, -1.0f, false, true},
        {"slightly off, negative limit", {0.1f, 0.0f, 10.0f}, -1.0f, false, false},
    };
    for (const Case& c : cases) {
        BAPALookAtPosition look(c.point, 0.0f, nullptr, 0, 0);
        BAPConditionLookDeviation deviation(&look, c.angle, c.horizontalOnly);
        EXPECT_EQ(deviation.getType(), 0);
        EXPECT_EQ(deviation.evaluate(*m_bot), c.expected) << c.name;
    }
    // A turned view: a point along its forward row is seen, one behind it
    // is not.
    m_control.view.setRotationY(90.0f);
    const math::Vec3 forward = m_control.view.getRow(2);
    BAPALookAtPosition along(forward * 10.0f, 0.0f, nullptr, 0, 0);
    BAPALookAtPosition behind(forward * -10.0f, 0.0f, nullptr, 0, 0);
    EXPECT_TRUE(BAPConditionLookDeviation(&along, 0.05f, true).evaluate(*m_bot));
    EXPECT_FALSE(BAPConditionLookDeviation(&behind, 0.05f, true).evaluate(*m_bot));
    BAPALookAtPosition right(math::Vec3(10.0f, 0.0f, 0.0f), 0.0f, nullptr, 0, 0);
    // Without the bot's own object: false.
    m_bot->setVehicleHandle(-1);
    BAPConditionLookDeviation none(&right, 3.0f, false);
    EXPECT_FALSE(none.evaluate(*m_bot));
}

TEST_F(AimingWrappersTest, AimingWrapperPublishesAStraightSolutionOrFailsWithoutWeaponOrTarget)
{
    makeObjects(0u, 0u);
    Vec3Variable direction;
    BoolVariable valid(false);
    Vec3Variable aimed;
    BAPAAimingWrapper wrapper(&direction, &valid, &aimed, m_selfHandle, m_targetHandle, false);
    EXPECT_EQ(wrapper.getType(), 15);
    EXPECT_TRUE(wrapper.executesItself());
    // No record: ok and finished stay as the caller set them.
    bool ok = true, finished = false;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(finished);
    ok = false;
    finished = true;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(finished);

    sense().aimPoint = math::Vec3(0.0f, 1.0f, 0.0f);
    for (int step = 0; step < 10 && !valid.get(); ++step) {
        ok = true;
        finished = false;
        wrapper.execute(*m_bot, ok, finished);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(finished);
    }
    ASSERT_TRUE(valid.get());
    EXPECT_FALSE(m_bot->isArcMode());
    EXPECT_FALSE(wrapper.isGroundAim());
    EXPECT_FLOAT_EQ(aimed.get().y, 1.0f);
    EXPECT_NEAR(direction.get().length(), 1.0f, 1e-4f);
    EXPECT_GT(direction.get().y, 0.0f); // a little above the level line to the aim point
    EXPECT_LT(direction.get().y, 0.05f);

    // Shooter without the weapon or a target that is gone: failure.
    struct Case {
        int shooter;
        int target;
    };
    for (const Case& c : {Case{m_selfHandle, 999999}, Case{999999, m_targetHandle}}) {
        BAPAAimingWrapper broken(&direction, &valid, nullptr, c.shooter, c.target, true);
        ok = true;
        finished = false;
        broken.execute(*m_bot, ok, finished);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(finished);
    }
    m_armament.current = -1;
    ok = true;
    finished = false;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_FALSE(ok);
}

TEST_F(AimingWrappersTest, SoldierRifleAimIsCorrectedByBothPoses)
{
    makeObjects(kSoldier, kSoldier);
    m_weapon.weaponType = 7;
    sense().aimPoint = math::Vec3(0.0f, 1.4f, 0.0f);
    struct Case {
        int shooterPose;
        int targetPose;
        float height; // of the aimed point
    };
    const Case cases[] = {
        {1, 1, 0.2f}, {1, 2, -0.2f}, {1, 3, -0.2f}, {2, 2, 0.2f}, {2, 1, -0.7f}, {3, 3, -0.7f},
    };
    for (const Case& c : cases) {
        m_self.pose = c.shooterPose;
        m_target.pose = c.targetPose;
        Vec3Variable direction;
        BoolVariable valid;
        Vec3Variable aimed;
        BAPAAimingWrapper wrapper(&direction, &valid, &aimed, m_selfHandle, m_targetHandle, true);
        bool ok = true, finished = false;
        wrapper.execute(*m_bot, ok, finished);
        EXPECT_NEAR(aimed.get().y, c.height, 1e-5f) << c.shooterPose << " " << c.targetPose;
    }
    // Another weapon type aims at the aim point itself.
    m_weapon.weaponType = 0;
    Vec3Variable direction, aimed;
    BoolVariable valid;
    BAPAAimingWrapper wrapper(&direction, &valid, &aimed, m_selfHandle, m_targetHandle, true);
    bool ok = true, finished = false;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_FLOAT_EQ(aimed.get().y, 1.4f);
}

TEST_F(AimingWrappersTest, GrenadeOutOfSightIsLobbedOnAHighArc)
{
    makeObjects(kSoldier, kSoldier);
    m_weapon.explosionRadius = 5.0f;
    m_weapon.thrown = true;
    m_weapon.velocity = 20.0f;
    m_target.place(0.0f, 0.0f, 25.0f);
    TargetRecord& r = sense();
    r.position = r.reportedPosition = math::Vec3(0.0f, 0.0f, 25.0f);
    r.set(TFOutOfSight);
    Vec3Variable direction;
    BoolVariable valid;
    BAPAAimingWrapper wrapper(&direction, &valid, nullptr, m_selfHandle, m_targetHandle, true);
    bool ok = true, finished = false;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_TRUE(m_bot->isArcMode());
    ASSERT_TRUE(valid.get());
    EXPECT_TRUE(wrapper.isThrown());
    // The high arc of a drag-free throw at 20 m/s to 25 m (1 m below the
    // hand): tan(angle) = (v² + sqrt(v⁴ - g (g x² - 2 y v²))) / (g x).
    const float v = 20.0f, g = 14.73f, x = 25.0f, y = -1.0f;
    const float high = std::atan((v * v + std::sqrt(v * v * v * v - g * (g * x * x + 2.0f * y * v * v))) / (g * x));
    EXPECT_NEAR(std::asin(direction.get().y), high, 0.01f);

    // Once the arc ended after the last sighting, no more lobbing: aimed
    // at the ground next to the target instead.
    m_bot->setArcEndTime(world.timer.gameTime + 1.0);
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_FALSE(m_bot->isArcMode());
    EXPECT_TRUE(wrapper.isGroundAim());

    // Out of throwing range: no direction.
    m_bot->setArcEndTime(-9999.0);
    r.position = r.reportedPosition = math::Vec3(0.0f, 0.0f, 60.0f);
    m_target.place(0.0f, 0.0f, 60.0f);
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_TRUE(m_bot->isArcMode());
    EXPECT_FALSE(valid.get());
}

TEST_F(AimingWrappersTest, VehicleLauncherAimsAtTheGroundBelowASoldierAndCachesTheProbe)
{
    makeObjects(0u, kSoldier);
    m_weapon.explosionRadius = 4.0f;
    TargetRecord& r = sense();
    r.position = math::Vec3(2.0f, 0.5f, 150.0f);
    // The shooter's own hull on the probe line is passed through; the
    // ground lies 1.2 m below the known position.
    m_environment.blockers.push_back({10, math::Vec3(2.0f, 0.2f, 150.0f), 0.05f});
    m_environment.blockers.push_back({77, math::Vec3(2.0f, -0.7f, 150.0f), 0.05f});
    Vec3Variable direction;
    BoolVariable valid;
    Vec3Variable aimed;
    BAPAAimingWrapper wrapper(&direction, &valid, &aimed, m_selfHandle, m_targetHandle, true);
    bool ok = true, finished = false;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_TRUE(wrapper.isGroundAim());
    EXPECT_FALSE(m_bot->isArcMode());
    EXPECT_FLOAT_EQ(aimed.get().x, 2.0f);
    EXPECT_FLOAT_EQ(aimed.get().y, -0.7f);
    const int rays = m_environment.rayTests;
    wrapper.execute(*m_bot, ok, finished);
    EXPECT_EQ(m_environment.rayTests, rays); // the same point: from the cache
    EXPECT_FLOAT_EQ(aimed.get().y, -0.7f);
    float height = 0.0f;
    EXPECT_FALSE(wrapper.probeGround(math::Vec3(50.0f, 0.0f, 0.0f), height)); // no ground there
    EXPECT_EQ(m_environment.rayTests, rays + 1);
}

TEST_F(AimingWrappersTest, SplashDamageNeedsTheLineToEndNearTheTargetWithoutAFriendThere)
{
    makeObjects(0u, 0u);
    sense();
    Vec3Variable targetPosition(math::Vec3(0.0f, 0.0f, 150.0f));
    Vec3Variable direction;
    BAPConditionSplashDamage splash(m_targetHandle, &targetPosition, &direction, 3.5f);
    EXPECT_EQ(splash.getType(), 57);
    const double now = world.timer.gameTime;
    struct Case {
        const char* name;
        math::Vec3 blocker;
        bool friendAtHit;
        bool expected;
    };
    const Case cases[] = {
        {"hits the target's cover", {0.0f, 1.0f, 148.0f}, false, true},
        {"hits a wall half way", {0.0f, 1.0f, 70.0f}, false, false},
        {"nothing hit", {40.0f, 1.0f, 70.0f}, false, false},
        {"a friend in the blast", {0.0f, 1.0f, 148.0f}, true, false},
    };
    for (const Case& c : cases) {
        m_environment.blockers = {{10, math::Vec3(0.0f, 1.0f, 0.5f), 0.5f}, {55, c.blocker, 0.5f}};
        if (c.friendAtHit)
            placeFriend(c.blocker + math::Vec3(1.0f, -1.0f, 0.0f));
        m_bot->setSplashRefusedTime(-1.0);
        EXPECT_EQ(splash.evaluate(*m_bot), c.expected) << c.name;
        EXPECT_EQ(m_bot->getSplashRefusedTime(), c.expected ? -1.0 : now) << c.name;
        removeFriend();
    }
    // A friend 3 m above the hit stands outside the blast's height band.
    m_environment.blockers = {{55, math::Vec3(0.0f, 1.0f, 148.0f), 0.5f}};
    placeFriend(math::Vec3(0.0f, 4.0f, 148.0f));
    EXPECT_TRUE(splash.evaluate(*m_bot));
    removeFriend();
    // Without a record: false and no refusal.
    m_bot->records.clear();
    m_bot->setSplashRefusedTime(-1.0);
    EXPECT_FALSE(splash.evaluate(*m_bot));
    EXPECT_EQ(m_bot->getSplashRefusedTime(), -1.0);
}

TEST_F(AimingWrappersTest, GrenadeThrowNeedsAFreePathNoFriendNearAndTenSecondsBetweenRefusals)
{
    makeObjects(kSoldier, kSoldier);
    m_weapon.thrown = true;
    m_weapon.velocity = 20.0f;
    m_bot->setArcCheckTime(-100.0);
    Vec3Variable targetPosition(math::Vec3(0.0f, 0.0f, 20.0f));
    math::Vec3 up(0.0f, 0.7071f, 0.7071f);
    Vec3Variable direction(up);
    BAPConditionOkToThrowGrenade grenade(m_targetHandle, &targetPosition, &direction);
    EXPECT_EQ(grenade.getType(), 56);
    const double now = world.timer.gameTime;

    // Free path (the thrower's own body is passed through).
    m_environment.blockers = {{10, math::Vec3(0.0f, 1.0f, 0.0f), 1.0f}};
    EXPECT_TRUE(grenade.evaluate(*m_bot));
    // A friend 5 m from the target point: no throw.
    placeFriend(math::Vec3(3.0f, 0.0f, 16.0f));
    EXPECT_FALSE(grenade.evaluate(*m_bot));
    removeFriend();
    // Blocked 3 m short of the target: close enough.
    m_environment.blockers.push_back({60, math::Vec3(0.0f, 0.5f, 17.0f), 0.6f});
    EXPECT_TRUE(grenade.evaluate(*m_bot));
    // A wall right in front of the hand refuses, stamps the check time, and
    // for the next 10 s a soldier does not throw even on a free path.
    m_environment.blockers.push_back({61, math::Vec3(0.0f, 2.0f, 1.5f), 0.6f});
    EXPECT_FALSE(grenade.evaluate(*m_bot));
    EXPECT_EQ(m_bot->getArcCheckTime(), now);
    m_environment.blockers.resize(1);
    EXPECT_FALSE(grenade.evaluate(*m_bot));
    world.timer.gameTime += 10.5;
    EXPECT_TRUE(grenade.evaluate(*m_bot));

    // In arc mode the probe is the arc's apex region; a launcher (not
    // thrown) that may fire sets the arc fire flag, a refusal ends the arc.
    m_weapon.thrown = false;
    m_bot->setArcMode(true);
    m_bot->setArcFireFlag(false);
    EXPECT_TRUE(grenade.evaluate(*m_bot));
    EXPECT_TRUE(m_bot->getArcFireFlag());
    m_environment.blockers.push_back({62, math::Vec3(0.0f, 5.0f, 7.0f), 1.5f}); // under the apex
    EXPECT_FALSE(grenade.evaluate(*m_bot));
    EXPECT_FALSE(m_bot->getArcFireFlag());
    EXPECT_EQ(m_bot->getArcEndTime(), world.timer.gameTime);
}

TEST_F(AimingWrappersTest, ACloakedFriendOnTheLineCountsOnlyWithinTheDiscoveryDistance)
{
    makeObjects(0u, 0u);
    sense();
    BAPConditionObjectLineOfFire lineOfFire(m_targetHandle);
    placeFriend(math::Vec3(0.2f, 1.0f, 60.0f));
    EXPECT_FALSE(lineOfFire.evaluate(*m_bot));
    m_friendPlayer.camouflaged = true;
    AISettings* settings = AISettings::instance();
    ASSERT_NE(settings, nullptr);
    const float saved = settings->getDiscoverCloakedEnemiesDistance();
    settings->setDiscoverCloakedEnemiesDistance(50.0f);
    EXPECT_TRUE(lineOfFire.evaluate(*m_bot)); // 60 m off: not discovered
    settings->setDiscoverCloakedEnemiesDistance(70.0f);
    EXPECT_FALSE(lineOfFire.evaluate(*m_bot));
    settings->setDiscoverCloakedEnemiesDistance(saved);
    removeFriend();
}

} // namespace
} // namespace ai
