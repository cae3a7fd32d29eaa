// The vehicle movement and aiming interpreters: the wanted-speed rules of
// the ground template and the floating tank (angle and brake factors, the
// tank's and mech's floor, the car's squared factor, the hover tank's
// backing speed), the plane's follow throttle, and the interpreters run on
// a bot's records: end tests, failures, the soldier's standing rule, the
// helicopter's move-away end, the helicopter's zero altitude, and the
// mouse turret's look and aim.

#include "AI/AIBotActionPlan/AircraftAimInterpreters.h"
#include "AI/AIBotActionPlan/AircraftMoveInterpreters.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPAAimAt3d.h"
#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/FloatingTankMoveInterpreters.h"
#include "AI/AIBotActionPlan/GroundMoveInterpreters.h"
#include "AI/AIBotActionPlan/InfanteryMoveInterpreters.h"
#include "AI/AIBotActionPlan/MouseTurretInterpreters.h"
#include "AI/Main/InformationTypes.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ai {
namespace interpreter_test {

using test::PlanFixture;
using test::ScriptedAIObject;
using test::ValueCondition;

constexpr float kUnwritten = 7.0f;
constexpr float kPi = 3.14159265f;

class MovementInterpretersTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        for (int id = 0; id < 64; ++id) {
            markInput(player.input, id);
            player.input.values[id] = kUnwritten;
        }
        m_self.mobile = &mobile;
        m_self.physical = &physical;
        m_self.controlInfo = &controls;
        physical.radius = 2.0f;
    }
    // The bot's own object, of the kinds given, with Mobile, Physical and
    // ControlInfo parts unless told otherwise.
    int ownVehicle(std::uint32_t types, std::initializer_list<int> parts = {PITMobile, PITPhysical, PITControlInfo})
    {
        const int h = record(m_self, types, 1, parts);
        own(h);
        return h;
    }
    float value(int id) const { return player.input.values[id]; }
    bool untouched() const
    {
        for (int id = 0; id < 64; ++id)
            if (player.input.values[id] != kUnwritten)
                return false;
        return true;
    }
    std::pair<bool, bool> run(StatementInterpreter& interpreter, BAPStatement& statement, bool* answer = nullptr)
    {
        bool ok = true, finished = false;
        const bool result = interpreter.execute(statement, *bot, ok, finished);
        if (answer)
            *answer = result;
        return {ok, finished};
    }

    ScriptedAIObject m_self;
    test::ScriptedMobile mobile;
    test::ScriptedPhysical physical;
    test::ScriptedControlInfo controls;
};

