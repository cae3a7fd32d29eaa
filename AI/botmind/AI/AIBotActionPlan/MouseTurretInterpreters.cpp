/*
 * Each execute call handles one frame of a look or aim statement: it takes the override, tests the
 * end condition, finds the wanted direction and passes the resulting errors to steerLook. The
 * errors are then stored in the statement, where the next call reads them as the previous ones, so
 * storing has to come after steering. While steering goes on, finished is left as the caller
 * passed it.
 */
#include "AI/AIBotActionPlan/MouseTurretInterpreters.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/FiniteValues.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/MouseTurretControl.h"
#include "AI/AIBotActionPlan/MoveSpeedRules.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

using finite_values::orZero;
using finite_values::unitOrZero;

void overrideLook(Bot& bot)
{
    if (LookController* look = bot.getLookController())
        look->setOverride(true);
}

// A change per second; 0 without a frame time.
float perSecond(float change, double frameTime)
{
    // The negated comparison also turns away a NaN frame time, which a plain test for zero or less
    // would let through.
    if (!(frameTime > 0.0) || !std::isfinite(frameTime))
        return 0.0f;
    // A change of 0.02 over 0.05 seconds gives 0.4; orZero catches a quotient too large for a
    // float.
    return orZero(static_cast<float>(change / frameTime));
}

} // namespace

namespace aim_errors {

float pitchError(const math::Vec3& forward, const math::Vec3& direction)
{
    // For unit vectors this compares the sines of the two elevations, so it is not the exact angle
    // between them. From a level forward, a direction with y 0.5 gives about 0.52 radians, which
    // is exact. From y 0.5 to 0.866 it gives about 0.37 for a true 0.52. The clamp is needed
    // because the difference can reach 2, outside the domain of asin.
    return std::asin(ground::clamp(orZero(direction.y - forward.y), -1.0f, 1.0f));
}

float yawError(const math::Vec3& forward, const math::Vec3& direction)
{
    const math::Vec3 a = ground::flatUnit(forward);
    const math::Vec3 b = ground::flatUnit(direction);
    return -ground::signedAngle(a.x, a.z, b.x, b.z);
}

} // namespace aim_errors

// ---- MouseTurretLookAt

int MouseTurretLookAtInterpreter::getStatementType() const
{
    return BAPSTLookAt;
}

bool MouseTurretLookAtInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    auto* look = dynamic_cast<BAPALookAtBase*>(&statement);
    // This failure comes before overrideLook, so a statement of the wrong class leaves the look
    // controller untouched.
    if (!look) {
        ok = false;
        finished = true;
        return true;
    }
    overrideLook(bot);
    if (BAPCondition* end = look->getEndCondition(); end && end->evaluate(bot)) {
        ok = true;
        finished = true;
        look->setPreviousYawError(aim_errors::kNoAim);
        return true;
    }
    ObjectInformation* own = plan::ownObject(bot);
    ControlInformation* controls = own ? own->getControlInfo() : nullptr;
    IAIPlayer* player = bot.getPlayer();
    if (!controls || !player) {
        ok = false;
        finished = true;
        look->setPreviousYawError(aim_errors::kNoAim);
        return true;
    }
    math::Vec3 target;
    bool valid = false;
    // Despite its name, the result is used as a direction and not as a position: it is normalised
    // and compared with the camera's forward axis.
    look->getTarget(bot, target, valid);
    const math::Vec3 direction = unitOrZero(orZero(target));
    // Without a valid direction no look input is written this frame, but the statement stays alive
    // and asks again on the next call.
    if (!valid) {
        finished = false;
        look->setPreviousYawError(aim_errors::kNoAim);
        return true;
    }
    const math::Vec3 forward = orZero(player->getCameraTransform().getRow(2));
    const float pitch = aim_errors::pitchError(forward, direction);
    const float yaw = aim_errors::yawError(forward, direction);
    float yawRate = 0.0f, pitchRate = 0.0f;
    // Rates are measured only for floating controls. For the others they stay 0, and the rate term
    // in steerLook drops out.
    if (controls->isFloating()) {
        const double frame = move_rules::frameTime();
        yawRate = perSecond(yaw - look->getPreviousYawError(), frame);
        pitchRate = perSecond(pitch - look->getPreviousPitchError(), frame);
    }
    MouseTurretControl::steerLook(bot, pitch, look->getPreviousPitchError(), yaw, look->getPreviousYawError(),
                                  *controls, bot.getPlayerInput(), 0.0f, yawRate, pitchRate);
    look->setPreviousErrors(yaw, pitch);
    return true;
}

