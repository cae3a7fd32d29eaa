/*
 * Drives tanks, cars and mechs along a movement statement with one shared execute, whose
 * differences come from a GroundMoveRule built once per interpreter by groundRule. Each frame
 * passes from the validity checks through the end test and the steering point to the path
 * analysis, and its result feeds both wantedSpeed and the steer call. brake, analyse and steer
 * only pick the routine of the vehicle. Any stage can end the frame early, so the order decides
 * which outcome is reported and whether the vehicle has been engaged by then.
 */
#include "AI/AIBotActionPlan/GroundMoveInterpreters.h"

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"
#include "AI/AIBotActionPlan/ControlResets.h"
#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/MoveInterpreterSteps.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

using finite_values::orZero;

// Only departures from the GroundMoveRule defaults are set here, so changing a default in the
// struct changes every vehicle that does not name the field.
GroundMoveRule groundRule(GroundVehicle vehicle, bool toObject)
{
    GroundMoveRule rule;
    rule.vehicle = vehicle;
    rule.toObject = toObject;
    switch (vehicle) {
    case GroundVehicle::Tank:
        rule.endTest = toObject ? GroundMoveRule::EndTest::Condition : GroundMoveRule::EndTest::StampThenCondition;
        rule.targetRadiusAsSize = toObject;
        break;
    case GroundVehicle::Mech:
        rule.endTest = toObject ? GroundMoveRule::EndTest::Condition : GroundMoveRule::EndTest::StampThenCondition;
        rule.targetRadiusAsSize = toObject;
        rule.normaliseAbove = 1e-5f;
        rule.countsSteeringAngle = true;
        break;
    case GroundVehicle::Car:
        rule.endTest = toObject ? GroundMoveRule::EndTest::Condition : GroundMoveRule::EndTest::ConditionThenStamp;
        rule.floor = BrakeFloor::Percent;
        // Only the car's MoveTo squares the brake factor; its MoveToObject uses the factor as it
        // is, so it slows later on the same path.
        rule.squareBrake = !toObject;
        rule.countsSteeringAngle = true;
        break;
    }
    return rule;
}

// Stamps the bot's move-check time when more than a second has passed.
void stampMoveCheck(Bot& bot)
{
    // The guard keeps stamps more than a second apart, however often the end test runs.
    const double now = plan::now();
    if (now - bot.getMoveCheckTime() > 1.0)
        bot.setMoveCheckTime(now);
}

} // namespace

namespace ground_move {

float wantedSpeed(const GroundMoveRule& rule, const MoveTemplate& values, float speed, float remaining,
                  float ownLength, bool lookAheadValid, float lookAheadAngle, float steeringAngle)
{
    float angleFactor = 1.0f;
    // The magnitude is compared, so a reversing vehicle looks ahead as well.
    if (values.minSpeedForLookAhead < std::fabs(speed) && lookAheadValid) {
        // The larger of the two turns decides: a path turn of 0.2 with a steering angle of -0.6
        // counts as 0.6.
        float turn = std::fabs(lookAheadAngle);
        if (rule.countsSteeringAngle)
            turn = std::max(turn, std::fabs(steeringAngle));
        angleFactor = move_rules::angleFactor(values, turn);
    }
    float brake = 1.0f;
    // At or below backingSpeed the factor stays 1, so the brake factor does not slow a vehicle
    // that is already this slow.
    if (values.backingSpeed < speed) {
        brake = move_rules::brakeFactor(values, rule.floor, remaining, ownLength);
        if (rule.squareBrake)
            brake *= brake;
    }
    // The stricter factor wins, they are not multiplied: brake 0.5 and angle 0.8 with maxSpeed 20
    // give 10, or 5 when the brake is squared to 0.25.
    return std::min(brake, angleFactor) * values.maxSpeed;
}

} // namespace ground_move

int GroundMoveInterpreter::getStatementType() const
{
    return m_rule.toObject ? BAPSTMoveToObject : BAPSTMoveTo;
}

