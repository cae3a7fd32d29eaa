#pragma once
// A loop that steps its body while its condition holds; it never finishes
// by itself while the condition holds. With testAfterIterationOnly the
// condition is looked at only before the first step and after the body
// finished an iteration; otherwise before every step. Without a body it
// waits: finished exactly when the condition is false. Its input mask is
// the body's.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPCondition;

class BAPWhile final : public BAPStatement {
public:
    // testAfterIterationOnly = true.
    BAPWhile(BAPCondition* condition, BAPStatement* body, int tag);
    static BAPWhile* BAPWhileEx(BAPCondition* condition, BAPStatement* body, bool testAfterIterationOnly, int tag);
    ~BAPWhile() override;

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    std::uint64_t getInputMask() const override { return m_body ? m_body->getInputMask() : 0; }
    int getType() const override;
    bool executesItself() const override { return true; }
    void printDebugLine(std::ostream& stream) const override;
    BAPStatement* getBody() const { return m_body; }
    BAPCondition* getCondition() const { return m_condition; }

private:
    BAPWhile(BAPCondition* condition, BAPStatement* body, bool testAfterIterationOnly, int tag);

    BAPCondition* m_condition;
    BAPStatement* m_body;
    bool m_testPending = true;
    bool m_testAfterIterationOnly;
};

} // namespace ai
