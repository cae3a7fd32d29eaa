/*
 * Supplies target data for a move-away and a look-at statement. The first looks its object up by
 * handle on each position query and caches the answer, while the second computes a new direction
 * from the bot's current position on each call.
 */
#include "AI/AIBotActionPlan/BAPDataStatements.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

BAPAMoveAwayFromObject::BAPAMoveAwayFromObject(int targetHandle, float distance, BAPCondition* endCondition,
                                               std::uint32_t maskLow, std::uint32_t maskHigh, int tag)
    : BAPStatement(tag), m_target(targetHandle), m_distance(distance),
      m_endCondition(adoptCondition(endCondition, this))
{
    const ObjectInformation* target = plan::object(targetHandle);
    // Decided once: a target that does not resolve now is treated as not mobile for the
    // statement's whole life.
    m_targetIsMobile = target && target->getMobile();
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    setInputMask(static_cast<std::uint64_t>(maskHigh) << 32 | maskLow);
}

BAPAMoveAwayFromObject::~BAPAMoveAwayFromObject()
{
    delete m_endCondition;
}

bool BAPAMoveAwayFromObject::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPAMoveAwayFromObject::getType() const
{
    return BAPSTMoveAwayFromObject;
}

math::Vec3 BAPAMoveAwayFromObject::getObjectPosition()
{
    if (const ObjectInformation* target = plan::object(m_target)) {
        // The mobile part is fetched again on each call and may be null, in which case the plain
        // position serves.
        const MobileInformation* mobile = m_targetIsMobile ? target->getMobile() : nullptr;
        m_objectPosition = mobile ? mobile->getPredictedPositionNow() : target->getPosition();
    }
    return m_objectPosition;
}

bool BAPAMoveAwayFromObject::isEndConditionMet(Bot& bot)
{
    // Without an end condition the answer is false, so the statement has no end of its own here.
    return m_endCondition && m_endCondition->evaluate(bot);
}

BAPALookAtPoint::BAPALookAtPoint(const math::Vec3& point, float tolerance, BAPCondition* endCondition,
                                 std::uint32_t maskLow, std::uint32_t maskHigh, int tag)
    : BAPALookAtBase(endCondition, tolerance, static_cast<std::uint64_t>(maskHigh) << 32 | maskLow, tag),
      m_point(point)
{
}

void BAPALookAtPoint::getTarget(Bot& bot, math::Vec3& target, bool& valid) const
{
    target = math::Vec3();
    valid = false;
    const ObjectInformation* own = plan::ownObject(bot);
    if (!own)
        return;
    const math::Vec3 d = m_point - own->getPosition();
    const float length = d.length();
    // The negated test catches NaN as well as a point too close, and the second test catches
    // infinity, so the division below gets a usable length.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return;
    target = d / length;
    valid = true;
}

} // namespace ai
