/*
 * Holds the data of a button that is kept pressed, with separate conditions to start, stop and
 * abort. The constructor adopts them and sets the start time, the destructor deletes them, and
 * printing goes through the helper shared with BAPATrigger.
 */
#include "AI/AIBotActionPlan/BAPATriggerContinously.h"

#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"

namespace ai {

BAPATriggerContinously::BAPATriggerContinously(int button, BAPCondition* startCondition,
                                               BAPCondition* stopCondition, BAPCondition* abortCondition,
                                               std::uint64_t mask, int tag, double delay)
    : BAPStatement(tag), m_button(button), m_startCondition(adoptCondition(startCondition, this)),
      m_stopCondition(adoptCondition(stopCondition, this)), m_abortCondition(adoptCondition(abortCondition, this)),
      m_startTime(plan::now() + delay)
{
    // Only reported; construction goes on and the mask is still set.
    if (button == kNoInput)
        reportTriggerWithoutButton("AI/AIBotActionPlan/BAPATriggerContinously", 66);
    setInputMask(mask);
}

BAPATriggerContinously::~BAPATriggerContinously()
{
    // Three separate objects are expected here, and any of them may be null.
    delete m_startCondition;
    delete m_stopCondition;
    delete m_abortCondition;
}

bool BAPATriggerContinously::execute(Bot&, bool& ok, bool& finished)
{
    // Failing and finished together, so a direct call ends the statement instead of leaving it
    // waiting.
    ok = false;
    finished = true;
    return ok;
}

int BAPATriggerContinously::getType() const
{
    return BAPSTTriggerContinously;
}

void BAPATriggerContinously::printDebugLine(std::ostream& stream) const
{
    // Only the start line is printed unconditionally; stop and abort lines appear when those
    // conditions exist.
    printTriggerDebugLine(stream, getType(), m_button,
                          {{"StartCondition:  ", m_startCondition, true},
                           {"StopCondition:   ", m_stopCondition, false},
                           {"AbortCondition:   ", m_abortCondition, false}});
}

} // namespace ai
