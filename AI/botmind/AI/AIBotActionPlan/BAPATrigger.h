#pragma once
// Press one button once: the Trigger interpreter presses it when the start
// condition holds (not before startTime), releases it on the next step
// with releaseAfterPress, and ends the statement when the abort condition
// holds; it keeps its per-execution state here. A trigger for no input
// (PINone) is reported and still built.

#include "AI/AIBotActionPlan/BAPStatement.h"

#include <initializer_list>
#include <ostream>

namespace ai {

class BAPCondition;

class BAPATrigger final : public BAPStatement {
public:
    // Adopts both conditions; startTime = now + delay.
    BAPATrigger(int button, BAPCondition* startCondition, BAPCondition* abortCondition, std::uint64_t mask, int tag,
                double delay, bool releaseAfterPress);
    ~BAPATrigger() override;

    // Reached only without the interpreter: fails at once.
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }
    void printDebug(bool verbose, std::string& text) const override;
    void printDebugLine(std::ostream& stream) const override;

    int getButton() const { return m_button; }
    BAPCondition* getStartCondition() const { return m_startCondition; }
    BAPCondition* getAbortCondition() const { return m_abortCondition; }
    double getStartTime() const { return m_startTime; }
    bool getReleaseAfterPress() const { return m_releaseAfterPress; }
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }
    double getPressTime() const { return m_pressTime; }
    void setPressTime(double time) { m_pressTime = time; }

private:
    int m_button;
    BAPCondition* m_startCondition;
    BAPCondition* m_abortCondition;
    bool m_pressed = false;
    double m_startTime;
    bool m_releaseAfterPress;
    double m_pressTime = 0.0;
};

// Reports, at the log level, a trigger built for no input (the source name
// and line identify which kind).
void reportTriggerWithoutButton(const char* source, int line);

// One condition line of a trigger's debug print: the label and the
// condition; a missing condition prints its label alone when always is set
// and no line otherwise.
struct TriggerPrintLine {
    const char* label;
    const BAPCondition* condition;
    bool always;
};
// A trigger's debug print: its type and the button's name, then its
// condition lines between brackets, one level further in.
void printTriggerDebugLine(std::ostream& stream, int type, int button, std::initializer_list<TriggerPrintLine> lines);

} // namespace ai
