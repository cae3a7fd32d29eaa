/*
 * Measures how far the bot's object is from the target object and ends the move on that distance.
 * Both positions are looked up afresh on every call, so a moving target needs no update here.
 * Subclasses share the handle and the squared limit, and can replace the end test.
 */
#include "AI/AIBotActionPlan/BAPAMoveToObjectBase.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/ObjectInformation.h"

#include <cmath>

namespace ai {

// The base class gets a default position as its target, because the real one is known only through
// the handle.
BAPAMoveToObjectBase::BAPAMoveToObjectBase(Bot& bot, int targetHandle, float maxDistance, float paramA,
                                           float paramB, BAPCondition* endCondition, std::uint32_t maskLow,
                                           std::uint32_t maskHigh, int tag)
    : BAPAMoveStatement(bot, math::Vec3(), paramA, paramB, endCondition, maskLow, maskHigh, tag),
      m_targetHandle(targetHandle), m_maxDistance(maxDistance), m_maxSquared(maxDistance * maxDistance)
{
}

int BAPAMoveToObjectBase::getType() const
{
    return BAPSTMoveToObject;
}

bool BAPAMoveToObjectBase::checkEnd(Bot& bot)
{
    // The target must resolve before the distance counts, since an unresolved one yields 0 and
    // would look like an arrival. The comparison is strict: with maxDistance 5, a distance of 4
    // ends the move (16 < 25) but exactly 5 does not.
    if (endConditionHolds(bot) || (plan::object(m_targetHandle) && distanceToTargetSquared(bot) < m_maxSquared)) {
        if (PathFollower* paths = follower())
            paths->restart();
        return true;
    }
    return false;
}

float BAPAMoveToObjectBase::distanceToTarget(Bot& bot)
{
    return std::sqrt(distanceToTargetSquared(bot));
}

float BAPAMoveToObjectBase::distanceToTargetSquared(Bot& bot)
{
    const ObjectInformation* own = plan::ownObject(bot);
    const ObjectInformation* target = plan::object(m_targetHandle);
    if (!own || !target)
        return 0.0f;
    const math::Vec3 d = target->getPosition() - own->getPosition();
    return math::Vec3::dot(d, d);
}

void BAPAMoveToObjectBase::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    stream << "MoveToObject" << '(' << m_maxDistance << ')';
    endPrintLine(stream);
}

} // namespace ai