// Resets the controls through the vehicle's own routine, and execute passes the answer on as ok.
// It serves both the steering-point step and the analysis' stop order.
bool GroundMoveInterpreter::brake(Bot& bot, float forwardSpeed) const
{
    switch (m_rule.vehicle) {
    case GroundVehicle::Tank:
        return TankControl::resetControls(bot.getPlayerInput(), true, false, false, forwardSpeed);
    case GroundVehicle::Mech:
        return MechControl::resetControls(bot.getPlayerInput(), true, false, false, forwardSpeed);
    case GroundVehicle::Car:
        return CarControl::resetControls(bot.getPlayerInput(), true, false, false, forwardSpeed);
    }
    return true;
}

// A false answer means the analysis had nothing to work on, and execute then ends the frame
// without steering.
bool GroundMoveInterpreter::analyse(Bot& bot, const math::Vec3& wanted, float remaining, const math::Vec3& target,
                                    GroundPathResult& r) const
{
    switch (m_rule.vehicle) {
    case GroundVehicle::Tank:
        return TankControl::analysePath(bot, wanted, remaining, target, r.direction, r.angle, r.motionSign,
                                        r.speedLimit);
    case GroundVehicle::Mech:
        return MechControl::analysePath(bot, wanted, remaining, target, r.direction, r.angle, r.motionSign,
                                        r.speedLimit);
    case GroundVehicle::Car:
        return CarControl::analysePath(bot, wanted, remaining, target, r.direction, r.angle, r.motionSign,
                                       r.speedLimit);
    }
    return false;
}

bool GroundMoveInterpreter::steer(const GroundDrive& drive, float speed, const GroundPathResult& r) const
{
    switch (m_rule.vehicle) {
    case GroundVehicle::Tank:
        return TankControl::steer(drive, speed, r.direction, r.angle, r.motionSign, r.speedLimit);
    case GroundVehicle::Mech:
        return MechControl::steer(drive, speed, r.direction, r.angle, r.motionSign, r.speedLimit);
    case GroundVehicle::Car:
        return CarControl::steer(drive, speed, r.direction, r.angle, r.motionSign, r.speedLimit);
    }
    return false;
}

// Picks the order of stamp and condition. The order matters because checkEnd receives the bot
// whose move-check time the stamp changes.
bool GroundMoveInterpreter::endReached(BAPAMoveStatement& move, Bot& bot) const
{
    switch (m_rule.endTest) {
    case GroundMoveRule::EndTest::Condition:
        return move.checkEnd(bot);
    case GroundMoveRule::EndTest::StampThenCondition:
        stampMoveCheck(bot);
        return move.checkEnd(bot);
    case GroundMoveRule::EndTest::ConditionThenStamp:
        if (move.checkEnd(bot))
            return true;
        // The stamp is renewed only after the first check failed, so a movement that has already
        // ended leaves the bot's time untouched.
        stampMoveCheck(bot);
        return move.checkEnd(bot);
    }
    return false;
}

