#pragma once
// Release inputs: the flag form asks the vehicle kind's reset interpreter
// to release the movement, look and/or button inputs; the button form
// releases one input, whose single bit is its input mask (hasButton tells
// the forms apart). Executed by the reset interpreters; its own execute
// finishes at once.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPAResetControls final : public BAPStatement {
public:
    // Flag form: empty mask.
    BAPAResetControls(bool resetMove, bool resetLook, bool resetTrigger, int tag);
    // Button form: the three flags false; the mask holds the button's bit
    // (none for an id outside 0 to 63).
    static BAPAResetControls* BAPAResetControlsButton(int button, int tag);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }
    void printDebugLine(std::ostream& stream) const override;

    bool hasButton() const { return getInputMask() != 0; }
    int getButton() const { return m_button; }
    bool getResetMove() const { return m_resetMove; }
    bool getResetLook() const { return m_resetLook; }
    bool getResetTrigger() const { return m_resetTrigger; }

private:
    BAPAResetControls(int button, int tag);

    bool m_resetMove;
    bool m_resetLook;
    bool m_resetTrigger;
    int m_button;
};

} // namespace ai
