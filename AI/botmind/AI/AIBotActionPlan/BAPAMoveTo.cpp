/*
 * Holds the data of one aircraft movement and tests its end condition; the flying itself is left
 * to the interpreter that reads it. Speed and axes are a snapshot from construction and do not
 * follow the object afterwards.
 */
#include "AI/AIBotActionPlan/BAPAMoveTo.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

namespace ai {

BAPAMoveTo::BAPAMoveTo(Bot& bot, const math::Vec3& target, float paramA, float paramB, BAPCondition* endCondition,
                       std::uint32_t maskLow, std::uint32_t maskHigh, float paramC, int tag)
    : BAPStatement(tag), m_target(target), m_paramA(paramA), m_paramB(paramB), m_paramC(paramC),
      m_endCondition(adoptCondition(endCondition, this))
{
    setInputMask(static_cast<std::uint64_t>(maskHigh) << 32 | maskLow);
    // World axes stand in when the bot has no object, so the start axes are usable either way.
    m_startAxes[0] = math::Vec3(1.0f, 0.0f, 0.0f);
    m_startAxes[1] = math::Vec3(0.0f, 1.0f, 0.0f);
    m_startAxes[2] = math::Vec3(0.0f, 0.0f, 1.0f);
    if (const ObjectInformation* own = plan::ownObject(bot)) {
        if (const MobileInformation* mobile = own->getMobile())
            m_startSpeed = mobile->getSpeed();
        const math::Mat4 t = own->getTransform();
        for (int i = 0; i < 3; ++i)
            m_startAxes[i] = t.getRow(i);
    }
}

BAPAMoveTo::~BAPAMoveTo()
{
    delete m_endCondition;
}

bool BAPAMoveTo::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPAMoveTo::getType() const
{
    // BAPAMoveStatement reports the same type though neither class derives from the other, so this
    // value alone does not justify a cast.
    return BAPSTMoveTo;
}

bool BAPAMoveTo::checkEnd(Bot& bot)
{
    return m_endCondition && m_endCondition->evaluate(bot);
}

} // namespace ai
