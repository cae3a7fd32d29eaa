/*
 * Carries the parameters of a move towards an object for others to act on, since its own execute
 * does nothing but report failure. The constructor takes a first snapshot of the target,
 * getTargetPosition refreshes it on each call, and checkEnd asks only the adopted end condition,
 * not the distance.
 */
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

BAPAMoveToObject::BAPAMoveToObject(int targetHandle, float paramA, float paramB, float paramC, float paramD,
                                   BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag)
    : BAPStatement(tag), m_targetHandle(targetHandle), m_paramA(paramA), m_paramB(paramB), m_paramC(paramC),
      m_paramD(paramD), m_endCondition(adoptCondition(endCondition, this))
{
    // The high word is widened before the shift, so no bits are lost: maskHigh 1 with maskLow 2
    // gives 0x100000002.
    setInputMask(static_cast<std::uint64_t>(maskHigh) << 32 | maskLow);
    // If the handle does not resolve here, m_targetMobile stays false for good, and later
    // refreshes use the plain object position.
    if (const ObjectInformation* target = plan::object(targetHandle)) {
        m_targetMobile = target->getMobile() != nullptr;
        m_targetPosition = target->getPosition();
    }
}

BAPAMoveToObject::~BAPAMoveToObject()
{
    // The condition was adopted in the constructor, so it must not be deleted elsewhere.
    delete m_endCondition;
}

bool BAPAMoveToObject::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPAMoveToObject::getType() const
{
    return BAPSTMoveToObject;
}

bool BAPAMoveToObject::checkEnd(Bot& bot)
{
    return m_endCondition && m_endCondition->evaluate(bot);
}

math::Vec3 BAPAMoveToObject::getTargetPosition()
{
    if (const ObjectInformation* target = plan::object(m_targetHandle)) {
        const MobileInformation* mobile = m_targetMobile ? target->getMobile() : nullptr;
        m_targetPosition = mobile ? mobile->getPredictedPositionNow() : target->getPosition();
    }
    return m_targetPosition;
}

} // namespace ai