bool GroundMoveInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    // A statement of another form (the aircraft's plain MoveTo, say) cannot
    // be followed on the ground: it fails as an unserved type does.
    auto* move = dynamic_cast<BAPAMoveStatement*>(&statement);
    // The type is compared as well as the class, because both MoveTo and MoveToObject may arrive
    // as the same statement class.
    if (!move || statement.getType() != getStatementType()) {
        ok = false;
        finished = true;
        return true;
    }
    ObjectInformation* target = nullptr;
    if (m_rule.toObject) {
        target = plan::object(move->getTargetHandle());
        // The car gives up on a lost target before its vehicle is engaged; tank and mech engage
        // first and fail further down.
        if (!target && m_rule.vehicle == GroundVehicle::Car) {
            ok = false;
            finished = true;
            return true;
        }
    }
    const int ownHandle = plan::ownHandle(bot);
    ObjectInformation* own = plan::object(ownHandle);
    MobileInformation* mobile = own ? own->getMobile() : nullptr;
    ControlInformation* controls = own ? own->getControlInfo() : nullptr;
    PhysicalInformation* physical = own ? own->getPhysical() : nullptr;
    // All three parts are required here, so the code below can use them without further null
    // checks.
    if (!mobile || !controls || !physical) {
        ok = false;
        finished = true;
        return true;
    }
    // Activation: the game's vehicle is told to take the bot's inputs.
    BotGroundServices(bot).engage(ownHandle);
    // This must precede the end test: a lost target has to fail the statement and not count as an
    // arrival.
    if (m_rule.toObject && !target) {
        ok = false;
        finished = true;
        return true;
    }
    if (endReached(*move, bot)) {
        ok = true;
        finished = true;
        return true;
    }

    const math::Vec3 velocity = mobile->getVelocity();
    const float forwardSpeed = orZero(math::Vec3::dot(velocity, own->getForwardAxis()));
    float size = 0.0f;
    // A target without physical information counts as size 0, like a plain MoveTo.
    if (m_rule.targetRadiusAsSize && target && target->getPhysical())
        size = std::fabs(orZero(target->getPhysical()->getCollisionRadius()));
    math::Vec2 point;
    // When no point comes back, the step has already set ok and finished, braking through the
    // lambda if it needs to.
    if (!move_steps::steeringPoint(*move, size, point, ok, finished, [&] { return brake(bot, forwardSpeed); }))
        return true;

    const math::Vec3 position = own->getPosition();
    // The steering point is a ground position, so its y is the world's z. Height is left at 0 and
    // the direction stays flat.
    math::Vec3 wanted(orZero(point.x - position.x), 0.0f, orZero(point.y - position.z));
    const float distance = wanted.length();
    // At or below the threshold the short vector is kept as it is, which avoids dividing by a
    // length near zero.
    if (distance > m_rule.normaliseAbove)
        wanted = wanted * (1.0f / distance);

    const MoveTemplate values = MoveTemplate::read(*mobile);
    const float speed = orZero(mobile->getSpeed());
    // The same remaining path goes to the analysis as its distance and to the brake factor, so
    // both judge the frame alike.
    const float remaining = orZero(move->getRemainingPath());
    const bool fastEnough = values.minSpeedForLookAhead < std::fabs(speed);
    float lookAhead = 0.0f;
    bool lookAheadValid = false;
    // The tank looks ahead before its path analysis, the car and the mech
    // after it (they count the analysis' steering angle as well).
    if (!m_rule.countsSteeringAngle && fastEnough)
        lookAheadValid = move->lookAheadAngle(lookAhead, values.lookAheadTime);
    GroundPathResult result;
    // Nothing is steered this frame, and ok and finished keep the values they came in with.
    if (!analyse(bot, wanted, remaining, move->getTarget(), result))
        return true;
    if (m_rule.countsSteeringAngle && fastEnough)
        lookAheadValid = move->lookAheadAngle(lookAhead, values.lookAheadTime);
    // A stop order ends the whole movement: the statement finishes this frame, with the result of
    // braking as ok.
    if (result.direction == kStopNow) {
        ok = brake(bot, forwardSpeed);
        finished = true;
        return true;
    }
    const float ownLength = std::fabs(orZero(physical->getBoundsRadius()));
    const float wantedSpeed = ground_move::wantedSpeed(m_rule, values, speed, remaining, ownLength, lookAheadValid,
                                                       orZero(lookAhead), result.angle);
    // finished is not set here, so a normally steered frame does not report the movement as done.
    ok = steer(GroundDrive::read(*own, bot.getPlayerInput()), wantedSpeed, result);
    return true;
}

// The concrete interpreters add no behaviour; each only hands its vehicle and statement form to
// groundRule.
TankMoveToInterpreter::TankMoveToInterpreter() : GroundMoveInterpreter(groundRule(GroundVehicle::Tank, false)) {}
TankMoveToObjectInterpreter::TankMoveToObjectInterpreter()
    : GroundMoveInterpreter(groundRule(GroundVehicle::Tank, true))
{
}
CarMoveToInterpreter::CarMoveToInterpreter() : GroundMoveInterpreter(groundRule(GroundVehicle::Car, false)) {}
CarMoveToObjectInterpreter::CarMoveToObjectInterpreter()
    : GroundMoveInterpreter(groundRule(GroundVehicle::Car, true))
{
}
MechMoveToInterpreter::MechMoveToInterpreter() : GroundMoveInterpreter(groundRule(GroundVehicle::Mech, false)) {}
MechMoveToObjectInterpreter::MechMoveToObjectInterpreter()
    : GroundMoveInterpreter(groundRule(GroundVehicle::Mech, true))
{
}

} // namespace ai
