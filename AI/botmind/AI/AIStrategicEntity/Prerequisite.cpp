/*
 * Scores a strategy by adding up its weighted conditions, where a failed required condition ends
 * the sum at once with 0 and discards what was added before. A result of 0 can therefore also come
 * from an empty list or from values that cancel out.
 */
#include "AI/AIStrategicEntity/Prerequisite.h"

namespace ai {

float Prerequisite::evaluate(const StrategyCondition::ValueVector& friendly,
                             const StrategyCondition::ValueVector& enemy, bool running, int side) const
{
    float sum = 0.0f;
    for (const Entry& entry : m_entries) {
        const StrategyCondition& condition = *entry.first;
        if (condition.isAbortCondition() && !running)
            continue;
        // The sign tests below see the weighted value, so a negative weight turns them round: a
        // value of 2 with weight -1.5 gives -3 and fails a required condition.
        float h = condition.evaluate(friendly, enemy, side) * entry.second;
        switch (condition.getConditionStrength()) {
        case StrategyCondition::Required:
        case StrategyCondition::RequiredPositive:
            if (h < 0.0f)
                return 0.0f;
            break;
        case StrategyCondition::RequiredNegative:
            if (h > 0.0f)
                return 0.0f;
            break;
        case StrategyCondition::Advisory:
            break;
        case StrategyCondition::AdvisoryPositive:
            if (h < 0.0f)
                h = 0.0f;
            break;
        case StrategyCondition::AdvisoryNegative:
            if (h > 0.0f)
                h = 0.0f;
            break;
        default:
            // A strength outside the enumeration weighs nothing.
            h = 0.0f;
            break;
        }
        sum += h;
    }
    return sum;
}

} // namespace ai
