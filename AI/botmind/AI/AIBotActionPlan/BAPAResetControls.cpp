/*
 * Describes which inputs to release, either as three flags or as a single button, and prints that
 * choice for debugging. The input mask decides which form is printed.
 */
#include "AI/AIBotActionPlan/BAPAResetControls.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Console/AIEnumerationTexts.h"

namespace ai {

BAPAResetControls::BAPAResetControls(bool resetMove, bool resetLook, bool resetTrigger, int tag)
    : BAPStatement(tag), m_resetMove(resetMove), m_resetLook(resetLook), m_resetTrigger(resetTrigger),
      m_button(kNoInput)
{
}

BAPAResetControls::BAPAResetControls(int button, int tag)
    : BAPStatement(tag), m_resetMove(false), m_resetLook(false), m_resetTrigger(false), m_button(button)
{
    // The check keeps the shift within the known inputs, as shifting by 64 or more, or by a
    // negative count, is undefined. Button 3 gives mask 8; an id out of range leaves the mask
    // unset.
    if (button >= 0 && button < kPlayerInputCount)
        setInputMask(std::uint64_t{1} << button);
}

BAPAResetControls* BAPAResetControls::BAPAResetControlsButton(int button, int tag)
{
    // The object is created with new, so whoever receives it must take ownership.
    return new BAPAResetControls(button, tag);
}

bool BAPAResetControls::execute(Bot&, bool& ok, bool& finished)
{
    ok = true;
    finished = true;
    return ok;
}

int BAPAResetControls::getType() const
{
    return BAPSTResetControls;
}

void BAPAResetControls::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    stream << "ResetControls(";
    // An out-of-range button has no mask bit, so it takes the flag branch and prints empty
    // brackets.
    if (hasButton()) {
        std::string name;
        texts::writePlayerInputMap(m_button, name);
        stream << name;
    } else {
        if (m_resetMove)
            stream << "Move  ";
        if (m_resetLook)
            stream << "Look  ";
        if (m_resetTrigger)
            stream << "Trigger";
    }
    stream << ')';
    endPrintLine(stream);
}

} // namespace ai
