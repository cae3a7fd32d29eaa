/*
 * Turns one frame of a hover tank's move statement into a single call of the velocity controller.
 * execute runs a fixed chain of opening, steering point, direct steering, wanted speed and
 * acceleration, and an early step that answers false ends the frame with ok and finished as it
 * left them. wantedSpeed is plain arithmetic on the template and the frame's readings. The
 * velocity kept in the statement links one frame to the next.
 */
#include "AI/AIBotActionPlan/FloatingTankMoveInterpreters.h"

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"
#include "AI/AIBotActionPlan/ControlResets.h"
#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/AIBotActionPlan/MoveInterpreterSteps.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

using finite_values::orZero;

} // namespace

namespace floating_move {

float wantedSpeed(const MoveTemplate& values, float speed, float remaining, float ownLength, bool lookAheadValid,
                  float lookAheadAngle)
{
    float angleFactor = 1.0f;
    if (values.minSpeedForLookAhead < std::fabs(speed) && lookAheadValid)
        angleFactor = move_rules::angleFactor(values, std::fabs(lookAheadAngle));
    // Squaring makes the slowdown steeper: a brake factor of 0.5 counts as 0.25. With an angle
    // factor of 0.6, maxSpeed 20 and backingSpeed 6 that gives 5, which is then raised to 6.
    const float brake = move_rules::brakeFactor(values, BrakeFloor::Percent, remaining, ownLength);
    return std::max(std::min(brake * brake, angleFactor) * values.maxSpeed, values.backingSpeed);
}

} // namespace floating_move

int FloatingTankMoveInterpreter::getStatementType() const
{
    return m_toObject ? BAPSTMoveToObject : BAPSTMoveTo;
}

bool FloatingTankMoveInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    move_steps::Opening opening;
    if (!move_steps::open(statement, getStatementType(), m_toObject, bot, ok, finished, opening))
        return true;
    BAPAMoveStatement* move = opening.move;
    ObjectInformation* own = opening.own;
    MobileInformation* mobile = opening.mobile;

    const math::Vec3 velocity = orZero(mobile->getVelocity());
    const float forwardSpeed = orZero(math::Vec3::dot(velocity, own->getForwardAxis()));
    PlayerInputRecord* record = bot.getPlayerInput();
    // Both steering steps get the same reset, so whichever of them ends the frame can brake with
    // the forward speed measured above.
    const auto reset = [&] { return TankControl::resetControls(record, true, false, false, forwardSpeed); };
    math::Vec2 point;
    if (!move_steps::steeringPoint(*move, 0.0f, point, ok, finished, reset))
        return true;
    math::Vec2 direction;
    if (!move_steps::steerDirect(*move, bot, point, opening.target, m_toObject, direction, ok, finished, reset))
        return true;

    const MoveTemplate values = MoveTemplate::read(*mobile);
    const float speed = orZero(mobile->getSpeed());
    float lookAhead = 0.0f;
    bool lookAheadValid = false;
    // A slow tank skips the look-ahead; lookAheadValid then stays false and the angle factor stays
    // 1.
    if (values.minSpeedForLookAhead < std::fabs(speed))
        lookAheadValid = move->lookAheadAngle(lookAhead, values.lookAheadTime);
    const PhysicalInformation* physical = own->getPhysical();
    // Without physical information the length counts as 0 and the tank still moves.
    const float ownLength = physical ? std::fabs(orZero(physical->getBoundsRadius())) : 0.0f;
    const float wanted = floating_move::wantedSpeed(values, speed, orZero(move->getRemainingPath()), ownLength,
                                                    lookAheadValid, orZero(lookAhead));

    // The stored velocity has to be read before the next line overwrites it, or the acceleration
    // would come out as zero.
    const math::Vec3 acceleration =
        move_rules::frameAcceleration(velocity, move->getPreviousVelocity(), move_rules::frameTime());
    move->setPreviousVelocity(velocity);
    ok = FloatingTankControl::steer(GroundDrive::read(*own, record), wanted,
                                    math::Vec3(direction.x, 0.0f, direction.y), acceleration);
    return true;
}

} // namespace ai
