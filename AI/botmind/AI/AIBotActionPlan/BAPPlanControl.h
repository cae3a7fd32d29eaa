#pragma once
// The statements that end, idle or test within a plan: PlanEnd ends the
// plan by its mode and condition (mode 0 fails it when the condition
// holds, mode 1 finishes it when it holds, mode 2 finishes it when it does
// not), Idle runs until its condition holds, EvaluateCondition evaluates
// its condition once and keeps the result for the plan dump. Each owns its
// condition.

#include "AI/AIBotActionPlan/BAPStatement.h"

#include <cstdint>

namespace ai {

class BAPCondition;

class BAPPlanEnd final : public BAPStatement {
public:
    // The condition may be null.
    BAPPlanEnd(int tag, int mode, BAPCondition* condition);
    ~BAPPlanEnd() override;
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }

private:
    int m_mode;
    BAPCondition* m_condition;
};

class BAPAIdle final : public BAPStatement {
public:
    BAPAIdle(BAPCondition* condition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag);
    ~BAPAIdle() override;
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
    void printDebug(bool verbose, std::string& text) const override;

private:
    BAPCondition* m_condition;
};

class BAPAEvaluateCondition final : public BAPStatement {
public:
    BAPAEvaluateCondition(BAPCondition* condition, int tag);
    ~BAPAEvaluateCondition() override;
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return true; }
    void printDebugLine(std::ostream& stream) const override;
    bool getLastResult() const { return m_lastResult; }

private:
    BAPCondition* m_condition;
    bool m_lastResult = false;
};

} // namespace ai
