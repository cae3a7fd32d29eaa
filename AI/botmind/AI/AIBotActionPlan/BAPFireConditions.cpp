/*
 * Implements the tests made before firing. The two cone conditions share inFront and differ in
 * where their point comes from. The line of fire test first consults the sensing record, then the
 * exemptions for splash weapons and controller settings, and last the check for friends on the
 * line.
 */
#include "AI/AIBotActionPlan/BAPFireConditions.h"

#include "AI/AIBotActionPlan/FriendlyFireCheck.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"
#include "AI/Main/WeaponInformation.h"

namespace ai {

namespace {

// The direction from the cone's apex to the point against the forward axis.
bool inFront(const ObjectInformation& own, const math::Vec3& point, float forwardOffset, float cosLimit)
{
    const math::Vec3 forward = own.getForwardAxis();
    // Moving the apex forward excludes what is beside or just ahead of the object: with an offset
    // of 2, a point 1 ahead lies behind the apex, gives a dot product of -1 and fails.
    const math::Vec3 origin = own.getPosition() + forward * forwardOffset;
    math::Vec3 toPoint = point - origin;
    toPoint.normalize();
    // The limit is a cosine, so a larger one means a narrower cone: 0.5 admits points less than 60
    // degrees off the axis.
    return math::Vec3::dot(toPoint, forward) > cosLimit;
}

} // namespace

BAPConditionObjectInFront::BAPConditionObjectInFront(int target, float forwardOffset, float cosLimit)
    : m_target(target), m_forwardOffset(forwardOffset), m_cosLimit(cosLimit)
{
}

bool BAPConditionObjectInFront::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(m_target);
    return own && target && inFront(*own, target->getPosition(), m_forwardOffset, m_cosLimit);
}

BAPConditionPointInFront::BAPConditionPointInFront(const math::Vec3& point, float forwardOffset, float cosLimit)
    : m_point(point), m_forwardOffset(forwardOffset), m_cosLimit(cosLimit)
{
}

bool BAPConditionPointInFront::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    return own && inFront(*own, m_point, m_forwardOffset, m_cosLimit);
}

bool BAPConditionObjectLineOfFire::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !plan::object(m_target))
        return false;
    // Seen directly, and (for a weapon that does not fire through
    // transparent material) not only through something.
    const TargetRecord* record = bot.getSensingRecord(m_target);
    // A missing record makes this false, which also keeps the test below from reading through a
    // null record.
    bool clear = record && !record->has(TFOutOfSight);
    const WeaponInformation* weapon = plan::activeWeapon(bot);
    if (weapon && !weapon->firesThroughTransparent())
        clear = clear && !record->has(TFIndirect);
    if (!clear)
        return false;
    // A vehicle's splash weapon leaves the friends to the splash test.
    const bool ownSoldier = (own->getTypes() & informationTypeBit(ITSoldier)) != 0;
    // A soldier with a splash weapon does not leave here and still has the line checked for
    // friends.
    if (!ownSoldier && weapon && weapon->getExplosionRadius() != 0.0f)
        return true;
    if (bot.isAutoController()) {
        const AutoControllerTemplate* settings = bot.getAutoControllerTemplate();
        // Just a template that turns the check off skips it; an auto controller without a template
        // is still checked.
        if (settings && !settings->m_checkLineOfFire)
            return true;
    }
    // Without an active weapon the line starts at the object's own position.
    const math::Vec3 muzzle = weapon ? weapon->getFireData().getTranslation() : own->getPosition();
    return !FriendlyFireCheck::isLineBlocked(bot, muzzle, m_target, weapon && weapon->getWeaponType() == 8);
}

bool BAPConditionAllowFire::evaluate(Bot& bot)
{
    return bot.isFireAllowed();
}

} // namespace ai
