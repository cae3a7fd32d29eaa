/*
 * Decides whether a shot at the target is possible. A direction and its validity come from the two
 * shared variables when both are set, else from solve, and the direction is then tested against
 * the shooter's aiming limits. With arc mode updating on, the result also changes arc times and
 * flags on the bot, so evaluating has side effects.
 */
#include "AI/AIBotActionPlan/BAPConditionObjectValidAiming.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

// The handle -1 stands for the bot's own object, which evaluate looks up anew each time.
BAPConditionObjectValidAiming::BAPConditionObjectValidAiming(int target, BoolVariable* sharedValid,
                                                             Vec3Variable* sharedDirection, bool updateArcMode)
    : BAPConditionObjectValidAiming(target, -1, sharedValid, sharedDirection, updateArcMode)
{
}

BAPConditionObjectValidAiming::BAPConditionObjectValidAiming(int target, int shooter, BoolVariable* sharedValid,
                                                             Vec3Variable* sharedDirection, bool updateArcMode)
    : m_target(target), m_shooter(shooter), m_sharedValid(sharedValid), m_sharedDirection(sharedDirection),
      m_updateArcMode(updateArcMode)
{
}

bool BAPConditionObjectValidAiming::solve(Bot& bot, math::Vec3& direction)
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(m_target);
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    if (!own || !own->getControlInfo() || !target || !weapon)
        return false;
    // Loaded on every call, since the active weapon can differ from the one of the previous call.
    plan::loadSolver(m_solver, weapon->getProjectileDrag(), weapon->getProjectileVelocity(),
                     weapon->getProjectileGravityModifier());
    const TargetRecord* record = bot.getSensingRecord(m_target);
    // The aimed point needs a record that is not out of sight; with no record, or one out of
    // sight, the object's position is used.
    const math::Vec3 aimed =
        record && !record->has(TFOutOfSight) ? plan::aimedPoint(*target, *record) : target->getPosition();
    const math::Mat4 aim = weapon->getAimTransform();
    const math::Vec3 offset = aimed - aim.getTranslation();
    const math::Vec3 targetVelocity = plan::targetVelocity(*target, plan::sideOf(bot));
    // A shooter without mobile information counts as standing still.
    const math::Vec3 shooterVelocity = own->getMobile() ? own->getMobile()->getVelocity() : math::Vec3();
    // A search that keeps its previous direction leaves the line of sight.
    direction = offset;
    direction.normalize();
    const double now = plan::now();
    m_solver.prepare(offset, targetVelocity, shooterVelocity, &aim, now);
    math::Vec3 predicted;
    return m_solver.solveElevation(now + 0.1, 0.5f, weapon->isIndirect(), direction, predicted);
}

bool BAPConditionObjectValidAiming::evaluate(Bot& bot)
{
    math::Vec3 direction;
    bool found;
    if (m_sharedValid && m_sharedDirection) {
        direction = m_sharedDirection->get();
        found = m_sharedValid->get();
    } else {
        found = solve(bot, direction);
    }
    // This choice affects whose limits are tested, not the solution: solve works from the bot's
    // own object and active weapon even when another shooter is given.
    const ObjectInformation* shooter = m_shooter == -1 ? plan::ownObject(bot) : plan::object(m_shooter);
    const ControlInformation* control = shooter ? shooter->getControlInfo() : nullptr;
    const bool valid = found && control && control->isDirectionInAimLimits(direction);
    if (!m_updateArcMode)
        return valid;

    const double now = plan::now();
    if (!bot.isArcMode()) {
        if (valid)
            return true;
        // Within 2.5 of the last arc end, a missing solution leaves the arc state untouched: with
        // an end at 10.0, a call at 12.0 returns here and one at 12.5 goes on. A direction that
        // was found but lies outside the limits does not wait.
        if (!found && now - bot.getArcEndTime() < 2.5)
            return false;
        bot.setArcCheckTime(now);
        bot.setArcMode(false);
        bot.setArcFireFlag(false);
    } else if (!valid) {
        // Starts the 2.5 wait tested above; each further invalid result in arc mode moves it
        // forward.
        bot.setArcEndTime(now);
    }
    return valid;
}

} // namespace ai
