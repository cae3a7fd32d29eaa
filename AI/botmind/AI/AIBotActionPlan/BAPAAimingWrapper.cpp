/*
 * Computes a firing direction for the shooter's active weapon on each execution and hands it on
 * through plan variables. execute first gathers shooter, weapon, target and sensing record, then
 * picks one of three modes: a high lob, a shot at the ground, or a direct shot. The mode decides
 * the aimed position, which is made relative to the muzzle and given to the solver together with
 * both velocities. The direction variable is also an input, because its previous value seeds the
 * next search.
 */
#include "AI/AIBotActionPlan/BAPAAimingWrapper.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/IgnoreListRayFilter.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

bool isSoldier(const ObjectInformation& object)
{
    return (object.getTypes() & informationTypeBit(ITSoldier)) != 0;
}

// The height added to a soldier's aim at a soldier with the weapon type 7,
// by the shooter's and the target's poses.
float poseCorrection(int shooterPose, int targetPose, float aimPointHeight)
{
    // The aim point height is taken off the pose's figure: with both poses 1 and a height of 0.5
    // the correction is 0.2 - 0.5 = -0.3.
    if (shooterPose == 1)
        return (targetPose == 1 ? 0.2f : -0.2f) - aimPointHeight;
    return (targetPose == 2 ? 0.2f : -0.7f) - aimPointHeight;
}

} // namespace

BAPAAimingWrapper::BAPAAimingWrapper(Vec3Variable* directionOut, BoolVariable* validOut, Vec3Variable* targetOut,
                                     int shooter, int target, bool neverFinish)
    : BAPStatement(0), m_directionOut(directionOut), m_targetOut(targetOut), m_validOut(validOut),
      m_shooter(shooter), m_target(target), m_neverFinish(neverFinish)
{
}

int BAPAAimingWrapper::getType() const
{
    return BAPSTAimingWrapper;
}

bool BAPAAimingWrapper::probeGround(const math::Vec3& point, float& height)
{
    const ObjectInformation* shooter = plan::object(m_shooter);
    if (!shooter)
        return false;
    // The match is exact on all three coordinates, so a point that moved at all costs a new ray.
    if (m_probed && point.x == m_probePosition.x && point.y == m_probePosition.y && point.z == m_probePosition.z) {
        height = m_probeHeight;
        return true;
    }
    IgnoreListRayFilter filter;
    filter.ignore(shooter);
    math::Vec3 hit;
    // The ray reaches only 2 units down. A miss returns before the cache is written, so it is
    // asked again next time and the earlier answer survives.
    if (!filter.cast(point, point - math::Vec3(0.0f, 2.0f, 0.0f), hit))
        return false;
    m_probePosition = point;
    m_probeHeight = hit.y;
    m_probed = true;
    height = hit.y;
    return true;
}

