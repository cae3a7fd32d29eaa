#pragma once
// The base of MoveToObject with path finding: the target is an object, the
// distance is measured between the bot's object and the target object, and
// the movement ends when the end condition holds or, without it, once the
// bot is within maxDistance of the target (the bot's path follower then
// starts afresh).

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"

namespace ai {

class BAPAMoveToObjectBase : public BAPAMoveStatement {
public:
    int getType() const override;
    bool checkEnd(Bot& bot) override;
    int getTargetHandle() const override { return m_targetHandle; }
    // Between the bot's object and the target object; 0 when either does
    // not resolve.
    float distanceToTarget(Bot& bot) override;
    float distanceToTargetSquared(Bot& bot) override;
    void printDebugLine(std::ostream& stream) const override;

    float getMaxDistance() const { return m_maxDistance; }

protected:
    BAPAMoveToObjectBase(Bot& bot, int targetHandle, float maxDistance, float paramA, float paramB,
                         BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag);

    int m_targetHandle;
    float m_maxDistance;
    float m_maxSquared;
};

} // namespace ai
