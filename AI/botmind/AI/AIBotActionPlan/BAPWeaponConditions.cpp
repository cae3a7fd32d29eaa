/*
 * Evaluates a plan's weapon through its variable, so a weapon chosen later is picked up without
 * rebuilding the condition. Some conditions accept the variable's weapon whether or not the bot
 * holds it; others go through activeValueOf and also require it to be the active one. Only the
 * heat condition remembers anything between evaluations.
 */
#include "AI/AIBotActionPlan/BAPWeaponConditions.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Main/WeaponInformation.h"

#include <cmath>

namespace ai {

namespace {

WeaponInformation* valueOf(const WeaponVariable* variable)
{
    return variable ? variable->get() : nullptr;
}

// The variable's weapon when it is the bot's active one; else null.
WeaponInformation* activeValueOf(const WeaponVariable* variable, const Bot& bot)
{
    WeaponInformation* weapon = valueOf(variable);
    return weapon && weapon == plan::activeWeapon(bot) ? weapon : nullptr;
}

} // namespace

bool BAPConditionWeaponMagAmmo::evaluate(Bot&)
{
    const WeaponInformation* weapon = valueOf(m_weapon);
    if (!weapon)
        return false;
    // A missing count variable reads as 0, which turns the default mode into a test for an empty
    // magazine.
    const int count = m_count ? m_count->get() : 0;
    const bool hasMagazine = weapon->getMagazineCount() > 0;
    const int ammo = hasMagazine ? weapon->getMagazineAmmo(0) : 0;
    // With a count of 30, 20 rounds give true and 30 give false: this mode asks for a difference,
    // not an order.
    if (m_compareMode)
        return hasMagazine ? ammo != count : count != 0;
    // With a count of 5, 5 rounds give true and 6 give false.
    return !hasMagazine || (ammo >= 0 && count >= ammo);
}

bool BAPConditionWeaponReadyToFire::evaluate(Bot& bot)
{
    const WeaponInformation* weapon = activeValueOf(m_weapon, bot);
    return weapon && weapon->isReadyToFire();
}

bool BAPConditionWeaponHeat::evaluate(Bot&)
{
    const WeaponInformation* weapon = valueOf(m_weapon);
    if (!weapon)
        return false;
    const float heat = weapon->getHeat();
    // Needed because a NaN fails every comparison: below the high limit test it would pass as
    // cool.
    if (!std::isfinite(heat))
        return false;
    // With limits 0.8 and 0.3, a heat of 0.5 is true on the way up, 0.8 turns it false, 0.5 on the
    // way down stays false and 0.3 makes it true again. The state moves only when evaluate is
    // called.
    if (!m_overheated) {
        if (heat >= m_highLimit) {
            m_overheated = true;
            return false;
        }
        return true;
    }
    if (heat <= m_lowLimit) {
        m_overheated = false;
        return true;
    }
    return false;
}

bool BAPConditionWeaponHasLockOnTarget::evaluate(Bot& bot)
{
    const WeaponInformation* weapon = valueOf(m_weapon);
    IAIObject* locked = weapon ? weapon->getLockedObject() : nullptr;
    // The handle is asked for the bot's own side, so a lock on an object that side has no record
    // of does not count.
    return locked && plan::object(locked->getKnowledgeHandle(plan::sideOf(bot))) != nullptr;
}

bool BAPConditionDetonatorActive::evaluate(Bot& bot)
{
    const WeaponInformation* weapon = activeValueOf(m_weapon, bot);
    return weapon && weapon->getDetonatorState() == 1;
}

bool BAPConditionWeaponActive::evaluate(Bot& bot)
{
    return activeValueOf(m_weapon, bot) != nullptr;
}

} // namespace ai
