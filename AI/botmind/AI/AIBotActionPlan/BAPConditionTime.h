#pragma once
// True once per duration: when not armed, the first evaluation arms it with
// a deadline one duration ahead; an evaluation at or after the deadline is
// true and disarms it, so the next evaluation arms it again. Built with
// startNow it counts from construction, with fireAtOnce its first
// evaluation is true, with neither it counts from its first evaluation.

#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPConditionTime final : public BAPCondition {
public:
    BAPConditionTime(double duration, bool startNow, bool fireAtOnce);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTTime; }

private:
    double m_deadline;
    double m_duration;
    bool m_armed;
};

} // namespace ai
