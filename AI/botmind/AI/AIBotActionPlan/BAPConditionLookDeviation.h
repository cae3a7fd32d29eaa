#pragma once
// Whether the bot already looks where a LookAt statement of its plan wants
// it to: the statement's target vector against the forward row of the
// bot's view, within an angle (limited to [0, pi]); horizontally only, or
// in full.

#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPALookAtBase;

class BAPConditionLookDeviation final : public BAPCondition {
public:
    // The statement is borrowed; it must outlive the condition.
    BAPConditionLookDeviation(const BAPALookAtBase* look, float angleLimit, bool horizontalOnly);
    // False without the bot's object, its view, or a target from the
    // statement; false for a vector (or a view) too short to give a
    // direction.
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTLookDeviation; }
    float getCosLimit() const { return m_cosLimit; }

private:
    const BAPALookAtBase* m_look;
    float m_cosLimit;
    bool m_horizontalOnly;
};

} // namespace ai
