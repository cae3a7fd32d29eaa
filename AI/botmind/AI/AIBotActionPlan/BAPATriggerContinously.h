#pragma once
// Hold one button: the TriggerContinously interpreter holds it while the
// start condition holds (not before startTime), keeps holding until the
// stop condition holds, and ends the statement when the abort condition
// holds. A trigger for no input (PINone) is reported and still built.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPCondition;

class BAPATriggerContinously final : public BAPStatement {
public:
    // Adopts the conditions; startTime = now + delay.
    BAPATriggerContinously(int button, BAPCondition* startCondition, BAPCondition* stopCondition,
                           BAPCondition* abortCondition, std::uint64_t mask, int tag, double delay);
    ~BAPATriggerContinously() override;

    // Reached only without the interpreter: fails at once.
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }
    void printDebugLine(std::ostream& stream) const override;

    int getButton() const { return m_button; }
    BAPCondition* getStartCondition() const { return m_startCondition; }
    BAPCondition* getStopCondition() const { return m_stopCondition; }
    BAPCondition* getAbortCondition() const { return m_abortCondition; }
    double getStartTime() const { return m_startTime; }
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }

private:
    int m_button;
    BAPCondition* m_startCondition;
    BAPCondition* m_stopCondition;
    BAPCondition* m_abortCondition;
    bool m_pressed = false;
    double m_startTime;
};

} // namespace ai
