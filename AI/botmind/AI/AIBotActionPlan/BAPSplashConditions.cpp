/*
 * Decides whether a splash shot or grenade throw may go ahead by casting rays from the weapon's
 * muzzle and looking for friendly soldiers near the point of impact. Both conditions first gather
 * the weapon, target and plan variables, and answer false if something they need is missing. They
 * also write to the bot: a refused splash shot leaves a time stamp, and the grenade test updates
 * the arc times and fire flag, so evaluating them has effects beyond the answer.
 */
#include "AI/AIBotActionPlan/BAPSplashConditions.h"

#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/FriendlyFireCheck.h"
#include "AI/AIBotActionPlan/IgnoreListRayFilter.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

// Half the height band (m) within which a friend counts as standing at a
// point, and the squared distances of the grenade tests.
constexpr float kFriendHeightBand = 2.5f;
// These are 7 m and 3.5 m squared, for comparison with squared distances.
constexpr float kGrenadeFriendSquared = 49.0f;
constexpr float kGrenadeMissSquared = 12.25f;

// Whether a friendly soldier stands within the band of the point's height
// and closer to it than the squared distance.
bool friendNear(Bot& bot, const math::Vec3& point, float distanceSquared)
{
    // The result leaves through this flag, since the callback's return value goes to the walk over
    // the soldiers. A soldier 3 m above the point fails the height test and is not counted,
    // however close he is horizontally.
    bool found = false;
    FriendlyFireCheck::forEachFriendlySoldier(bot, [&](const ObjectInformation& soldier, IAIPlayer&) {
        const math::Vec3 at = soldier.getPosition();
        if (std::fabs(at.y - point.y) < kFriendHeightBand && math::distanceSquared(at, point) < distanceSquared) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

BAPConditionSplashDamage::BAPConditionSplashDamage(int target, Vec3Variable* targetPosition, Vec3Variable* direction,
                                                   float radius)
    : m_target(target), m_targetPosition(targetPosition), m_direction(direction), m_radiusSquared(radius * radius)
{
}

bool BAPConditionSplashDamage::refuse(Bot& bot) const
{
    bot.setSplashRefusedTime(plan::now());
    return false;
}

bool BAPConditionSplashDamage::evaluate(Bot& bot)
{
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    const TargetRecord* record = plan::object(m_target) ? bot.getSensingRecord(m_target) : nullptr;
    // Missing data fails without stamping the refused time; the stamp is kept for shots that were
    // actually tested.
    if (!weapon || !record || !m_targetPosition)
        return false;
    plan::loadSolver(m_solver, weapon->getProjectileDrag(), weapon->getProjectileVelocity(),
                     weapon->getProjectileGravityModifier());
    const math::Mat4 fire = weapon->getFireData();
    const math::Vec3 muzzle = fire.getTranslation();
    // The ray reaches 5 m past the sensed distance, so for a target 40 m away it runs 45 m and can
    // still strike something just behind it.
    const float range = (record->position - muzzle).length() + 5.0f;
    IgnoreListRayFilter filter;
    filter.ignore(plan::ownObject(bot));
    math::Vec3 hit;
    // With no hit there is no impact point to judge, which counts as a refusal.
    if (!filter.cast(muzzle, muzzle + fire.getRow(2) * range, hit))
        return refuse(bot);
    // Friends are checked before the target, so a friend in the radius vetoes even a direct hit.
    if (friendNear(bot, hit, m_radiusSquared))
        return refuse(bot);
    if (math::distanceSquared(hit, m_targetPosition->get()) < m_radiusSquared)
        return true;
    return refuse(bot);
}

BAPConditionOkToThrowGrenade::BAPConditionOkToThrowGrenade(int target, Vec3Variable* targetPosition,
                                                           Vec3Variable* direction)
    : m_target(target), m_targetPosition(targetPosition), m_direction(direction)
{
}

bool BAPConditionOkToThrowGrenade::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(m_target);
    if (!own || !target || !m_targetPosition || !m_direction)
        return false;
    const double now = plan::now();
    const bool soldier = (own->getTypes() & informationTypeBit(ITSoldier)) != 0;
    // The wait counts from the arc check time, which this method stamps when a path fails outside
    // arc mode: after such a failure at 100 s, a soldier gets false until 110 s.
    if (soldier && now - bot.getArcCheckTime() < kThrowInterval)
        return false;
    const math::Vec3 targetPosition = m_targetPosition->get();
    if (friendNear(bot, targetPosition, kGrenadeFriendSquared))
        return false;
    // Nothing to throw with: no path to test.
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    if (!weapon)
        return false;
    // Must come before throwApex and getMuzzleSpeed below, which work from these ballistics.
    plan::loadSolver(m_solver, weapon->getProjectileDrag(), weapon->getProjectileVelocity(),
                     weapon->getProjectileGravityModifier());

    const math::Vec3 direction = m_direction->get();
    const math::Vec3 muzzle = weapon->getFireData().getTranslation();
    math::Vec3 probe = direction * 3.0f;
    math::Vec3 apex;
    float apexTime = 0.0f;
    // In arc mode the probe takes the apex's x and z, with a height midway between the
    // straight-line rise and the apex: speed 20, direction y 0.5 and time 1 give 10, and an apex
    // height of 5 makes it 7.5. If no apex is found, the short straight probe stays.
    if (bot.isArcMode() && m_solver.throwApex(direction, apex, apexTime))
        probe = math::Vec3(apex.x, (m_solver.getMuzzleSpeed() * direction.y * apexTime + apex.y) * 0.5f, apex.z);
    // Up to here the probe is an offset from the muzzle; this makes it a world position.
    probe += muzzle;

    IgnoreListRayFilter filter;
    filter.ignore(own);
    math::Vec3 hit;
    bool fine = false;
    float missSquared = 0.0f;
    // A block on the first leg settles the miss distance, and the second leg is not cast.
    if (filter.cast(muzzle, probe, hit)) {
        missSquared = math::distanceSquared(targetPosition, hit);
    } else {
        // The target is ignored on the second leg so that its own body does not count as an
        // obstacle.
        filter.ignore(target);
        if (filter.cast(probe, targetPosition, hit))
            missSquared = math::distanceSquared(targetPosition, hit);
        else
            fine = true;
    }
    // A block 3 m from the target point (9) still passes; one 4 m away (16) does not.
    if (fine || missSquared < kGrenadeMissSquared) {
        if (bot.isArcMode() && !weapon->isThrown())
            bot.setArcFireFlag(true);
        return true;
    }
    // A failed path ends the arc attempt in arc mode; otherwise it starts the wait tested at the
    // top.
    if (bot.isArcMode()) {
        bot.setArcEndTime(now);
        bot.setArcFireFlag(false);
    } else {
        bot.setArcCheckTime(now);
    }
    return false;
}

} // namespace ai
