/*
 * Decides whether a shot fired now would land close enough to its target. The aim-based conditions
 * ask an aim object for the shell's position at impact time and for the predicted target, and
 * compare the squared gap with a squared radius; the shared variant compares the weapon's forward
 * axis with a direction from plan variables instead. With waitClosest a condition remembers the
 * smallest miss across evaluations and holds once the miss stops shrinking, so it must be
 * evaluated repeatedly. The aim objects and plan variables are borrowed and must outlive the
 * conditions.
 */
#include "AI/AIBotActionPlan/BAPPrecisionConditions.h"

#include "AI/AIBotActionPlan/BAPAAimAt3d.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/WeaponInformation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ai {

namespace {

// Larger than a real miss, so the first measurement after a reset counts as an improvement.
constexpr float kNoMiss = std::numeric_limits<float>::max();

// Marks the bot as on target now. The waiting modes also call this while they still return false,
// as soon as the miss is within the radius.
void stamp(Bot& bot)
{
    bot.setOnTargetTime(plan::now());
}

bool isSoldier(const ObjectInformation* record)
{
    return record && (record->getTypes() & informationTypeBit(ITSoldier)) != 0;
}

float angleBetween(const math::Vec3& a, const math::Vec3& b)
{
    // Expects unit vectors. Rounding can push their dot product slightly past 1, where acos would
    // return NaN, hence the clamp.
    return std::acos(std::clamp(math::Vec3::dot(a, b), -1.0f, 1.0f));
}

// The squared distance between the aim's shell at its impact time and the
// predicted target; false when the trajectory gives no point then.
template <class Aim>
bool missAtImpact(const Aim& aim, float& miss)
{
    double impact = 0.0;
    aim.getImpactTime(impact);
    math::Vec3 shell;
    // The impact time is on the plan clock while the trajectory wants time from now: impact at
    // 12.5 with the clock at 10 asks for the point at 2.5.
    if (!aim.trajectoryPoint(shell, float(impact - plan::now())))
        return false;
    math::Vec3 predicted;
    aim.getPredictedTarget(predicted);
    miss = (predicted - shell).lengthSquared();
    return true;
}

} // namespace

BAPConditionPrecision::BAPConditionPrecision(int target, BAPAAimAt* aim, float radius, bool waitClosest, bool lowAim,
                                             bool noAngleTest)
    : m_target(target), m_radiusSquared(std::max(radius * radius, 0.01f)), m_radius(std::max(radius, 0.1f)),
      m_aim(aim), m_bestMiss(kNoMiss), m_waitClosest(waitClosest), m_lowAim(lowAim), m_noAngleTest(noAngleTest)
{
    if (!noAngleTest)
        m_angleLimit = std::atan(0.02f * radius);
}

BAPConditionPrecision::BAPConditionPrecision(int target, BoolVariable* sharedValid, Vec3Variable* sharedDirection,
                                             Vec3Variable* targetPosition, float radius, bool waitClosest,
                                             bool lowAim, bool noAngleTest)
    : BAPConditionPrecision(target, nullptr, radius, waitClosest, lowAim, noAngleTest)
{
    m_sharedValid = sharedValid;
    m_sharedDirection = sharedDirection;
    m_targetPosition = targetPosition;
}

bool BAPConditionPrecision::evaluate(Bot& bot)
{
    if (!plan::object(m_target))
        return false;
    if (!m_aim)
        return evaluateShared(bot);
    if (!m_aim->hasSolution())
        return false;
    math::Vec3 direction;
    m_aim->getAimDirection(direction);
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    // An auto-aiming weapon needs no trajectory check once its fire axis matches the aim
    // direction; with unit vectors a dot product of 1 means practically no deviation.
    if (weapon && weapon->isAutoAiming() &&
        math::Vec3::dot(direction, m_aim->getFireTransform().getRow(2)) >= 1.0f) {
        stamp(bot);
        return true;
    }
    float miss = 0.0f;
    if (!missAtImpact(*m_aim, miss))
        return false;
    if (m_waitClosest) {
        // With radius 2 the limit is 4. Squared misses of 9, 3 and 5 store 9, store 3 and stamp,
        // then see 5 as the turn and hold because 3 is within 4. A best miss of 0.01 or less
        // cannot usefully improve, so the next evaluation also counts as the turn.
        if (m_bestMiss > 0.01f && miss < m_bestMiss) {
            m_bestMiss = miss;
            if (miss <= m_radiusSquared)
                stamp(bot);
            return false; // still closing in
        }
        const float previous = m_bestMiss;
        // Reset whether or not the shot is released, so the next evaluation begins a new approach.
        m_bestMiss = kNoMiss;
        if (previous <= m_radiusSquared) {
            stamp(bot);
            return true;
        }
        return false;
    }
    if (miss < m_radiusSquared) {
        stamp(bot);
        return true;
    }
    return false;
}

