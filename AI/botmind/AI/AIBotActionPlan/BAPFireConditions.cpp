#include "AI/AIBotActionPlan/BAPFireConditions.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

namespace {

// The direction from the cone's apex to the point against the forward axis.
bool inFront(const ObjectInformation& own, const math::Vec3& point, float forwardOffset, float cosLimit)
{
    const math::Vec3 forward = own.getForwardAxis();
    const math::Vec3 origin = own.getPosition() + forward * forwardOffset;
    math::Vec3 toPoint = point - origin;
    toPoint.normalize();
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

bool BAPConditionAllowFire::evaluate(Bot& bot)
{
    return bot.isFireAllowed();
}

} // namespace ai