// ---- MouseTurretAimAt

int MouseTurretAimAtInterpreter::getStatementType() const
{
    return BAPSTAimAt;
}

bool MouseTurretAimAtInterpreter::execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished)
{
    auto* aim = dynamic_cast<BAPAAimAt*>(&statement);
    if (!aim) {
        ok = false;
        finished = true;
        return true;
    }
    overrideLook(bot);
    if (BAPCondition* stop = aim->getStopCondition(); stop && stop->evaluate(bot)) {
        ok = true;
        finished = true;
        aim->setYawError(aim_errors::kNoAim);
        return true;
    }
    ObjectInformation* own = plan::ownObject(bot);
    WeaponInformation* weapon = plan::activeWeapon(bot);
    if (!own || !weapon) {
        // Nothing to aim with yet: the statement waits.
        finished = false;
        return false;
    }
    ControlInformation* controls = own->getControlInfo();
    if (!controls) {
        ok = false;
        finished = true;
        aim->setYawError(aim_errors::kNoAim);
        return true;
    }
    const math::Vec3 shooterVelocity = orZero(plan::targetVelocity(*own, plan::sideOf(bot)));
    math::Vec3 previous;
    // Fetched before computeAim runs, so previous holds the aim of an earlier call and can be
    // compared with the new one for the rates.
    const bool hadAim = aim->getAimDirection(previous);

    const math::Mat4 fire = weapon->getFireData();
    math::Vec3 direction;
    // The firing solution is tried first. If there is none, the bot aims along the straight line
    // from the weapon's aim transform to the target, and only when that fails too does the
    // statement fail.
    if (aim->computeAim(fire, shooterVelocity, direction, 0.5f, weapon->getProjectileDrag(),
                        weapon->getProjectileVelocity(), weapon->getProjectileGravityModifier(), weapon->isIndirect(),
                        bot)) {
        direction = orZero(direction);
    } else if (aim->directionToTarget(weapon->getAimTransform().getTranslation(), direction)) {
        direction = unitOrZero(orZero(direction));
    } else {
        ok = false;
        finished = true;
        aim->setYawError(aim_errors::kNoAim);
        return true;
    }
    // Starting from the fire position gives reportAim a defined point even if getPredictedTarget
    // leaves it unchanged.
    math::Vec3 point = fire.getTranslation();
    aim->getPredictedTarget(point);
    bot.reportAim(direction, point);

    float yawRate = 0.0f, pitchRate = 0.0f;
    if (hadAim) {
        const double frame = move_rules::frameTime();
        const math::Vec3 before = unitOrZero(orZero(previous));
        const math::Vec3 now = unitOrZero(direction);
        // Unlike in the look interpreter, the rates here follow the movement of the wanted
        // direction itself, not the change of the error, so the weapon's own turning does not
        // enter them. An elevation going from 0.10 to 0.12 in 0.05 seconds gives a pitch rate of
        // 0.4.
        yawRate = perSecond(aim_errors::yawError(before, now), frame);
        pitchRate = perSecond(std::asin(ground::clamp(now.y, -1.0f, 1.0f)) -
                                  std::asin(ground::clamp(before.y, -1.0f, 1.0f)),
                              frame);
    }
    ok = true;
    const math::Vec3 fireForward = orZero(fire.getRow(2));
    const float pitch = aim_errors::pitchError(fireForward, direction);
    const float yaw = aim_errors::yawError(fireForward, direction);
    // Both the newest and the mean pitch error are read before this frame's error is pushed, so
    // they describe earlier frames only. A negative mean raises the vertical input: -0.02 adds 0.4
    // before steerLook halves the sum.
    MouseTurretControl::steerLook(bot, pitch, aim->newestPitchError(), yaw, aim->getYawError(), *controls,
                                  bot.getPlayerInput(), aim->meanPitchError(), yawRate, pitchRate);
    aim->pushPitchError(pitch);
    aim->setYawError(yaw);
    return true;
}

} // namespace ai
