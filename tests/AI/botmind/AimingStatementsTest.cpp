// The AimAt statements and the precision and fire conditions over the
// library's records: a turret AimAt solving against a sensed target and
// mirroring shared variables, the aircraft AimAt kinds, Precision's
// wait-for-the-closest trace as the weapon swings across the target, its
// shared-variable path, and the in-front and fire-allowed tests.

#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPAAimAt3d.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPConditionObjectValidAiming.h"
#include "AI/AIBotActionPlan/BAPFireConditions.h"
#include "AI/AIBotActionPlan/BAPPrecisionConditions.h"
#include "AI/AIBotActionPlan/FriendlyFireCheck.h"
#include "AI/Interface/IAIPhysics.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/TargetRecord.h"
#include "AimingFixtures.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace ai {
namespace {

using test::PlanFixture;
using test::ScriptedAIObject;

using test::FixedGravity;
using test::RecordBot;

math::Mat4 fireTransformAt(const math::Vec3& position, float yawDegrees)
{
    math::Mat4 m;
    m.setRotationY(yawDegrees);
    m.setTranslation(position);
    return m;
}

class AimingStatementsTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        world.classes().registerSimpleSingleton("IAIPhysics", static_cast<IAIPhysics*>(&m_physics));
        AIInterfaceTable::fetch();
        m_bot = std::make_unique<RecordBot>(&player, &table);
        m_self.place(0.0f, 0.0f, 0.0f);
        m_bot->setVehicleHandle(record(m_self, 0u));
        m_crate.place(0.0f, 0.0f, 150.0f);
        m_target = record(m_crate, 0u);
    }
    void TearDown() override { m_bot.reset(); }

    // The bot knows the crate.
    void sense() { m_bot->records[m_target].handle = m_target; }

    FixedGravity m_physics;
    std::unique_ptr<RecordBot> m_bot;
    ScriptedAIObject m_self;
    ScriptedAIObject m_crate;
    int m_target = -1;
};

TEST_F(AimingStatementsTest, TurretAimAtSolvesAgainstTheSensedTarget)
{
    BAPAAimAt aim(m_bot.get(), m_target, math::Vec3(), new BAPConditionFalse(), 0x3, 4, nullptr, nullptr);
    EXPECT_EQ(aim.getType(), 6);
    EXPECT_FALSE(aim.executesItself());
    EXPECT_EQ(aim.getInputMask(), 0x3u);
    EXPECT_EQ(aim.getStopCondition()->getOwner(), &aim);
    bool ok = true;
    bool finished = false;
    aim.execute(*m_bot, ok, finished);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(finished);

    const math::Mat4 fire = fireTransformAt(math::Vec3(0.0f, 2.0f, 0.0f), 0.0f);
    math::Vec3 direction(9.0f, 9.0f, 9.0f);
    // Without a sensing record there is nothing to aim at; the getters
    // leave their outputs alone.
    EXPECT_FALSE(aim.computeAim(fire, math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false, *m_bot));
    EXPECT_FALSE(aim.getAimDirection(direction));
    EXPECT_EQ(direction.x, 9.0f);
    double impact = -3.0;
    EXPECT_FALSE(aim.getImpactTime(impact));
    EXPECT_EQ(impact, -3.0);

    sense();
    m_bot->records[m_target].aimPoint = math::Vec3(0.0f, 1.0f, 0.0f); // aim a metre up the crate
    bool solved = false;
    for (int frame = 0; frame < 10 && !solved; ++frame)
        solved = aim.computeAim(fire, math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false, *m_bot);
    ASSERT_TRUE(solved);
    EXPECT_NEAR(direction.length(), 1.0f, 1e-4f);
    EXPECT_GT(direction.y, 0.0f); // a little above the line to the aim point
    math::Vec3 predicted;
    ASSERT_TRUE(aim.getPredictedTarget(predicted));
    EXPECT_NEAR(predicted.z, 150.0f, 1e-3f);
    EXPECT_NEAR(predicted.y, 1.0f, 1e-3f);
    ASSERT_TRUE(aim.getImpactTime(impact));
    EXPECT_NEAR(impact, world.timer.gameTime + 0.5, 0.05);

    // A weapon turned to the solved direction puts the shell on the aim
    // point at the impact time.
    math::Mat4 turned = fire;
    math::Vec3 right = math::Vec3::cross(math::Vec3(0.0f, 1.0f, 0.0f), direction);
    right.normalize();
    turned.setRow(0, right);
    turned.setRow(1, math::Vec3::cross(direction, right));
    turned.setRow(2, direction);
    aim.computeAim(turned, math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false, *m_bot);
    math::Vec3 shell;
    ASSERT_TRUE(aim.trajectoryPoint(shell, float(impact - world.timer.gameTime)));
    EXPECT_LT((shell - predicted).length(), 0.5f);
    EXPECT_FALSE(aim.trajectoryPoint(shell, 100.5f));

    // The target gone: no aim, the stored solution stays.
    m_bot->records.clear();
    EXPECT_FALSE(aim.computeAim(fire, math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false, *m_bot));
    math::Vec3 from;
    EXPECT_TRUE(aim.directionToTarget(math::Vec3(0.0f, 0.0f, 50.0f), from));
    EXPECT_FLOAT_EQ(from.z, 100.0f);

    // The interpreter's ring of ten pitch errors.
    for (int i = 0; i < 12; ++i)
        aim.pushPitchError(1.0f);
    EXPECT_FLOAT_EQ(aim.meanPitchError(), 1.0f);
}

