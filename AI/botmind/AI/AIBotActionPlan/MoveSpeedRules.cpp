/*
 * Provides the arithmetic behind a vehicle's wanted speed. MoveTemplate::read copies the Mobile
 * values once and cleans each of them, so the factor functions work on finite numbers from that
 * copy. Only frameTime reaches into the running game.
 */
#include "AI/AIBotActionPlan/MoveSpeedRules.h"

#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/MobileInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

using finite_values::orZero;

MoveTemplate MoveTemplate::read(const MobileInformation& mobile)
{
    MoveTemplate values;
    values.maxSpeed = orZero(mobile.getMaxSpeed());
    values.backingSpeed = orZero(mobile.getBackingSpeed());
    values.brakeDistance = orZero(mobile.getBrakeDistance());
    values.maxBrakePercentage = orZero(mobile.getMaxBrakePercentage());
    values.lookAheadTime = orZero(mobile.getLookAheadTime());
    values.minSpeedForLookAhead = orZero(mobile.getMinSpeedForLookAhead());
    values.minAngleDiffForSlowDown = orZero(mobile.getMinAngleDiffForSlowDown());
    values.angleSlowDownScale = orZero(mobile.getAngleSlowDownScale());
    values.maxAngleDiffSlowDown = orZero(mobile.getMaxAngleDiffSlowDown());
    return values;
}

namespace move_rules {

float angleFactor(const MoveTemplate& values, float turn)
{
    // With a minimum angle of 0.2, scale 2 and maximum slow-down 0.6, a turn of 0.5 gives 1 - 0.6
    // * 0.6 = 0.64; from 0.7 on the factor stays at 0.4.
    const float over = std::max(turn - values.minAngleDiffForSlowDown, 0.0f);
    return 1.0f - values.maxAngleDiffSlowDown * std::min(1.0f, values.angleSlowDownScale * over);
}

float brakeFactor(const MoveTemplate& values, BrakeFloor floor, float remaining, float ownLength)
{
    const float r = std::max(remaining - ownLength - 0.5f, 0.0f);
    const float brake2 = values.brakeDistance * values.brakeDistance;
    // A brake distance of 0 leaves here as well, which keeps the division below from dividing by
    // zero.
    if (!(r * r < brake2))
        return 1.0f;
    const float lowest = floor == BrakeFloor::Fraction ? 1.0f - values.maxBrakePercentage
                                                       : 1.0f - 0.01f * values.maxBrakePercentage;
    // With brake distance 10 and r 5 the ratio is 0.25. At a maxBrakePercentage of 50, Percent
    // lifts it to its floor of 0.5, while Fraction keeps 0.25.
    return std::max(lowest, r * r / brake2);
}

math::Vec3 frameAcceleration(const math::Vec3& velocity, const math::Vec3& previous, double frameTime)
{
    if (!(frameTime > 0.0) || !std::isfinite(frameTime))
        return math::Vec3();
    const float inverse = static_cast<float>(1.0 / frameTime);
    return math::Vec3((velocity.x - previous.x) * inverse, (velocity.y - previous.y) * inverse,
                      (velocity.z - previous.z) * inverse);
}

double frameTime()
{
    IQVTimer* timer = AIInterfaceTable::timer();
    // The 0 given without a timer makes frameAcceleration return a zero vector instead of dividing
    // by it.
    return timer ? timer->getTickLength() : 0.0;
}

} // namespace move_rules
} // namespace ai