TEST(MovementSpeedRules, GroundTemplateAndFloatingTankWantedSpeeds)
{
    MoveTemplate values;
    values.maxSpeed = 20.0f;
    values.backingSpeed = 3.0f;
    values.brakeDistance = 10.0f;
    values.minSpeedForLookAhead = 1.0f;
    values.minAngleDiffForSlowDown = 0.2f;
    values.angleSlowDownScale = 2.0f;
    values.maxAngleDiffSlowDown = 0.5f;
    const GroundMoveRule tankTo = TankMoveToInterpreter().getRule();
    const GroundMoveRule tankObject = TankMoveToObjectInterpreter().getRule();
    const GroundMoveRule carTo = CarMoveToInterpreter().getRule();
    const GroundMoveRule carObject = CarMoveToObjectInterpreter().getRule();
    const GroundMoveRule mechTo = MechMoveToInterpreter().getRule();
    struct Case {
        const char* name;
        const GroundMoveRule* rule;
        float brakePercentage, speed, remaining, length;
        bool lookAhead;
        float lookAngle, steeringAngle, expected;
    };
    const Case cases[] = {
        // At the end of the path (remaining 0): the car's floor of 0.5, its
        // MoveTo squares it; the tank's and mech's floor of -49 lets the
        // distance rule take the factor to 0.
        {"car object at the end", &carObject, 50.0f, 10.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 0.5f * 20.0f},
        {"car at the end", &carTo, 50.0f, 10.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 0.25f * 20.0f},
        {"tank at the end", &tankTo, 50.0f, 10.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 0.0f},
        {"mech at the end", &mechTo, 50.0f, 10.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 0.0f},
        // r = 5.5 - 0.5 - 0.5 = 4.5 short of the end: 0.2025 of the speed.
        {"tank braking", &tankObject, 50.0f, 10.0f, 5.5f, 0.5f, false, 0.0f, 0.0f, 0.2025f * 20.0f},
        {"car object braking", &carObject, 50.0f, 10.0f, 5.5f, 0.5f, false, 0.0f, 0.0f, 0.5f * 20.0f},
        // No braking at or below the backing speed, nor beyond the brake
        // distance.
        {"tank backing", &tankTo, 50.0f, 3.0f, 0.0f, 1.0f, false, 0.0f, 0.0f, 20.0f},
        {"tank far", &tankTo, 50.0f, 10.0f, 40.0f, 1.0f, false, 0.0f, 0.0f, 20.0f},
        // A turn of 0.45 ahead: A = 1 - 0.5 * min(1, 2 * 0.25) = 0.75; the
        // car counts the larger steering angle (0.9: A = 0.5), the tank not.
        {"tank turn", &tankTo, 50.0f, 10.0f, 40.0f, 1.0f, true, -0.45f, 0.9f, 0.75f * 20.0f},
        {"car turn", &carTo, 50.0f, 10.0f, 40.0f, 1.0f, true, 0.45f, -0.9f, 0.5f * 20.0f},
        {"no look-ahead", &carTo, 50.0f, 10.0f, 40.0f, 1.0f, false, 0.45f, 0.9f, 20.0f},
        // Too slow for the look-ahead.
        {"slow turn", &tankTo, 50.0f, 0.5f, 40.0f, 1.0f, true, 0.45f, 0.9f, 20.0f},
    };
    for (const Case& c : cases) {
        values.maxBrakePercentage = c.brakePercentage;
        EXPECT_NEAR(ground_move::wantedSpeed(*c.rule, values, c.speed, c.remaining, c.length, c.lookAhead,
                                             c.lookAngle, c.steeringAngle),
                    c.expected, 1e-4f)
            << c.name;
    }

    // The floating tank never wants less than its backing speed, brakes at
    // any speed, and squares its brake factor.
    values.maxBrakePercentage = 100.0f;
    EXPECT_FLOAT_EQ(floating_move::wantedSpeed(values, 10.0f, 0.0f, 1.0f, false, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(floating_move::wantedSpeed(values, 0.0f, 500.0f, 1.0f, false, 0.0f), 20.0f);
    values.maxBrakePercentage = 50.0f;
    EXPECT_FLOAT_EQ(floating_move::wantedSpeed(values, 0.0f, 0.0f, 1.0f, false, 0.0f), 0.25f * 20.0f);
    values.backingSpeed = 6.0f;
    EXPECT_FLOAT_EQ(floating_move::wantedSpeed(values, 0.0f, 0.0f, 1.0f, false, 0.0f), 6.0f);
}

TEST_F(MovementInterpretersTest, PlaneFollowThrottleIsFullBeyondTwiceTheRadius)
{
    // Beyond 2R the throttle is full whatever it was.
    EXPECT_EQ(plane_move::followThrottle(0.2f, 81.0f * 81.0f, 40.0f, 50.0f, 50.0f, 50.0f), 1.0f);
    // Within R the controller matches the target's speed: a plane slower
    // than its target opens the throttle, a faster one closes it.
    const float behind = plane_move::followThrottle(0.5f, 30.0f * 30.0f, 40.0f, 60.0f, 40.0f, 40.0f);
    const float ahead = plane_move::followThrottle(0.5f, 30.0f * 30.0f, 40.0f, 40.0f, 60.0f, 60.0f);
    EXPECT_GT(behind, 0.5f);
    EXPECT_LT(ahead, 0.5f);
    EXPECT_TRUE(std::isfinite(behind) && std::isfinite(ahead));
    // The acceleration is worked out from the speeds and the frame time; no
    // frame time gives none.
    EXPECT_EQ(move_rules::frameAcceleration(math::Vec3(3.0f, 0.0f, 0.0f), math::Vec3(), 0.0).x, 0.0f);
    EXPECT_FLOAT_EQ(move_rules::frameAcceleration(math::Vec3(3.0f, 0.0f, 0.0f), math::Vec3(), 0.5).x, 6.0f);
}

TEST_F(MovementInterpretersTest, TankWhoseEndHoldsFinishesThatFrameWithoutInputs)
{
    ownVehicle(informationTypeBit(ITGround));
    TankMoveToInterpreter tank;
    auto* end = new ValueCondition(true);
    BAPAMoveToDirect move(*bot, math::Vec3(0.0f, 0.0f, 50.0f), 0.0f, 0.0f, end, 0u, 0u, 0);
    bot->setMoveCheckTime(0.0);
    EXPECT_EQ(run(tank, move), std::make_pair(true, true));
    EXPECT_TRUE(untouched());
    // The one-second stamp was made before the condition was asked.
    EXPECT_EQ(bot->getMoveCheckTime(), world.timer.gameTime);

    // With the end not reached it drives towards the point.
    end->value = false;
    EXPECT_EQ(run(tank, move), std::make_pair(true, false));
    EXPECT_NE(value(game::PIThrottle), kUnwritten);
    EXPECT_TRUE(std::isfinite(value(game::PIThrottle)));
}

TEST_F(MovementInterpretersTest, GroundKindsDriveAndFailWithoutTheirParts)
{
    const int self = ownVehicle(informationTypeBit(ITGround));
    ScriptedAIObject other;
    other.place(0.0f, 0.0f, 30.0f);
    const int target = record(other, informationTypeBit(ITGround), 1, {PITPhysical});
    std::vector<std::unique_ptr<StatementInterpreter>> to, toObject;
    to.push_back(std::make_unique<TankMoveToInterpreter>());
    to.push_back(std::make_unique<CarMoveToInterpreter>());
    to.push_back(std::make_unique<MechMoveToInterpreter>());
    to.push_back(std::make_unique<FloatingTankMoveToInterpreter>());
    to.push_back(std::make_unique<InfanteryMoveToInterpreter>());
    toObject.push_back(std::make_unique<TankMoveToObjectInterpreter>());
    toObject.push_back(std::make_unique<CarMoveToObjectInterpreter>());
    toObject.push_back(std::make_unique<MechMoveToObjectInterpreter>());
    toObject.push_back(std::make_unique<FloatingTankMoveToObjectInterpreter>());
    toObject.push_back(std::make_unique<InfanteryMoveToObjectInterpreter>());

    BAPAMoveToDirect direct(*bot, math::Vec3(0.0f, 0.0f, 50.0f), 0.0f, 0.0f, new ValueCondition(false), 0u, 0u, 0);
    BAPAMoveTo plain(*bot, math::Vec3(0.0f, 0.0f, 50.0f), 10.0f, 5.0f, nullptr, 0u, 0u, 0.0f, 0);
    for (auto& interpreter : to) {
        EXPECT_EQ(interpreter->getStatementType(), BAPSTMoveTo);
        for (int id = 0; id < 64; ++id)
            player.input.values[id] = kUnwritten;
        // A whole vehicle drives on: every input written is finite.
        EXPECT_EQ(run(*interpreter, direct), std::make_pair(true, false));
        EXPECT_FALSE(untouched());
        for (int id = 0; id < 64; ++id)
            EXPECT_TRUE(std::isfinite(value(id))) << id;
        // The aircraft's plain statement is no waypoint statement.
        EXPECT_EQ(run(*interpreter, plain), std::make_pair(false, true));
    }
    // The MoveToObject forms fail once the target is gone.
    {
        BAPAMoveToObject aircraftForm(target, 10.0f, 5.0f, 2.0f, 0.0f, nullptr, 0u, 0u, 0);
        for (auto& interpreter : toObject) {
            EXPECT_EQ(interpreter->getStatementType(), BAPSTMoveToObject);
            EXPECT_EQ(run(*interpreter, aircraftForm), std::make_pair(false, true));
        }
    }
    // Without a Mobile part nothing moves: every kind fails.
    m_self.mobile = nullptr;
    own(record(m_self, informationTypeBit(ITGround), 1, {PITPhysical, PITControlInfo}));
    for (auto& interpreter : to)
        EXPECT_EQ(run(*interpreter, direct), std::make_pair(false, true));
    // The tank, car and mech need ControlInfo and Physical parts too.
    m_self.mobile = &mobile;
    own(record(m_self, informationTypeBit(ITGround), 1, {PITMobile}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(run(*to[i], direct), std::make_pair(false, true));
    (void)self;
}

TEST_F(MovementInterpretersTest, SoldierStandsUpToWalkUnlessProneAndEndConditionsCanBeOff)
{
    ownVehicle(informationTypeBit(ITSoldier), {PITMobile, PITPhysical});
    InfanteryMoveToInterpreter walk;
    auto* end = new ValueCondition(false);
    BAPAMoveToDirect move(*bot, math::Vec3(0.0f, 0.0f, 50.0f), 0.0f, 0.0f, end, 0u, 0u, 0);
    bot->requestStance(BSCrouch, true);
    m_self.pose = 2;
    EXPECT_EQ(run(walk, move), std::make_pair(true, false));
    EXPECT_EQ(bot->getRequestedStance(), BSStand);
    EXPECT_FLOAT_EQ(value(game::PIThrottle), 1.0f);

    bot->requestStance(BSCrouch, true);
    m_self.pose = 4;
    run(walk, move);
    EXPECT_EQ(bot->getRequestedStance(), BSCrouch);

    // The end holds, but the bot's end conditions are off: it walks on.
    end->value = true;
    bot->setEndConditionsEnabled(false);
    EXPECT_EQ(run(walk, move), std::make_pair(true, false));
    bot->setEndConditionsEnabled(true);
    EXPECT_EQ(run(walk, move), std::make_pair(true, true));
}

TEST_F(MovementInterpretersTest, HelicopterMovesAwayUntilFarEnoughOrItsEndHolds)
{
    ownVehicle(informationTypeBit(ITAir) | informationTypeBit(ITHelicopter));
    ScriptedAIObject other;
    other.place(5.0f, 0.0f, 0.0f);
    const int target = record(other, informationTypeBit(ITGround));
    HeliMoveAwayFromObjectInterpreter away;
    EXPECT_EQ(away.getStatementType(), BAPSTMoveAwayFromObject);

    // Still near the object, but the end condition holds: done at once.
    BAPAMoveAwayFromObject ended(target, 100.0f, new ValueCondition(true), 0u, 0u, 0);
    EXPECT_EQ(run(away, ended), std::make_pair(true, true));
    // Near without an end condition: on; farther than the distance: done.
    BAPAMoveAwayFromObject near(target, 100.0f, nullptr, 0u, 0u, 0);
    EXPECT_EQ(run(away, near), std::make_pair(true, false));
    BAPAMoveAwayFromObject short_(target, 4.0f, nullptr, 0u, 0u, 0);
    EXPECT_EQ(run(away, short_), std::make_pair(true, true));
    // The object gone: failed.
    BAPAMoveAwayFromObject gone(-1, 4.0f, nullptr, 0u, 0u, 0);
    EXPECT_EQ(run(away, gone), std::make_pair(false, true));
}

TEST_F(MovementInterpretersTest, AircraftMoveToEndsAndTheHelicopterHoldsItsThrottleAtZeroAltitude)
{
    controls.pitchInput = game::PIPitch;
    controls.rollInput = game::PIRoll;
    ownVehicle(informationTypeBit(ITAir) | informationTypeBit(ITHelicopter));
    HeliMoveToInterpreter heli;
    AirTransportMoveToInterpreter transport;
    PlaneMoveToInterpreter plane;
    BAPAMoveTo low(*bot, math::Vec3(0.0f, 0.0f, 200.0f), 30.0f, 10.0f, nullptr, 0u, 0u, 0.0f, 0);
    EXPECT_EQ(run(heli, low), std::make_pair(true, false));
    EXPECT_EQ(value(game::PIThrottle), 0.0f);

    // Done: the helicopter and the transport stop steering, the plane
    // steers this frame as well.
    BAPAMoveTo done(*bot, math::Vec3(0.0f, 0.0f, 200.0f), 30.0f, 10.0f, new ValueCondition(true), 0u, 0u, 50.0f, 0);
    for (StatementInterpreter* interpreter : {static_cast<StatementInterpreter*>(&heli),
                                              static_cast<StatementInterpreter*>(&transport)}) {
        for (int id = 0; id < 64; ++id)
            player.input.values[id] = kUnwritten;
        EXPECT_EQ(run(*interpreter, done), std::make_pair(true, true));
        EXPECT_TRUE(untouched());
    }
    EXPECT_EQ(run(plane, done), std::make_pair(true, true));
    EXPECT_FALSE(untouched());
    // A waypoint statement is not flown.
    BAPAMoveToDirect ground(*bot, math::Vec3(), 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    EXPECT_EQ(run(heli, ground), std::make_pair(false, true));
}

TEST_F(MovementInterpretersTest, MouseTurretAimWaitsForAWeaponAndLookTurnsTheView)
{
    ownVehicle(informationTypeBit(ITSoldier), {PITMobile, PITPhysical, PITControlInfo});
    MouseTurretAimAtInterpreter aimAt;
    BAPAAimAt aim(bot.get(), -1, math::Vec3(), nullptr, 0u, 0, nullptr, nullptr);
    bool answer = true;
    // No active weapon: false, and the statement stays (ok, not finished).
    EXPECT_EQ(run(aimAt, aim, &answer), std::make_pair(true, false));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(untouched());
    // The stop holds: finished, with no aim left behind.
    BAPAAimAt stopped(bot.get(), -1, math::Vec3(), new ValueCondition(true), 0u, 0, nullptr, nullptr);
    EXPECT_EQ(run(aimAt, stopped), std::make_pair(true, true));
    EXPECT_FLOAT_EQ(stopped.getYawError(), kPi);

    // Looking along (1, 0, 1) from a view along +z: yaw error -pi/4, pitch
    // error 0; the errors are kept for the next frame.
    MouseTurretLookAtInterpreter lookAt;
    player.camera = math::Mat4();
    BAPALookAtPosition look(math::Vec3(3.0f, 0.0f, 3.0f), 0.0f, nullptr, 0u, 0);
    EXPECT_EQ(run(lookAt, look), std::make_pair(true, false));
    EXPECT_NEAR(look.getPreviousYawError(), -kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(look.getPreviousPitchError(), 0.0f, 1e-5f);
    EXPECT_NE(value(controls.lookHorizontalControl()), kUnwritten);
    // An end condition that holds finishes it and marks no aim.
    BAPALookAtPosition ended(math::Vec3(3.0f, 0.0f, 3.0f), 0.0f, new ValueCondition(true), 0u, 0);
    EXPECT_EQ(run(lookAt, ended), std::make_pair(true, true));
    EXPECT_FLOAT_EQ(ended.getPreviousYawError(), kPi);
}

TEST(AircraftAim, LocalDirectionAndSolutionErrors)
{
    // A weapon turned 90 degrees to the right of the aircraft: to fire
    // along +x the aircraft must turn its nose to +x rotated back, i.e.
    // along its own forward.
    math::Mat4 fire;
    fire.setRow(0, math::Vec3(0.0f, 0.0f, -1.0f));
    fire.setRow(2, math::Vec3(1.0f, 0.0f, 0.0f));
    const math::Mat4 object;
    const math::Vec3 local = aircraft_aim::localDirection(math::Vec3(1.0f, 0.0f, 0.0f), fire, object);
    EXPECT_NEAR(local.z, 1.0f, 1e-6f);
    EXPECT_NEAR(local.x, 0.0f, 1e-6f);

    const math::Mat4 aim;
    float pitch = 0.0f, yaw = 0.0f;
    aircraft_aim::solutionErrors(math::Vec3(0.0f, 0.0f, 1.0f), aim, pitch, yaw);
    EXPECT_NEAR(pitch, 0.0f, 1e-6f);
    EXPECT_NEAR(yaw, 0.0f, 1e-6f);
    // Backwards and a little right: the yaw folds past pi/2.
    const math::Vec3 back = math::Vec3(0.1f, 0.0f, -1.0f) * (1.0f / std::sqrt(1.01f));
    aircraft_aim::solutionErrors(back, aim, pitch, yaw);
    EXPECT_GT(std::fabs(yaw), kPi / 2.0f);
}

} // namespace interpreter_test
} // namespace ai
