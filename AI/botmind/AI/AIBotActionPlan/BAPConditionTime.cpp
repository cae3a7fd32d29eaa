/*
 * A timer condition that is polled against the plan clock and restarts itself after firing.
 */
#include "AI/AIBotActionPlan/BAPConditionTime.h"

#include "AI/AIBotActionPlan/PlanContext.h"

namespace ai {

BAPConditionTime::BAPConditionTime(double duration, bool startNow, bool fireAtOnce)
    : m_deadline(fireAtOnce ? -1.0 : plan::now() + duration), m_duration(duration), m_armed(startNow || fireAtOnce)
{
}

bool BAPConditionTime::evaluate(Bot&)
{
    const double now = plan::now();
    if (!m_armed) {
        m_armed = true;
        // Counts from this evaluation, not from the old deadline, so late polling stretches the
        // period.
        m_deadline = now + m_duration;
    }
    if (now >= m_deadline) {
        m_armed = false;
        return true;
    }
    return false;
}

} // namespace ai