bool BAPConditionPrecision::evaluateShared(Bot& bot)
{
    if (!m_sharedValid || !m_sharedDirection || !m_targetPosition || !m_sharedValid->get())
        return false;
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    const ObjectInformation* own = plan::ownObject(bot);
    if (!weapon || !own)
        return false;
    const math::Vec3 targetPosition = m_targetPosition->get();
    const math::Vec3 ownPosition = own->getPosition();
    const float distance = (targetPosition - ownPosition).length();
    const bool ownSoldier = isSoldier(own);
    // Close means a target under 15 away and within 5 in height with no soldier on either side, or
    // a non-soldier bot set to close-range fire. It waives the angle and height tests but not the
    // horizontal one.
    const bool close = (std::fabs(targetPosition.y - ownPosition.y) < 5.0f && !isSoldier(plan::object(m_target)) &&
                        !ownSoldier && distance < 15.0f) ||
                       (!ownSoldier && bot.isCloseRangeFire());
    const math::Vec3 direction = m_sharedDirection->get();
    const math::Vec3 forward = weapon->getFireData().getRow(2);
    // Written as a negated less-than so that a NaN angle is rejected too.
    if (!m_noAngleTest && !close && !(angleBetween(direction, forward) < m_angleLimit))
        return false;
    // Scales the difference of the two directions to an approximate offset at the target: 0.02 at
    // distance 50 is 1.
    const math::Vec3 deviation = (forward - direction) * distance;
    if (deviation.x * deviation.x + deviation.z * deviation.z > m_radiusSquared)
        return false;
    if (close)
        return true;
    // Squaring loses the sign, so it is put back to tell a weapon pointing too low from one
    // pointing too high. With radius 2 the band runs from -0.08 to 0.8, about 0.28 below to 0.89
    // above; lowAim cuts the upper end to 0.08.
    const float signedSquare = deviation.y < 0.0f ? -deviation.y * deviation.y : deviation.y * deviation.y;
    const float upper = (m_lowAim ? 0.02f : 0.2f) * m_radiusSquared;
    return signedSquare >= -0.02f * m_radiusSquared && signedSquare <= upper;
}

BAPConditionPrecision3d::BAPConditionPrecision3d(int target, BAPAAimAt3d* aim, float radius, bool waitClosest)
    : m_target(target), m_radiusSquared(radius * radius), m_radius(radius), m_aim(aim), m_waitClosest(waitClosest),
      m_bestMiss(kNoMiss), m_angleLimit(std::atan(0.0125f * radius))
{
}

bool BAPConditionPrecision3d::evaluate(Bot& bot)
{
    if (!m_aim || !m_aim->hasSolution() || !plan::object(m_target))
        return false;
    math::Vec3 direction;
    m_aim->getAimDirection(direction);
    if (angleBetween(direction, m_aim->getFireTransform().getRow(2)) > m_angleLimit)
        return false;
    float miss = 0.0f;
    if (!missAtImpact(*m_aim, miss))
        return false;
    if (m_waitClosest) {
        // An equal miss still counts as closing in here, so only a growing miss, or a best already
        // at 0.01 or less, ends the wait.
        if (m_bestMiss > 0.01f && miss <= m_bestMiss) {
            m_bestMiss = miss;
            if (miss <= m_radiusSquared)
                stamp(bot);
            return false;
        }
        const bool fire = m_bestMiss <= m_radiusSquared;
        // The decision is taken before this reset, which would otherwise erase the value it
        // depends on.
        m_bestMiss = kNoMiss;
        if (fire)
            stamp(bot);
        return fire;
    }
    if (miss <= m_radiusSquared) {
        stamp(bot);
        return true;
    }
    return false;
}

BAPConditionBombPrecision3d::BAPConditionBombPrecision3d(BAPAAimAt3d* aim, float radius, bool waitClosest)
    : m_radiusSquared(std::max(radius * radius, 0.01f)), m_aim(aim), m_bestMiss(kNoMiss), m_waitClosest(waitClosest)
{
}

bool BAPConditionBombPrecision3d::evaluate(Bot& bot)
{
    // There is no target handle to check; the predicted target comes from the aim alone.
    if (!m_aim || !m_aim->hasSolution() || !plan::ownObject(bot))
        return false;
    float miss = 0.0f;
    if (!missAtImpact(*m_aim, miss))
        return false;
    if (m_waitClosest) {
        // A quarter of the squared radius is half the radius, so with radius 4 a miss under 2
        // releases at once instead of waiting for the closest point.
        if (miss < 0.25f * m_radiusSquared) {
            stamp(bot);
            return true;
        }
        if (m_bestMiss > 0.01f && miss <= m_bestMiss) {
            m_bestMiss = miss;
            if (miss <= m_radiusSquared)
                stamp(bot);
            return false;
        }
        // The miss has stopped shrinking; release if the best one was within the radius, and reset
        // for the next approach.
        if (m_bestMiss <= m_radiusSquared) {
            stamp(bot);
            m_bestMiss = kNoMiss;
            return true;
        }
        return false;
    }
    if (miss <= m_radiusSquared) {
        stamp(bot);
        return true;
    }
    return false;
}

BAPConditionDistanceToProj::BAPConditionDistanceToProj(BAPAAimAt* aim, float distanceSquared)
    : m_aim(aim), m_distanceSquared(distanceSquared)
{
}

bool BAPConditionDistanceToProj::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    math::Vec3 predicted;
    if (!m_aim || !own || !m_aim->getPredictedTarget(predicted))
        return false;
    // Both sides are squared, so the limit must be passed squared: 100 means nearer than 10.
    return (predicted - own->getPosition()).lengthSquared() < m_distanceSquared;
}

} // namespace ai
