/*
 * Compares the bot's view with the direction a LookAt statement asks for. The constructor turns
 * the angle limit into a cosine once, so that evaluate can judge the angle with a single dot
 * product of two directions.
 */
#include "AI/AIBotActionPlan/BAPConditionLookDeviation.h"

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

BAPConditionLookDeviation::BAPConditionLookDeviation(const BAPALookAtBase* look, float angleLimit,
                                                     bool horizontalOnly)
    : m_look(look), m_horizontalOnly(horizontalOnly)
{
    // NaN counts as no tolerance at all.
    const float angle = std::isnan(angleLimit) ? 0.0f : std::clamp(angleLimit, 0.0f, kPi);
    // Cosine falls as the angle grows from 0 to pi, so a dot product at or above this value means
    // an angle within the limit: 0 gives 1, pi/2 gives about 0.
    m_cosLimit = std::cos(angle);
}

bool BAPConditionLookDeviation::evaluate(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own || !m_look)
        return false;
    math::Vec3 v;
    bool valid = false;
    m_look->getTarget(bot, v, valid);
    if (!valid)
        return false;
    const ControlInformation* controls = own->getControlInfo();
    if (m_horizontalOnly) {
        v.y = 0.0f;
        // Written as a negated comparison so that a NaN length is rejected too.
        if (!(v.length() >= 0.0001f))
            return false;
        v.normalize();
        if (!controls)
            return false;
        math::Vec3 forward = controls->getViewTransform().getRow(2);
        forward.y = 0.0f;
        // A view straight up or down has no horizontal part left to compare.
        if (!(forward.length() >= 0.0001f))
            return false;
        forward.normalize();
        return math::Vec3::dot(v, forward) >= m_cosLimit;
    }
    if (!(v.length() >= 0.001f) || !controls)
        return false;
    v.normalize();
    const math::Vec3 forward = controls->getViewTransform().getRow(2);
    return math::Vec3::dot(v, forward) >= m_cosLimit;
}

} // namespace ai