bool BAPAAimingWrapper::execute(Bot& bot, bool& ok, bool& finished)
{
    // Set before the checks below, so the override is on even when the statement fails.
    if (LookController* look = bot.getLookController())
        look->setOverride(true);
    const ObjectInformation* shooter = plan::object(m_shooter);
    const WeaponInformation* weapon =
        shooter && shooter->getControlInfo() && shooter->getArmament() ? plan::activeWeaponOf(*shooter) : nullptr;
    const ObjectInformation* target = plan::object(m_target);
    if (!weapon || !target) {
        ok = false;
        finished = true;
        return ok;
    }
    plan::loadSolver(m_solver, weapon->getProjectileDrag(), weapon->getProjectileVelocity(),
                     weapon->getProjectileGravityModifier());
    m_thrown = weapon->isThrown();
    m_weaponFlag = weapon->isAutoAiming();
    const TargetRecord* record = bot.getSensingRecord(m_target);
    if (!record)
        return ok;

    const double now = plan::now();
    const int side = plan::sideOf(bot);
    math::Vec3 aim = plan::aimedPoint(*target, *record);
    const bool shooterSoldier = isSoldier(*shooter);
    const bool targetSoldier = isSoldier(*target);
    float heightCorrection = 0.0f;
    if (shooterSoldier && targetSoldier && weapon->getWeaponType() == 7)
        heightCorrection = poseCorrection(shooter->getSoldierPose(), target->getSoldierPose(), record->aimPoint.y);

    // The rise is read before normalising; afterwards toTarget.y is the sine of the elevation
    // angle, and 0.6 is about 37 degrees.
    math::Vec3 toTarget = aim - shooter->getPosition();
    const float rise = toTarget.y;
    if (toTarget.length() > 0.0f)
        toTarget.normalize();

    bool splash = weapon->getExplosionRadius() != 0.0f && weapon->getWeaponKind() == 0;
    const bool splashDirect = splash && !m_thrown;
    const bool vehicleOnSoldier = !shooterSoldier && targetSoldier && splashDirect;
    const bool highTarget = weapon->getWeaponType() != 8 && !m_thrown && rise > 30.0f;
    // From here splash means the weapon should not simply fire straight: the target must carry the
    // visible flag and also be out of sight, too high, or a soldier attacked by a non-soldier.
    splash = splash && record->has(TFVisible) && (record->has(TFOutOfSight) || highTarget || vehicleOnSoldier);
    // A thrown weapon may lob at any height, any other needs a steep or high target. An unthrown
    // one at a hidden target 3 up and 30 away has a sine of about 0.1, so it aims at the ground
    // instead.
    const bool lob = splash && !(bot.getArcEndTime() > record->lastSeenTime) && !vehicleOnSoldier &&
                     (!splashDirect || rise > 10.0f || toTarget.y > 0.6f);
    m_groundAim = splash && !lob;

    const MobileInformation* targetMobile = plan::movingPart(*target, side);
    if (lob) {
        if (targetMobile) {
            // Where the vehicle should be now, from where it was last seen.
            const math::Vec3 base = record->has(TFVisible) && now - record->positionTime < 5.0
                                        ? record->reportedPosition
                                        : record->position;
            double dt = now - record->lastSeenTime;
            // Up to one second the motion is extrapolated in full; beyond that the time is
            // reshaped, starting from 1 so there is no jump. After 5 seconds the base is 4 * 0.05
            // + 1 = 1.2, giving about 1.1 with the exponent 0.5 and 1.44 with 2.
            if (dt > 1.0)
                dt = std::pow((dt - 1.0) * 0.05 + 1.0, now - bot.getEventTime(0) < 8.0 ? 0.5 : 2.0);
            aim = base + targetMobile->getVelocity() * static_cast<float>(dt);
        }
    } else if (m_groundAim) {
        aim = record->position;
        float ground = 0.0f;
        // Without ground within the ray's reach the recorded height stays.
        if (probeGround(aim, ground))
            aim.y = ground;
    } else {
        aim.y += heightCorrection;
    }
    // Published before solving, so the position is there even when no direction is found.
    if (m_targetOut)
        m_targetOut->set(aim);

    const math::Mat4 fire = weapon->getFireData();
    const math::Vec3 offset = aim - fire.getTranslation();
    // A spot on the ground does not move, so the target's velocity must not lead the shot.
    const math::Vec3 targetVelocity =
        m_groundAim ? math::Vec3() : (targetMobile ? targetMobile->getVelocity() : math::Vec3());
    const MobileInformation* shooterMobile = plan::movingPart(*shooter, side);
    const math::Vec3 shooterVelocity = shooterMobile ? shooterMobile->getVelocity() : math::Vec3();
    m_solver.prepare(offset, targetVelocity, shooterVelocity, &fire, now);

    // A search that keeps its previous direction publishes the line of
    // sight to the aimed position.
    math::Vec3 direction = m_directionOut ? m_directionOut->get() : offset;
    // A zero or non-finite seed would spoil the search and be stored again for the next run, so
    // the line of sight replaces it.
    if (!(direction.length() > 0.0f) || !std::isfinite(direction.x + direction.y + direction.z)) {
        direction = offset;
        direction.normalize();
    }
    math::Vec3 meeting;
    bool valid;
    if (lob) {
        bot.setArcMode(true);
        valid = m_solver.solveHighArc(direction, meeting);
    } else {
        // Cleared explicitly, or the arc mode of an earlier lob would stay on.
        bot.setArcMode(false);
        valid = m_solver.solveElevation(now, 0.5f, weapon->isIndirect(), direction, meeting);
    }
    // ok only says that the statement ran; whether a direction was found goes out through the
    // valid variable.
    ok = true;
    finished = !m_neverFinish;
    if (m_directionOut)
        m_directionOut->set(direction);
    if (m_validOut)
        m_validOut->set(valid);
    return ok;
}

} // namespace ai