TEST_F(AimingStatementsTest, TurretAimAtMirrorsSharedVariablesWithoutSolving)
{
    BoolVariable valid(true);
    Vec3Variable shared(math::Vec3(0.0f, 0.6f, 0.8f));
    BAPAAimAt aim(m_bot.get(), 999999, math::Vec3(), new BAPConditionFalse(), 0, 0, &valid, &shared);
    math::Vec3 direction;
    // The target never resolves, yet the variables are mirrored.
    EXPECT_TRUE(aim.computeAim(math::Mat4(), math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false, *m_bot));
    EXPECT_FLOAT_EQ(direction.y, 0.6f);
    valid.set(false);
    EXPECT_FALSE(aim.computeAim(math::Mat4(), math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false, *m_bot));
    EXPECT_FALSE(aim.hasSolution());
}

TEST_F(AimingStatementsTest, AircraftAimAtKinds)
{
    BAPAAimAt3dPoint point(math::Vec3(0.0f, 0.0f, 400.0f), math::Vec3(0.0f, 1.0f, 0.0f), new BAPConditionFalse(), 0,
                           0, 40.0f, 350.0f);
    math::Vec3 out;
    EXPECT_TRUE(point.directionToTarget(math::Vec3(0.0f, 0.0f, 100.0f), out));
    EXPECT_FLOAT_EQ(out.z, 300.0f);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
    EXPECT_FALSE(point.aimsAtObject());
    EXPECT_FLOAT_EQ(point.getRangeB(), 350.0f);

    // A bomb (muzzle speed 0) from a standing shooter fails at once; the
    // stale direction is still written, with false.
    const math::Mat4 bay = fireTransformAt(math::Vec3(0.0f, 300.0f, 0.0f), 0.0f);
    math::Vec3 direction(5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(point.computeAim(bay, math::Vec3(), direction, 0.5f, 0.0f, 0.0f, 1.0f, false));
    EXPECT_EQ(direction.x, 5.0f);
    EXPECT_FALSE(point.getAimDirection(direction));
    EXPECT_FLOAT_EQ(direction.z, 1.0f);
    // From a bomber at 100 m/s it is solved.
    EXPECT_TRUE(point.computeAim(bay, math::Vec3(0.0f, 0.0f, 100.0f), direction, 0.5f, 0.0f, 0.0f, 1.0f, false));
    double impact = 0.0;
    EXPECT_TRUE(point.getImpactTime(impact));
    EXPECT_GT(impact, world.timer.gameTime);

    BAPAAimAt3dObject object(m_bot.get(), m_target, math::Vec3(), new BAPConditionFalse(), 0, 0, 50.0f, 350.0f);
    EXPECT_TRUE(object.aimsAtObject());
    // Without a record it aims at the target's position.
    EXPECT_TRUE(object.computeAim(fireTransformAt(math::Vec3(), 0.0f), math::Vec3(), direction, 0.75f, 0.0f, 400.0f,
                                  1.0f, false));
    math::Vec3 predicted;
    EXPECT_TRUE(object.getPredictedTarget(predicted));
    EXPECT_NEAR(predicted.z, 150.0f, 1e-3f);
    BAPAAimAt3dObject gone(m_bot.get(), 999999, math::Vec3(), nullptr, 0, 0, 0.0f, 0.0f);
    EXPECT_FALSE(gone.directionToTarget(math::Vec3(), out));
    EXPECT_FALSE(gone.computeAim(math::Mat4(), math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false));
}

TEST_F(AimingStatementsTest, PrecisionWaitsForTheClosestPassThenFires)
{
    sense();
    BAPAAimAt aim(m_bot.get(), m_target, math::Vec3(), new BAPConditionFalse(), 0, 0, nullptr, nullptr);
    BAPConditionPrecision precision(m_target, &aim, 1.0f, true, false, false);
    // The weapon swings across the target, one degree a step; the solver's
    // answer (where to point) stays, the shell follows the weapon.
    std::string trace;
    double stamped = -1.0;
    m_bot->setOnTargetTime(-1.0);
    for (float yaw : {4.0f, 3.0f, 2.0f, 1.0f, 0.2f, -0.8f, -1.8f}) {
        const math::Mat4 fire = fireTransformAt(math::Vec3(), yaw);
        math::Vec3 direction;
        aim.computeAim(fire, math::Vec3(), direction, 0.5f, 0.0f, 800.0f, 0.0f, false, *m_bot);
        const bool fireNow = precision.evaluate(*m_bot);
        trace += fireNow ? 'F' : '.';
        if (fireNow)
            stamped = m_bot->getOnTargetTime();
    }
    // Closing in for five steps (the last within the radius), then the
    // miss grows: fire once, and the tracking starts over.
    EXPECT_EQ(trace, ".....F.");
    EXPECT_EQ(stamped, world.timer.gameTime);

    // A pass that never comes within the radius never fires.
    BAPConditionPrecision tight(m_target, &aim, 0.05f, true, false, false);
    trace.clear();
    for (float yaw : {3.0f, 2.0f, 1.0f, 0.5f, 1.5f, 2.5f}) {
        math::Vec3 direction;
        aim.computeAim(fireTransformAt(math::Vec3(), yaw), math::Vec3(), direction, 0.5f, 0.0f, 800.0f, 0.0f, false,
                       *m_bot);
        trace += tight.evaluate(*m_bot) ? 'F' : '.';
    }
    EXPECT_EQ(trace, "......");

    // Without waiting: on target now fires at once.
    BAPConditionPrecision direct(m_target, &aim, 1.0f, false, false, false);
    math::Vec3 direction;
    aim.computeAim(fireTransformAt(math::Vec3(), 0.0f), math::Vec3(), direction, 0.5f, 0.0f, 800.0f, 0.0f, false,
                   *m_bot);
    EXPECT_TRUE(direct.evaluate(*m_bot));
    BAPConditionPrecision nobody(999999, &aim, 1.0f, false, false, false);
    EXPECT_FALSE(nobody.evaluate(*m_bot));
}

TEST_F(AimingStatementsTest, DistanceToProjAndFrontAndFireAllowed)
{
    sense();
    BAPAAimAt aim(m_bot.get(), m_target, math::Vec3(), nullptr, 0, 0, nullptr, nullptr);
    BAPConditionDistanceToProj near(&aim, 1000.0f);
    EXPECT_FALSE(near.evaluate(*m_bot)); // no solution yet
    math::Vec3 direction;
    for (int i = 0; i < 5; ++i)
        aim.computeAim(fireTransformAt(math::Vec3(), 0.0f), math::Vec3(), direction, 0.5f, 0.0f, 300.0f, 1.0f, false,
                       *m_bot);
    EXPECT_FALSE(near.evaluate(*m_bot)); // 150 m away
    BAPConditionDistanceToProj far(&aim, 150.0f * 150.0f + 10.0f);
    EXPECT_TRUE(far.evaluate(*m_bot));

    // The crate lies straight ahead (the bot faces +z).
    struct Case {
        float offset;
        float cosLimit;
        bool expected;
    };
    const Case cases[] = {{0.0f, 0.99f, true}, {200.0f, -0.5f, false}, {0.0f, 1.0f, false}};
    for (const Case& c : cases) {
        BAPConditionObjectInFront object(m_target, c.offset, c.cosLimit);
        BAPConditionPointInFront point(math::Vec3(0.0f, 0.0f, 150.0f), c.offset, c.cosLimit);
        EXPECT_EQ(object.evaluate(*m_bot), c.expected) << c.offset << " " << c.cosLimit;
        EXPECT_EQ(point.evaluate(*m_bot), c.expected) << c.offset << " " << c.cosLimit;
        EXPECT_EQ(point.getType(), 23);
    }
    BAPConditionObjectInFront gone(999999, 0.0f, -1.0f);
    EXPECT_FALSE(gone.evaluate(*m_bot));

    BAPConditionAllowFire allow;
    EXPECT_TRUE(allow.evaluate(*m_bot));
    m_bot->setFireAllowed(false);
    EXPECT_FALSE(allow.evaluate(*m_bot));
}

TEST_F(AimingStatementsTest, LineOfFireNeedsADirectSightAndNoFriendInTheWay)
{
    BAPConditionObjectLineOfFire lineOfFire(m_target);
    EXPECT_FALSE(lineOfFire.evaluate(*m_bot)); // the bot knows nothing of it
    sense();
    m_bot->records[m_target].set(TFOutOfSight);
    EXPECT_FALSE(lineOfFire.evaluate(*m_bot)); // not perceived directly, no friend around
    m_bot->records[m_target].clear(TFOutOfSight);
    EXPECT_TRUE(lineOfFire.evaluate(*m_bot));

    // A friendly soldier of the bot's side, alive, on the line at 60 m.
    ScriptedAIObject friendBody;
    friendBody.place(0.3f, 0.0f, 60.0f);
    record(friendBody, informationTypeBit(ITSoldier), m_bot->getTeam());
    test::TestPlayer friendPlayer;
    friendPlayer.vehicle = &friendBody;
    friendPlayer.team = m_bot->getTeam();
    players.entries[7] = &friendPlayer;
    EXPECT_FALSE(lineOfFire.evaluate(*m_bot));
    friendPlayer.alive = false;
    EXPECT_TRUE(lineOfFire.evaluate(*m_bot));
    friendPlayer.alive = true;
    friendBody.place(0.3f, 0.0f, -3.0f); // behind the muzzle
    EXPECT_TRUE(lineOfFire.evaluate(*m_bot));
    friendBody.place(0.3f, 0.0f, 160.0f); // beyond the target
    EXPECT_TRUE(lineOfFire.evaluate(*m_bot));

    // A soldier close in front of a soldier facing along the line stamps
    // the friend-in-front time.
    friendBody.place(0.0f, 0.0f, 3.0f);
    m_bot->setFriendInFrontTime(-1.0);
    EXPECT_FALSE(lineOfFire.evaluate(*m_bot));
    EXPECT_EQ(m_bot->getFriendInFrontTime(), -1.0); // the shooter is no soldier
    players.entries[7] = nullptr;
}

TEST_F(AimingStatementsTest, ValidAimingNeedsADirectionWithinTheShootersLimitsAndKeepsTheArcState)
{
    BoolVariable found(true);
    Vec3Variable direction(math::Vec3(0.0f, 0.0f, 1.0f));
    BAPConditionObjectValidAiming plain(m_target, &found, &direction, false);
    EXPECT_FALSE(plain.evaluate(*m_bot)); // the bot's object has no ControlInfo

    ScriptedAIObject turret;
    test::ScriptedControlInfo control;
    turret.controlInfo = &control;
    const int turretHandle = record(turret, 0u, m_bot->getTeam(), {PITControlInfo});
    BAPConditionObjectValidAiming onTurret(m_target, turretHandle, &found, &direction, false);
    EXPECT_TRUE(onTurret.evaluate(*m_bot));
    found.set(false);
    EXPECT_FALSE(onTurret.evaluate(*m_bot));

    // Arc mode kept by the condition.
    BAPConditionObjectValidAiming arc(m_target, turretHandle, &found, &direction, true);
    const double now = world.timer.gameTime;
    m_bot->setArcMode(true);
    EXPECT_FALSE(arc.evaluate(*m_bot)); // in arc mode and invalid: the arc ends now
    EXPECT_EQ(m_bot->getArcEndTime(), now);
    EXPECT_TRUE(m_bot->isArcMode());
    m_bot->setArcMode(false);
    m_bot->setArcCheckTime(-1.0);
    EXPECT_FALSE(arc.evaluate(*m_bot)); // nothing found within 2.5 s of the arc's end: no change
    EXPECT_EQ(m_bot->getArcCheckTime(), -1.0);
    world.timer.gameTime += 3.0;
    m_bot->setArcFireFlag(true);
    EXPECT_FALSE(arc.evaluate(*m_bot)); // later: a new arc check, arc firing off
    EXPECT_EQ(m_bot->getArcCheckTime(), world.timer.gameTime);
    EXPECT_FALSE(m_bot->getArcFireFlag());
    found.set(true);
    EXPECT_TRUE(arc.evaluate(*m_bot));
}

TEST(FriendlyFireCheck, AFriendBlocksOnlyBetweenMuzzleAndTargetWithinTheCorridor)
{
    const math::Vec3 muzzle(0.0f, 1.0f, 0.0f);
    const math::Vec3 target(0.0f, 1.0f, 100.0f);
    struct Case {
        const char* name;
        math::Vec3 friendPosition;
        bool narrow;
        bool blocks;
    };
    const Case cases[] = {
        {"on the line, halfway", math::Vec3(0.0f, 1.0f, 50.0f), false, true},
        {"on the line behind the muzzle", math::Vec3(0.0f, 1.0f, -0.5f), false, false},
        {"on the line beyond the target", math::Vec3(0.0f, 1.0f, 100.5f), false, false},
        // The corridor: 0.5 at the muzzle, 0.5 + 1.0 · a · 0.02 further on
        // (1.5 at 50 m, 2.5 at 100 m); weapon type 8 keeps 0.5.
        {"1.4 m off at 50 m", math::Vec3(1.4f, 1.0f, 50.0f), false, true},
        {"1.6 m off at 50 m", math::Vec3(1.6f, 1.0f, 50.0f), false, false},
        {"1.4 m off at 50 m, narrow", math::Vec3(1.4f, 1.0f, 50.0f), true, false},
        {"0.4 m off at 2 m", math::Vec3(0.0f, 1.4f, 2.0f), false, true},
        {"0.6 m off at 2 m", math::Vec3(0.6f, 1.0f, 2.0f), false, false},
    };
    for (const Case& c : cases) {
        float along = -1.0f;
        EXPECT_EQ(FriendlyFireCheck::blocks(muzzle, target, c.friendPosition, c.narrow, along), c.blocks) << c.name;
    }
    // The widths are tunable.
    const float saved = FriendlyFireCheck::g_farWidth;
    FriendlyFireCheck::g_farWidth = 2.0f;
    float along = 0.0f;
    EXPECT_TRUE(FriendlyFireCheck::blocks(muzzle, target, math::Vec3(1.9f, 1.0f, 50.0f), false, along));
    EXPECT_FLOAT_EQ(along, 50.0f);
    FriendlyFireCheck::g_farWidth = saved;
    // A muzzle on the target has no line.
    EXPECT_FALSE(FriendlyFireCheck::blocks(muzzle, muzzle, muzzle, false, along));
}

} // namespace
} // namespace ai
